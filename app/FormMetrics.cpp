#include "app/win32/FormMetrics.h"

#include "app/Unit1.h"

namespace {

// value * to / from, rounded to the nearest pixel as the system's MulDiv does.
int Scale(int value, int to, int from) {
  long long scaled = static_cast<long long>(value) * to;
  scaled += scaled >= 0 ? from / 2 : -(from / 2);
  return static_cast<int>(scaled / from);
}

}  // namespace

FormMetrics FormMetricsFor(int pixelsPerInch) {
  int ppi = pixelsPerInch < 1 ? kDesignPixelsPerInch : pixelsPerInch;
  FormMetrics metrics;
  metrics.Left = kFormLeft;
  metrics.Top = kFormTop;
  metrics.Width = Scale(kFormWidth, ppi, kDesignPixelsPerInch);
  metrics.Height = Scale(kFormHeight, ppi, kDesignPixelsPerInch);
  metrics.FormFontHeight = Scale(kFormFontHeight, ppi, kDesignPixelsPerInch);
  metrics.GridFontHeight = Scale(kGridFontHeight, ppi, kDesignPixelsPerInch);
  return metrics;
}
