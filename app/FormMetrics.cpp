#include "app/FormMetrics.h"

#include <algorithm>
#include <string>

#include "app/Unit1.h"
#include "ledger/Ledger.h"

namespace {

// A designed length within a span of the work area: the position kept
// unless the window would leave the span, the size no larger than the span.
void FitInto(int& position, int& size, int spanStart, int spanSize) {
  if (spanSize <= 0) return;
  size = std::min(size, spanSize);
  position = std::clamp(position, spanStart, spanStart + spanSize - size);
}

// The digit that is widest in the grid's font; a proportional font may give
// digits different widths.
char WidestDigit(const TextWidthMeasure& textWidth) {
  char widest = '0';
  int widestWidth = textWidth("0");
  for (char digit = '1'; digit <= '9'; ++digit) {
    int width = textWidth(std::string(1, digit));
    if (width > widestWidth) {
      widest = digit;
      widestWidth = width;
    }
  }
  return widest;
}

// Each byte '9' of a pattern replaced by the digit.
std::string WithDigit(std::string_view pattern, char digit) {
  std::string text(pattern);
  std::replace(text.begin(), text.end(), '9', digit);
  return text;
}

}  // namespace

FormMetrics FormMetricsFor(int pixelsPerInch, const ScreenArea& workArea) {
  FormMetrics metrics;
  metrics.Left = kFormLeft;
  metrics.Top = kFormTop;
  metrics.Width = ScaleToScreen(kFormWidth, pixelsPerInch);
  metrics.Height = ScaleToScreen(kFormHeight, pixelsPerInch);
  metrics.FormFontHeight = ScaleToScreen(kFormFontHeight, pixelsPerInch);
  metrics.GridFontHeight = ScaleToScreen(kGridFontHeight, pixelsPerInch);
  FitInto(metrics.Left, metrics.Width, workArea.Left, workArea.Width);
  FitInto(metrics.Top, metrics.Height, workArea.Top, workArea.Height);
  return metrics;
}

GridScreen LedgerGridScreen(int pixelsPerInch, const TextWidthMeasure& textWidth, int textHeight) {
  GridScreen screen;
  screen.PixelsPerInch = pixelsPerInch;
  screen.TextHeight = textHeight;
  for (std::string_view header : kHeaderTexts) screen.TextWidths.push_back(textWidth(header));
  auto widen = [&](int col, std::string_view text) {
    screen.TextWidths[col] = std::max(screen.TextWidths[col], textWidth(text));
  };
  // The longest time stamp and amount texts there are, in the widest digit.
  char digit = WidestDigit(textWidth);
  std::string amount = WithDigit("-9,999,999,999", digit);
  widen(kDateCol, WithDigit("9999/99/99 99:99:99", digit));
  widen(kCheckCol, kCheckMark);
  widen(kPaymentCol, amount);
  widen(kBalanceCol, amount);
  return screen;
}
