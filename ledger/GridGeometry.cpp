/*
 * Cell positions are worked out from the view's scroll position and sizes. Rows share one height,
 * so vertical questions are settled by dividing by the row pitch, while column widths vary and
 * have to be added up one by one. The scrolling limits and the smallest moves into view rest on
 * the same counts of whole rows and columns, so paging, clamping and showing a cell agree.
 */
#include "ledger/GridGeometry.h"

#include <algorithm>

int GridGeometry::FixedWidth() const {
  int width = 0;
  for (int col = 0; col < Shape.FixedCols && col < Shape.ColCount; ++col) {
    width += View.ColWidth(col) + kLineWidth;
  }
  return width;
}

std::optional<TGridCoord> GridGeometry::CellAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= ViewportWidth || y >= ViewportHeight) return std::nullopt;

  int row = y / RowPitch();
  // Below the fixed rows the slot is shifted by the scroll position: with pitch 21, one fixed row
  // and top row 50, y 45 is slot 2 and so row 51.
  if (row >= Shape.FixedRows) row = View.TopRow() + (row - Shape.FixedRows);
  if (row >= Shape.RowCount) return std::nullopt;

  int left = 0;
  for (int col = 0; col < Shape.FixedCols && col < Shape.ColCount; ++col) {
    left += View.ColWidth(col) + kLineWidth;
    if (x < left) return TGridCoord{col, row};
  }
  for (int col = View.LeftCol(); col < Shape.ColCount; ++col) {
    left += View.ColWidth(col) + kLineWidth;
    if (x < left) return TGridCoord{col, row};
  }
  return std::nullopt;
}

GridSpan GridGeometry::VisibleRows() const {
  int height = ViewportHeight - FixedHeight();
  if (height <= 0 || View.TopRow() >= Shape.RowCount) return {};
  // Rounded up to count a row that shows in part: 50 pixels at pitch 21 give 3 rows.
  int rowsShown = (height + RowPitch() - 1) / RowPitch();
  return {View.TopRow(), std::min(Shape.RowCount - 1, View.TopRow() + rowsShown - 1)};
}

GridSpan GridGeometry::VisibleCols() const {
  int left = FixedWidth();
  // Starts out empty, with Last one before First, and stays so when the fixed columns fill the
  // width.
  GridSpan cols{View.LeftCol(), View.LeftCol() - 1};
  for (int col = View.LeftCol(); col < Shape.ColCount && left < ViewportWidth; ++col) {
    left += View.ColWidth(col) + kLineWidth;
    cols.Last = col;
  }
  return cols;
}

int GridGeometry::ScrollingColLeft(int col) const {
  int left = FixedWidth();
  for (int c = View.LeftCol(); c < col; ++c) left += View.ColWidth(c) + kLineWidth;
  return left;
}

CellArea GridGeometry::CellRect(int col, int row) const {
  int top;
  if (row < Shape.FixedRows) {
    top = row * RowPitch();
  } else if (row >= View.TopRow()) {
    top = FixedHeight() + (row - View.TopRow()) * RowPitch();
  } else {
    // A scrolling row above the top row has no place on screen; the zero size marks it as hidden.
    return {};
  }

  int left;
  if (col < Shape.FixedCols) {
    left = 0;
    for (int c = 0; c < col; ++c) left += View.ColWidth(c) + kLineWidth;
  } else if (col >= View.LeftCol()) {
    left = ScrollingColLeft(col);
  } else {
    return {};
  }
  return {left, top, View.ColWidth(col), View.DefaultRowHeight()};
}

CellArea GridGeometry::TextRect(int col, int row) const {
  CellArea cell = CellRect(col, row);
  // At most half the width, so the text width cannot turn negative: a margin of 4 in a cell 5 wide
  // becomes 2 and leaves 1 pixel.
  int margin = std::min(View.TextMargin(), cell.Width / 2);
  return {cell.Left + margin, cell.Top, cell.Width - 2 * margin, cell.Height};
}

int GridGeometry::WholeRowsInView() const {
  // A row is whole when its cell fits; its grid line may fall outside.
  int height = ViewportHeight - FixedHeight() + kLineWidth;
  // With 83 pixels, pitch 21 and one fixed row, the height is 63 and 3 rows fit; without the added
  // line it would be 2. The minimum of one keeps page steps moving in a tiny window.
  return std::max(1, height / RowPitch());
}

int GridGeometry::MaxTopRow() const {
  return std::max(Shape.FixedRows, Shape.RowCount - WholeRowsInView());
}

// Gives 0 when even the first column is too wide, which LeftColShowing has to allow for.
int GridGeometry::WholeColsFrom(int first) const {
  int room = ViewportWidth - FixedWidth() + kLineWidth;
  int count = 0;
  for (int col = first; col < Shape.ColCount; ++col) {
    room -= View.ColWidth(col) + kLineWidth;
    if (room < 0) break;
    ++count;
  }
  return count;
}

int GridGeometry::MaxLeftCol() const {
  int room = ViewportWidth - FixedWidth() + kLineWidth;
  // Starting at the last column keeps it reachable even when it is wider than the whole scrolling
  // area.
  int first = Shape.ColCount - 1;
  for (int col = Shape.ColCount - 1; col >= Shape.FixedCols; --col) {
    room -= View.ColWidth(col) + kLineWidth;
    if (room < 0) break;
    first = col;
  }
  return std::max(Shape.FixedCols, first);
}

int GridGeometry::TopRowShowing(int row) const {
  int top = View.TopRow();
  if (row < Shape.FixedRows) return top;
  if (row < top) return row;
  int rows = WholeRowsInView();
  // Puts the row at the bottom: with top row 50 and 3 whole rows, row 53 gives 51.
  if (row >= top + rows) return row - rows + 1;
  return top;
}

int GridGeometry::LeftColShowing(int col) const {
  int left = View.LeftCol();
  if (col < Shape.FixedCols) return left;
  if (col < left) return col;
  // Move right until the column fits whole, but never past the column itself.
  while (left < col && left + std::max(1, WholeColsFrom(left)) <= col) ++left;
  return left;
}
