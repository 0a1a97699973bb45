// The main window's place, size and font heights on a screen of a given
// resolution. The window is designed at 96 pixels per inch; on another screen
// it scales its fonts and its size (and so the grid's, which fills it) at
// creation. Its place on the screen, the column widths and the row height are
// not scaled.
#pragma once

struct FormMetrics {
  int Left = 0;            // the window's outer left edge on the screen
  int Top = 0;             // the window's outer top edge
  int Width = 0;           // the outer width, frame included
  int Height = 0;          // the outer height, caption and frame included
  int FormFontHeight = 0;  // the character height of the window's font, in pixels
  int GridFontHeight = 0;  // the character height of the grid's font, in pixels
};

// The designed resolution.
inline constexpr int kDesignPixelsPerInch = 96;

// The metrics for a screen of pixelsPerInch (any value below 1 counts as the
// designed one).
FormMetrics FormMetricsFor(int pixelsPerInch);
