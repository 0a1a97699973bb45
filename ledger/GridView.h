// The view state of the ledger grid: column widths, the top visible row, the
// current cell and the range selection, and what a mouse press or an arrow
// key does to them. It knows nothing of pixels beyond the widths and the row
// height, and nothing of any toolkit; GridController drives it for a front
// end, and every pixel metric the grid is laid out with is read from here.
#pragma once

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

class GridView {
 public:
  static constexpr int kDefaultColWidth = 64;
  static constexpr int kDefaultRowHeight = 24;

  int ColWidth(int col) const;
  void SetColWidth(int col, int pixels);
  int DefaultRowHeight() const { return kDefaultRowHeight; }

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
  std::vector<int> colWidths_;  // pixels; columns beyond the vector have the default
  int topRow_ = 1;
  int leftCol_ = 1;
  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};     // the selection's fixed corner
  TGridCoord farCorner_{1, 1};  // the corner that Shift moves
};
