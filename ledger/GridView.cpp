/*
 * Works out the grid's on-screen sizes and turns presses and arrow steps into a current cell and a
 * selection. A plain press or step puts the current cell, the anchor and the far corner on one
 * cell; with Shift only the far corner moves, and Selection orders the two corners when asked. The
 * shape comes in with each call and is not kept, so Clamp has to run after the extent changes.
 */
#include "ledger/GridView.h"

#include <algorithm>

namespace {

bool IsScrollingCell(TGridCoord cell, const GridShape& shape) {
  return cell.X >= shape.FixedCols && cell.X < shape.ColCount && cell.Y >= shape.FixedRows &&
         cell.Y < shape.RowCount;
}

TGridCoord ClampToScrollingArea(TGridCoord cell, const GridShape& shape) {
  // With no scrolling cells the last index would fall below the first, a range std::clamp does not
  // allow. One column, fixed, gives 1 to 1, so the result is column 1, just outside the grid.
  int lastCol = std::max(shape.FixedCols, shape.ColCount - 1);
  int lastRow = std::max(shape.FixedRows, shape.RowCount - 1);
  return {std::clamp(cell.X, shape.FixedCols, lastCol),
          std::clamp(cell.Y, shape.FixedRows, lastRow)};
}

}  // namespace

int ScaleToScreen(int pixels, int pixelsPerInch) {
  int ppi = pixelsPerInch < 1 ? kDesignPixelsPerInch : pixelsPerInch;
  long long scaled = static_cast<long long>(pixels) * ppi;
  // Adding half the divisor with the value's own sign rounds halves away from zero: 2 pixels at
  // 120 give 240, then 288 / 96 = 3, and -2 gives -3.
  scaled += scaled >= 0 ? kDesignPixelsPerInch / 2 : -(kDesignPixelsPerInch / 2);
  return static_cast<int>(scaled / kDesignPixelsPerInch);
}

int GridView::DesignedColWidth(int col) const {
  if (col >= 0 && col < static_cast<int>(colWidths_.size())) return colWidths_[col];
  return kDefaultColWidth;
}

int GridView::ColWidth(int col) const {
  int width = ScaleToScreen(DesignedColWidth(col), screen_.PixelsPerInch);
  // Text widths are already in screen pixels, so only the margins are scaled.
  if (col >= 0 && col < static_cast<int>(screen_.TextWidths.size()))
    width = std::max(width, screen_.TextWidths[col] + 2 * TextMargin());
  return width;
}

int GridView::DefaultRowHeight() const {
  return std::max(ScaleToScreen(kDefaultRowHeight, screen_.PixelsPerInch),
                  screen_.TextHeight + 2 * TextMargin());
}

void GridView::SetColWidth(int col, int pixels) {
  if (col < 0) return;
  if (col >= static_cast<int>(colWidths_.size())) colWidths_.resize(col + 1, kDefaultColWidth);
  colWidths_[col] = pixels;
}

TGridRect GridView::Selection() const {
  return {{std::min(anchor_.X, farCorner_.X), std::min(anchor_.Y, farCorner_.Y)},
          {std::max(anchor_.X, farCorner_.X), std::max(anchor_.Y, farCorner_.Y)}};
}

void GridView::HandlePress(const GridPress& press, const GridShape& shape) {
  if (press.Button != TMouseButton::mbLeft || press.DoubleClick || !press.OnCell) return;
  if (!IsScrollingCell(press.Cell, shape)) return;
  if (press.Shift) {
    farCorner_ = press.Cell;
    return;
  }
  current_ = anchor_ = farCorner_ = press.Cell;
}

void GridView::MoveCurrent(int dCol, int dRow, bool shift, const GridShape& shape) {
  if (shift) {
    // Steps start from the far corner, so repeated Shift steps keep extending the range.
    farCorner_ = ClampToScrollingArea({farCorner_.X + dCol, farCorner_.Y + dRow}, shape);
    return;
  }
  current_ = anchor_ = farCorner_ =
      ClampToScrollingArea({current_.X + dCol, current_.Y + dRow}, shape);
}

void GridView::Clamp(const GridShape& shape) {
  current_ = ClampToScrollingArea(current_, shape);
  anchor_ = ClampToScrollingArea(anchor_, shape);
  farCorner_ = ClampToScrollingArea(farCorner_, shape);
}
