// The main window and its ledger grid on a screen of a given resolution: the
// one rule both front ends lay themselves out by. The window is designed at
// 96 pixels per inch; on another screen its size, its fonts and the grid's
// column widths and row height scale with the resolution. A column is never
// narrower than the widest text it can show (the header, the time stamp, the
// check mark, an amount of the full 32-bit range with sign and commas), the
// scaled designed width being the least, so that no such text is ever cut.
// The window keeps its designed place and size as far as the screen's work
// area allows. A front end supplies the resolution, the work area and a
// function that measures a text in the grid's font, and builds its window
// and fonts from what this gives.
#pragma once

#include <functional>
#include <string_view>

#include "ledger/GridView.h"

// A rectangle of the screen in pixels; empty when its size is not known.
struct ScreenArea {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// The window's place is its frame's. Its size is the outer size on Windows
// (frame and caption included); Qt gives it to the window's own area, and a
// front end that knows the frame's thickness takes it off the work area first.
struct FormMetrics {
  int Left = 0;            // the window's outer left edge on the screen
  int Top = 0;             // the window's outer top edge
  int Width = 0;           // the window's width
  int Height = 0;          // the window's height
  int FormFontHeight = 0;  // the character height of the window's font, in pixels
  int GridFontHeight = 0;  // the character height of the grid's font, in pixels
};

// The metrics for a screen of pixelsPerInch (any value below 1 counts as the
// designed one) whose work area (the screen without the task bar) is
// workArea: the designed size scaled, no larger than the work area, at the
// designed place, moved only as far as the window needs to lie within it.
FormMetrics FormMetricsFor(int pixelsPerInch, const ScreenArea& workArea = {});

// The width of a CP932 text as the grid paints it, in screen pixels.
using TextWidthMeasure = std::function<int(std::string_view cp932)>;

// The ledger grid's screen: the resolution, each column's widest text as
// textWidth measures it, and the height of a line of text.
GridScreen LedgerGridScreen(int pixelsPerInch, const TextWidthMeasure& textWidth, int textHeight);
