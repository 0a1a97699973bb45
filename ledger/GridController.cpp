/*
 * Window events become changes to the view held by the grid: its top row, left column, current
 * cell and selection. Scrolling requests, wheel turns and page keys meet in ScrollTo, which keeps
 * the position inside the bars' ranges, while presses and arrow keys may move the current cell and
 * then scroll it into view. After a change the bars are set before the repaint is asked for, since
 * a bar that comes or goes alters the viewport. Setting a bar can call back into this code, so one
 * flag makes the calls that arrive meanwhile return at once. Painting only reads: PaintPlan turns
 * a dirty rectangle into the cells to draw.
 */
#include "ledger/GridController.h"

#include <algorithm>
#include <utility>

#include "ledger/Ledger.h"
#include "ledger/MerchantName.h"
#include "ledger/StringGrid.h"

namespace {

constexpr int kWheelNotch = 120;

bool InRect(const TGridRect& rect, int col, int row) {
  return col >= rect.TopLeft.X && col <= rect.BottomRight.X && row >= rect.TopLeft.Y &&
         row <= rect.BottomRight.Y;
}

// Sets a flag for as long as a scope lasts.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  // Resets to false, not to the value found at the start, so two scopes on one flag must not nest.
  // The early return in UpdateScrollBars keeps them apart.
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

GridController::GridController(TStringGrid& grid, GridSurface& surface, PressHandler onPress)
    : grid_(grid), surface_(surface), onPress_(std::move(onPress)) {}

// The result refers to the live view but copies the shape and the viewport size. It follows a
// later scroll, yet goes stale when a scroll bar resizes the viewport, so callers ask for a new
// one instead of keeping it.
GridGeometry GridController::Geometry() const {
  return {grid_.View(), grid_.Shape(), surface_.ViewportWidth(), surface_.ViewportHeight()};
}

ScrollBarState GridController::VerticalBar() const {
  const GridView& view = grid_.View();
  GridGeometry geometry = Geometry();
  // A top row set past the last full page (after start-up) stays reachable
  // until the user scrolls back.
  return {grid_.FixedRows(), std::max(geometry.MaxTopRow(), view.TopRow()),
          geometry.WholeRowsInView(), view.TopRow()};
}

// A page here is one column, because column widths differ; page steps and line steps therefore
// move equally far.
ScrollBarState GridController::HorizontalBar() const {
  const GridView& view = grid_.View();
  return {grid_.FixedCols(), std::max(Geometry().MaxLeftCol(), view.LeftCol()), 1, view.LeftCol()};
}

void GridController::UpdateScrollBars() {
  if (settingScrollBars_) return;  // a bar that came or went resized the viewport
  FlagScope setting(settingScrollBars_);
  // A bar coming or going changes the viewport and so the other bar's range:
  // a few passes settle it.
  for (int pass = 0; pass < 3; ++pass) {
    // The size before this pass. When it is the same after both bars are set, their ranges were
    // worked out for the final viewport and the loop can stop.
    int width = surface_.ViewportWidth();
    int height = surface_.ViewportHeight();
    surface_.SetScrollBar(GridBar::Vertical, VerticalBar());
    surface_.SetScrollBar(GridBar::Horizontal, HorizontalBar());
    if (surface_.ViewportWidth() == width && surface_.ViewportHeight() == height) break;
  }
}

void GridController::GridChanged() {
  // Clamped first, because the bar ranges and the repaint both read the view, which may still
  // point at rows that are gone.
  grid_.View().Clamp(grid_.Shape());
  UpdateScrollBars();
  surface_.Repaint();
}

void GridController::ScreenChanged(GridScreen screen) {
  grid_.View().SetScreen(std::move(screen));
  GridChanged();
}

void GridController::ShowCurrentCell() {
  GridView& view = grid_.View();
  GridGeometry geometry = Geometry();
  view.SetTopRow(geometry.TopRowShowing(view.Row()));
  view.SetLeftCol(geometry.LeftColShowing(view.Col()));
  UpdateScrollBars();
  surface_.Repaint();
}

bool GridController::Press(TMouseButton button, bool shift, bool doubleClick, int x, int y) {
  GridPress press;
  press.Button = button;
  press.Shift = shift;
  press.DoubleClick = doubleClick;
  if (std::optional<TGridCoord> cell = Geometry().CellAt(x, y)) {
    press.OnCell = true;
    press.Cell = *cell;
  }
  // Set before the handler runs, so that a handler that leads to EndDrag also ends this drag and
  // the result is false.
  dragging_ = button == TMouseButton::mbLeft && !doubleClick && press.OnCell;
  TGridCoord before = grid_.View().Current();
  onPress_(press);
  // Scrolls only if the handler moved the current cell. A press that leaves it alone must not pull
  // the view back to a current cell the user has scrolled away from.
  if (grid_.View().Current() != before) ShowCurrentCell();
  GridChanged();
  return dragging_;
}

void GridController::Drag(int x, int y, bool leftHeld) {
  if (!dragging_ || !leftHeld) return;
  std::optional<TGridCoord> cell = Geometry().CellAt(x, y);
  // Outside the viewport or on the blank area there is no cell, so the selection keeps its last
  // corner and nothing scrolls.
  if (!cell) return;
  // Dragging moves the selection's far corner as a press with Shift does;
  // it is no press, so the press handler does not run.
  GridPress drag;
  drag.Shift = true;
  drag.OnCell = true;
  drag.Cell = *cell;
  GridView& view = grid_.View();
  TGridRect before = view.Selection();
  view.HandlePress(drag, grid_.Shape());
  if (view.Selection() != before) surface_.Repaint();
}

bool GridController::Key(GridKey key, bool shift) {
  int dCol = 0;
  int dRow = 0;
  switch (key) {
    case GridKey::Left:
      dCol = -1;
      break;
    case GridKey::Right:
      dCol = 1;
      break;
    case GridKey::Up:
      dRow = -1;
      break;
    case GridKey::Down:
      dRow = 1;
      break;
    case GridKey::PageUp:
    case GridKey::PageDown:
      // With Shift a page key is reported as unused and neither scrolls nor selects. Without it
      // only the view scrolls; the current cell stays where it is.
      if (shift) return false;
      Scroll(GridBar::Vertical,
             key == GridKey::PageUp ? ScrollRequest::PageBack : ScrollRequest::PageForward);
      return true;
  }
  grid_.View().MoveCurrent(dCol, dRow, shift, grid_.Shape());
  ShowCurrentCell();
  return true;
}

void GridController::Wheel(GridBar bar, int delta, int linesPerNotch) {
  int& rest = wheelRest_[bar == GridBar::Vertical ? 0 : 1];
  rest += delta;
  // Division truncates toward zero, so the remainder keeps its sign in both directions. Three
  // turns of 50 add up to 150: one notch is taken and 30 stays. A turn of -150 gives -1 and leaves
  // -30.
  int notches = rest / kWheelNotch;
  rest -= notches * kWheelNotch;
  if (notches == 0) return;
  // The sign flips because a positive turn goes toward the first row: one notch at 3 lines gives
  // -3.
  int lines = -notches * linesPerNotch;
  const GridView& view = grid_.View();
  if (bar == GridBar::Vertical) {
    ScrollTo(view.TopRow() + lines, view.LeftCol());
  } else {
    ScrollTo(view.TopRow(), view.LeftCol() + lines);
  }
}

void GridController::Scroll(GridBar bar, ScrollRequest request, int position) {
  // The steps below may leave the range, for instance one line back from First; ScrollTo brings
  // the target back inside.
  ScrollBarState state = bar == GridBar::Vertical ? VerticalBar() : HorizontalBar();
  int to = state.Position;
  switch (request) {
    case ScrollRequest::LineBack:
      --to;
      break;
    case ScrollRequest::LineForward:
      ++to;
      break;
    case ScrollRequest::PageBack:
      to -= state.Page;
      break;
    case ScrollRequest::PageForward:
      to += state.Page;
      break;
    case ScrollRequest::ToFirst:
      to = state.First;
      break;
    case ScrollRequest::ToLast:
      to = state.Last;
      break;
    case ScrollRequest::ToPosition:
      to = position;
      break;
  }
  const GridView& view = grid_.View();
  if (bar == GridBar::Vertical) {
    ScrollTo(to, view.LeftCol());
  } else {
    ScrollTo(view.TopRow(), to);
  }
}

void GridController::ScrollTo(int topRow, int leftCol) {
  // A bar the controller sets reports its new position: the view is there already.
  if (settingScrollBars_) return;
  ScrollBarState rows = VerticalBar();
  ScrollBarState cols = HorizontalBar();
  // std::clamp needs First not above Last. Both bars keep to that, as MaxTopRow and MaxLeftCol
  // never go below the fixed count that First holds.
  topRow = std::clamp(topRow, rows.First, rows.Last);
  leftCol = std::clamp(leftCol, cols.First, cols.Last);
  GridView& view = grid_.View();
  if (topRow == view.TopRow() && leftCol == view.LeftCol()) return;
  view.SetTopRow(topRow);
  view.SetLeftCol(leftCol);
  UpdateScrollBars();
  surface_.Repaint();
}

void GridController::ClampScrollPosition() {
  GridView& view = grid_.View();
  GridGeometry geometry = Geometry();
  // Uses the last full page alone, without the allowance VerticalBar makes for a top row beyond
  // it. With a maximum of 80, a top row of 95 comes back to 80, and one of 30 stays.
  view.SetTopRow(std::min(view.TopRow(), geometry.MaxTopRow()));
  view.SetLeftCol(std::min(view.LeftCol(), geometry.MaxLeftCol()));
}

void GridController::Resized(int outerHeight, bool shown) {
  if (settingScrollBars_) return;  // UpdateScrollBars settles the size itself
  if (outerHeight != lastHeight_) {
    // The first size only records the height, as -1 means none was seen yet. A height that changes
    // while hidden is recorded too, without moving the view.
    if (lastHeight_ >= 0 && shown) ClampScrollPosition();
    lastHeight_ = outerHeight;
  }
  UpdateScrollBars();
  surface_.Repaint();
}

CellRole GridController::RoleOf(int col, int row) const {
  // The order decides: a fixed cell stays a header even inside the selection, and the current cell
  // wins over the selection around it.
  if (col < grid_.FixedCols() || row < grid_.FixedRows()) return CellRole::Fixed;
  const GridView& view = grid_.View();
  if (col == view.Col() && row == view.Row()) return CellRole::Current;
  if (InRect(view.Selection(), col, row)) return CellRole::Selected;
  return CellRole::Plain;
}

std::vector<CellPaint> GridController::PaintPlan(const CellArea& dirty) const {
  std::vector<CellPaint> plan;
  if (dirty.Width <= 0 || dirty.Height <= 0) return plan;
  int dirtyRight = dirty.Left + dirty.Width;
  int dirtyBottom = dirty.Top + dirty.Height;
  GridGeometry geometry = Geometry();
  GridSpan rows = geometry.VisibleRows();
  GridSpan cols = geometry.VisibleCols();
  int pitch = geometry.RowPitch();
  int fixedRows = grid_.FixedRows();
  int fixedCols = std::min(grid_.FixedCols(), grid_.ColCount());
  // A cell belongs to the plan when it or its grid line crosses the rectangle.
  auto add = [&](int col, int row) {
    CellArea area = geometry.CellRect(col, row);
    if (area.Left >= dirtyRight) return false;
    // The line width counts the grid line in: a cell at 0 with width 50 has its line at pixel 50,
    // so a rectangle starting at 50 still includes it and one starting at 51 does not.
    if (area.Left + area.Width + GridGeometry::kLineWidth > dirty.Left) {
      plan.push_back({col,
                      row,
                      RoleOf(col, row),
                      area,
                      geometry.TextRect(col, row),
                      grid_.Cell(col, row),
                      {}});
      // Header cells are left out. Where no readable name results, Readable stays empty and Shown
      // falls back to the cell's bytes.
      if (col == kMerchantCol && row >= fixedRows) {
        plan.back().Readable = ReadableMerchantName(plan.back().Text).value_or(std::string());
      }
    }
    return true;
  };
  // Only the rows the rectangle crosses: every row has the same height.
  int firstSlot = std::max(0, dirty.Top / pitch);
  // The bottom edge is exclusive, hence the minus one. With a pitch of 21, a rectangle from 40 to
  // 70 crosses slots 1 to 3.
  int lastSlot = std::max(0, (dirtyBottom - 1) / pitch);
  for (int slot = firstSlot; slot <= lastSlot; ++slot) {
    // A slot is a row's place on screen. With one fixed row and top row 50, slot 3 holds row 52.
    int row = slot < fixedRows ? slot : rows.First + (slot - fixedRows);
    if (slot >= fixedRows && (rows.Empty() || row > rows.Last)) break;
    if (row >= grid_.RowCount()) break;
    for (int col = 0; col < fixedCols; ++col) add(col, row);
    for (int col = cols.First; !cols.Empty() && col <= cols.Last; ++col) {
      // Columns run left to right, so once one starts at or beyond the rectangle's right edge, the
      // later ones do too.
      if (!add(col, row)) break;
    }
  }
  return plan;
}
