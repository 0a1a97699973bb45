/*
 * Checks the pixel arithmetic of the window: FormMetricsFor turns a resolution and a work area
 * into place, size and font heights, and LedgerGridScreen measures sample texts through a function
 * passed in. A made-up font keeps the expected widths independent of the installed fonts.
 */
#include "app/FormMetrics.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(FormMetrics, ScaleSizeAndFontsAndKeepThePlaceWithinTheWorkArea) {
  struct Case {
    const char* what;
    int ppi;
    ScreenArea workArea;
    std::vector<int> metrics;  // left, top, width, height, form font, grid font
  };
  // Sizes and fonts scale by ppi / 96 to the nearest pixel: 13 at 144 gives 19.5, so 20. Left and
  // top do not scale but move to fit: 1160 wide on 1280 puts left at 120. A width of 1392 is cut
  // to 1280.
  const Case cases[] = {
      {"the designed screen", 96, {}, {179, 128, 928, 480, 12, 13}},
      {"an unknown resolution", 0, {}, {179, 128, 928, 480, 12, 13}},
      {"125 %", 120, {}, {179, 128, 1160, 600, 15, 16}},
      {"150 %", 144, {}, {179, 128, 1392, 720, 18, 20}},
      {"200 %", 192, {}, {179, 128, 1856, 960, 24, 26}},
      {"75 %", 72, {}, {179, 128, 696, 360, 9, 10}},
      {"a screen with room", 96, {0, 0, 1280, 1024}, {179, 128, 928, 480, 12, 13}},
      {"125 % on 1280 by 1024", 120, {0, 0, 1280, 984}, {120, 128, 1160, 600, 15, 16}},
      {"150 % on 1280 by 800, the task bar below",
       144,
       {0, 0, 1280, 760},
       {0, 40, 1280, 720, 18, 20}},
      {"200 % on 1280 by 1024", 192, {0, 0, 1280, 1024}, {0, 64, 1280, 960, 24, 26}},
      {"150 %, the task bar on the left", 144, {60, 0, 1220, 1024}, {60, 128, 1220, 720, 18, 20}},
      {"a screen smaller than the window", 96, {0, 0, 800, 600}, {0, 120, 800, 480, 12, 13}},
  };
  for (const Case& c : cases) {
    FormMetrics m = FormMetricsFor(c.ppi, c.workArea);
    EXPECT_EQ(
        (std::vector<int>{m.Left, m.Top, m.Width, m.Height, m.FormFontHeight, m.GridFontHeight}),
        c.metrics)
        << c.what;
  }
}

// A proportional font of a kind: ASCII 7 pixels wide, the digit 8 9 pixels,
// a double-byte character 13.
int FakeTextWidth(std::string_view cp932) {
  int width = 0;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    // The second byte is skipped, or it would add a width of its own: 確認 is four bytes and 26
    // pixels.
    if (static_cast<unsigned char>(cp932[i]) >= 0x80) {
      width += 13;
      ++i;
    } else {
      width += cp932[i] == '8' ? 9 : 7;
    }
  }
  return width;
}

TEST(FormMetrics, TheGridMakesRoomForItsHeadersAndTheLongestTimeStampAndAmountInTheWidestDigit) {
  GridScreen screen = LedgerGridScreen(144, FakeTextWidth, 21);
  EXPECT_EQ(screen.PixelsPerInch, 144);
  EXPECT_EQ(screen.TextHeight, 21);
  // 8888/88/88 88:88:88, 確認, -8,888,888,888 twice, 加盟店名.
  EXPECT_EQ(screen.TextWidths,
            (std::vector<int>{14 * 9 + 5 * 7, 2 * 13, 10 * 9 + 4 * 7, 10 * 9 + 4 * 7, 4 * 13}));
}

}  // namespace
