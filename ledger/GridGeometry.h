// Where the ledger grid's cells lie in a front end's grid window: which cell
// is under a point, which rows and columns the viewport shows, and how far
// the user may scroll. Every cell is followed by a one-pixel grid line to its
// right and below it. The fixed row and column always stay in place; the
// scrolling area starts at the view's top row and left column. The widths,
// the row height and the scroll position come from GridView, so this holds
// no state of its own and knows nothing of any toolkit.
#pragma once

#include <optional>

#include "ledger/GridView.h"

// A run of rows or columns, First..Last; empty when Last < First.
struct GridSpan {
  int First = 0;
  int Last = -1;
  bool Empty() const { return Last < First; }
  friend bool operator==(const GridSpan&, const GridSpan&) = default;
};

// A cell's rectangle in viewport pixels, without the grid line after it.
struct CellArea {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const CellArea&, const CellArea&) = default;
};

struct GridGeometry {
  static constexpr int kLineWidth = 1;

  const GridView& View;
  GridShape Shape;
  int ViewportWidth = 0;
  int ViewportHeight = 0;

  // The distance from one row's top to the next one's.
  int RowPitch() const { return View.DefaultRowHeight() + kLineWidth; }
  // The pixels the fixed row and the fixed column take, lines included.
  int FixedHeight() const { return Shape.FixedRows * RowPitch(); }
  int FixedWidth() const;

  // The cell under a viewport point; none on the blank area past the last
  // row or column (a grid line counts with the cell before it).
  std::optional<TGridCoord> CellAt(int x, int y) const;

  // The scrolling rows and columns that show, in part or whole.
  GridSpan VisibleRows() const;
  GridSpan VisibleCols() const;

  // The rectangle of a fixed cell or of a visible one; a cell scrolled out
  // of view has an empty rectangle.
  CellArea CellRect(int col, int row) const;
  // The part of a cell's rectangle its text is painted in: within the text
  // margin at its left and right.
  CellArea TextRect(int col, int row) const;

  // How many scrolling rows fit whole below the fixed row (at least one).
  int WholeRowsInView() const;
  // The largest top row the user scrolls to: the last row just in view at the bottom.
  int MaxTopRow() const;
  // The largest left column the user scrolls to: the last column just in view at the right.
  int MaxLeftCol() const;

  // The top row and the left column that bring a cell whole into view with
  // the smallest move; the current ones when it is in view already.
  int TopRowShowing(int row) const;
  int LeftColShowing(int col) const;

 private:
  // The x of a column's left edge, counted from the left column on.
  int ScrollingColLeft(int col) const;
  // The columns from first on that fit whole into the scrolling area's width.
  int WholeColsFrom(int first) const;
};
