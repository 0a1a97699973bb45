// The view state of the ledger grid: column widths, the top visible row, the
// current cell and the range selection, and what a mouse press or an arrow
// key does to them. It knows nothing of pixels beyond the widths and the row
// height, and nothing of any toolkit; GridController drives it for a front
// end, and every pixel metric the grid is laid out with is read from here.
//
// The widths and the row height are designed for a screen of 96 pixels per
// inch. On screen they scale with the screen's resolution, and a column is
// never narrower than the widest text it shows, nor a row lower than a line
// of text: the front end tells the view its screen (GridScreen) once it has
// the font the grid paints with.
#pragma once

#include <utility>
#include <vector>

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// A cell address: X is the column, Y the row.
struct TGridCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// A range of cells, corners included, TopLeft <= BottomRight.
struct TGridRect {
  TGridCoord TopLeft;
  TGridCoord BottomRight;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// The grid's extent, which every view operation is checked against.
struct GridShape {
  int ColCount = 0;
  int RowCount = 0;
  int FixedCols = 0;
  int FixedRows = 0;
};

// One mouse press as the grid receives it.
struct GridPress {
  TMouseButton Button = TMouseButton::mbLeft;
  bool Shift = false;
  bool DoubleClick = false;  // the second press of a double-click
  bool OnCell = false;       // false on the blank area beyond the last row or column
  TGridCoord Cell;           // the cell under the pointer when OnCell
};

// The resolution the grid and the window are designed for.
inline constexpr int kDesignPixelsPerInch = 96;

// A designed size in pixels on a screen of pixelsPerInch (any value below 1
// counts as the designed one), rounded to the nearest pixel as the system's
// MulDiv rounds.
int ScaleToScreen(int pixels, int pixelsPerInch);

// The screen a grid shows on, as its front end measures it.
struct GridScreen {
  int PixelsPerInch = kDesignPixelsPerInch;
  // Per column, the width of the widest text it shows, in screen pixels
  // (columns beyond the vector need none).
  std::vector<int> TextWidths;
  // The height of a line of text, in screen pixels.
  int TextHeight = 0;
};

class GridView {
 public:
  static constexpr int kDefaultColWidth = 64;
  static constexpr int kDefaultRowHeight = 24;
  // The room between a cell's left or right edge and its text, and between
  // its top or bottom edge and a line of text.
  static constexpr int kTextMargin = 2;

  // The designed width of a column, as set.
  int DesignedColWidth(int col) const;
  void SetColWidth(int col, int pixels);

  // The screen the grid shows on; until it is set, the designed one with no
  // text to fit.
  void SetScreen(GridScreen screen) { screen_ = std::move(screen); }
  const GridScreen& Screen() const { return screen_; }

  // On screen: a column's width is its designed width at the screen's
  // resolution, or its widest text with the margins when that is wider; the
  // row height likewise; the text margin at the screen's resolution.
  int ColWidth(int col) const;
  int DefaultRowHeight() const;
  int TextMargin() const { return ScaleToScreen(kTextMargin, screen_.PixelsPerInch); }

  // The first non-fixed row shown; any value from 1 on is kept as set.
  int TopRow() const { return topRow_; }
  void SetTopRow(int row) { topRow_ = row < 1 ? 1 : row; }
  // The first non-fixed column shown.
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int col) { leftCol_ = col < 1 ? 1 : col; }

  // The current cell, which has the focus frame.
  int Col() const { return current_.X; }
  int Row() const { return current_.Y; }
  TGridCoord Current() const { return current_; }
  // The selected range; the current cell is one of its corners.
  TGridRect Selection() const;

  // The grid's own handling of a press, before the press handler runs: a
  // single left press on a non-fixed cell makes it current (with Shift only
  // the selection's far corner moves); every other press moves nothing.
  void HandlePress(const GridPress& press, const GridShape& shape);

  // An arrow key: moves the current cell by one step within the non-fixed
  // cells (with Shift, the selection's far corner instead).
  void MoveCurrent(int dCol, int dRow, bool shift, const GridShape& shape);

  // Keeps the current cell and the selection inside a grid whose extent changed.
  void Clamp(const GridShape& shape);

 private:
  std::vector<int> colWidths_;  // designed pixels; columns beyond the vector have the default
  GridScreen screen_;
  int topRow_ = 1;
  int leftCol_ = 1;
  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};     // the selection's fixed corner
  TGridCoord farCorner_{1, 1};  // the corner that Shift moves
};
