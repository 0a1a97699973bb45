/*
 * Drives a GridController with presses, drags, keys, wheel turns, scroll requests and resizes, and
 * checks the view, the scroll bars and the paint plan that result. FakeSurface stands for the
 * window, and Controlled joins it to a filled grid and a handler that records presses. Input goes
 * through the controller, which changes the grid's view and reports the bars to the surface, whose
 * viewport then shrinks or grows. Tests that set the top row directly call GridChanged next, so
 * that the bars are worked out again.
 */
#include "ledger/GridController.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ledger/Ledger.h"
#include "ledger/StringGrid.h"

namespace {

// A window as the controller sees it: a viewport of a given size, less 16
// pixels for each scroll bar that has somewhere to scroll, as the systems'
// bars do when they come and go.
class FakeSurface : public GridSurface {
 public:
  static constexpr int kBarThickness = 16;

  FakeSurface(int width, int height) : width_(width), height_(height) {}

  // A bar takes room across its own direction: the vertical one narrows the view, the horizontal
  // one lowers it. The size follows the last state set, so it can change between two calls while
  // the controller is still setting bars.
  int ViewportWidth() const override { return width_ - (Shows(vertical_) ? kBarThickness : 0); }
  int ViewportHeight() const override { return height_ - (Shows(horizontal_) ? kBarThickness : 0); }
  void SetScrollBar(GridBar bar, const ScrollBarState& state) override {
    (bar == GridBar::Vertical ? vertical_ : horizontal_) = state;
  }
  void Repaint() override { ++repaints_; }

  const ScrollBarState& Vertical() const { return vertical_; }
  const ScrollBarState& Horizontal() const { return horizontal_; }
  int Repaints() const { return repaints_; }

 private:
  static bool Shows(const ScrollBarState& bar) { return bar.Last > bar.First; }

  int width_;
  int height_;
  ScrollBarState vertical_;
  ScrollBarState horizontal_;
  int repaints_ = 0;
};

// A grid of rowCount rows with the ledger's widths after start-up (130, 30,
// 64, 64, 330: columns start at x = 0, 131, 162, 227, 292 and end before
// 623; rows are 25 pixels apart), each cell holding "c<col>r<row>", under a
// controller whose press handler does what the form does first: the grid's
// own handling of the press.
class Controlled {
 public:
  Controlled(int rowCount, int width, int height) : surface_(width, height) {
    grid_.SetRowCount(rowCount);
    for (int row = 0; row < rowCount; ++row) {
      for (int col = 0; col < grid_.ColCount(); ++col) {
        grid_.SetCell(col, row, "c" + std::to_string(col) + "r" + std::to_string(row));
      }
    }
    grid_.View().SetColWidth(0, 130);
    grid_.View().SetColWidth(1, 30);
    grid_.View().SetColWidth(4, 330);
    // Comes last, once rows and widths are set, since the ranges of the bars depend on both.
    controller_.GridChanged();
  }

  TStringGrid& Grid() { return grid_; }
  GridView& View() { return grid_.View(); }
  GridController& Controller() { return controller_; }
  const FakeSurface& Surface() const { return surface_; }
  const std::vector<GridPress>& Presses() const { return presses_; }

  // A press at the middle of a cell as it shows now.
  bool PressCell(int col, int row, bool shift = false) {
    // The area is asked for at each press, since scrolling moves the cells. With top row 1, cell
    // (2, 2) starts at (162, 50) and measures 64 by 24, so the press falls on (194, 62).
    CellArea cell = controller_.Geometry().CellRect(col, row);
    return controller_.Press(TMouseButton::mbLeft, shift, false, cell.Left + cell.Width / 2,
                             cell.Top + cell.Height / 2);
  }

 private:
  TStringGrid grid_;
  FakeSurface surface_;
  std::vector<GridPress> presses_;
  // Members are built in order of declaration, so the grid, the surface and the list exist before
  // the controller does. The handler keeps this object's address, so the object must stay where it
  // was built.
  GridController controller_{grid_, surface_, [this](const GridPress& press) {
                               presses_.push_back(press);
                               grid_.View().HandlePress(press, grid_.Shape());
                             }};
};

// The point (170, 80) lies in column 2, which starts at 162, and in row 3, which starts at 75. A
// press that hits no cell is handed on too. The current cell follows a plain left press on a cell
// that is not fixed; with shift, a double-click or another button it stays at (1, 1).
TEST(GridController, PressesAreHandedOnWithTheCellUnderThePointer) {
  struct Case {
    const char* name;
    int viewportHeight;
    TMouseButton button;
    bool shift, doubleClick;
    int x, y;
    bool onCell;
    TGridCoord cell, current;
    int topRow;
    bool drags;
  };
  constexpr TMouseButton kLeft = TMouseButton::mbLeft;
  const Case cases[] = {
      {"left on a cell", 400, kLeft, false, false, 170, 80, true, {2, 3}, {2, 3}, 1, true},
      {"left on the check column",
       400,
       kLeft,
       false,
       false,
       140,
       30,
       true,
       {1, 1},
       {1, 1},
       1,
       true},
      {"right on a cell",
       400,
       TMouseButton::mbRight,
       false,
       false,
       170,
       80,
       true,
       {2, 3},
       {1, 1},
       1,
       false},
      {"middle on a cell",
       400,
       TMouseButton::mbMiddle,
       false,
       false,
       300,
       130,
       true,
       {4, 5},
       {1, 1},
       1,
       false},
      {"second press of a double-click",
       400,
       kLeft,
       false,
       true,
       170,
       80,
       true,
       {2, 3},
       {1, 1},
       1,
       false},
      {"shift-left", 400, kLeft, true, false, 230, 105, true, {3, 4}, {1, 1}, 1, true},
      // A left press on any cell starts a drag; a fixed cell only moves nothing.
      {"left on the header", 400, kLeft, false, false, 170, 5, true, {2, 0}, {1, 1}, 1, true},
      {"left on the fixed column", 400, kLeft, false, false, 20, 80, true, {0, 3}, {1, 1}, 1, true},
      {"left below the last row",
       400,
       kLeft,
       false,
       false,
       170,
       10 * 25 + 5,
       false,
       {},
       {1, 1},
       1,
       false},
      {"left right of the last column",
       400,
       kLeft,
       false,
       false,
       650,
       80,
       false,
       {},
       {1, 1},
       1,
       false},
      // Rows 1 to 3 show whole above y = 100; a press on row 4 brings it into view.
      {"left on a row shown in part",
       110,
       kLeft,
       false,
       false,
       170,
       105,
       true,
       {2, 4},
       {2, 4},
       2,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At 700 pixels all columns fit, so only the height matters. With 110 pixels, row 4 starts at
    // 100 and shows 10 of its 24 pixels; the press on it scrolls by one row.
    Controlled grid(10, 700, c.viewportHeight);
    bool drags = grid.Controller().Press(c.button, c.shift, c.doubleClick, c.x, c.y);

    ASSERT_EQ(grid.Presses().size(), 1u);
    const GridPress& press = grid.Presses()[0];
    EXPECT_EQ(press.Button, c.button);
    EXPECT_EQ(press.Shift, c.shift);
    EXPECT_EQ(press.DoubleClick, c.doubleClick);
    EXPECT_EQ(press.OnCell, c.onCell);
    if (c.onCell) {
      EXPECT_EQ(press.Cell, c.cell);
    }
    EXPECT_EQ(grid.View().Current(), c.current);
    EXPECT_EQ(grid.View().TopRow(), c.topRow);
    // The bar must follow a scroll that the press handler caused, not only one the controller made
    // itself.
    EXPECT_EQ(grid.Surface().Vertical().Position, c.topRow);
    EXPECT_EQ(drags, c.drags);
  }
}

// A selection reads as its top left and bottom right corners whichever way the drag went. Started
// at (2, 2) and dragged to (1, 1), it is (1, 1) to (2, 2), while the current cell stays where the
// press was.
TEST(GridController, DraggingWithTheLeftButtonHeldMovesTheFarCornerOnly) {
  Controlled grid(10, 700, 400);
  ASSERT_TRUE(grid.PressCell(2, 2));
  GridController& controller = grid.Controller();

  controller.Drag(240, 130, true);  // cell (3, 5)
  EXPECT_EQ(grid.View().Selection(), (TGridRect{{2, 2}, {3, 5}}));
  controller.Drag(140, 30, false);  // the button is up: nothing
  controller.Drag(650, 30, true);   // no cell under the pointer: nothing
  EXPECT_EQ(grid.View().Selection(), (TGridRect{{2, 2}, {3, 5}}));
  controller.Drag(140, 30, true);  // cell (1, 1), up and to the left of the start
  EXPECT_EQ(grid.View().Selection(), (TGridRect{{1, 1}, {2, 2}}));
  controller.EndDrag();
  controller.Drag(300, 200, true);
  EXPECT_EQ(grid.View().Selection(), (TGridRect{{1, 1}, {2, 2}}));
  EXPECT_EQ(grid.View().Current(), (TGridCoord{2, 2}));
  EXPECT_EQ(grid.Presses().size(), 1u) << "a drag hands on no press";

  // A press that starts no drag: moving with the button held selects nothing.
  EXPECT_FALSE(controller.Press(TMouseButton::mbRight, false, false, 300, 200));
  controller.Drag(170, 80, true);
  EXPECT_EQ(grid.View().Selection(), (TGridRect{{1, 1}, {2, 2}}));
}

// Arrow keys scroll just far enough to show the current cell: 30 steps down from row 1 reach row
// 31, and with 15 whole rows the top becomes 31 - 14 = 17. Page keys move the top row by 15 and
// leave the current cell. With shift, an arrow moves the far corner of the selection instead of
// the current cell.
TEST(GridController, KeysMoveTheCurrentCellOrScrollByAPage) {
  struct Step {
    GridKey key;
    bool shift;
    int times;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool used;  // by the last step
    TGridCoord current;
    TGridRect selection;
    int topRow;
  };
  // 100 rows in 400 pixels: 15 rows show whole, the last top row is 85.
  const Case cases[] = {
      {"down past the page", {{GridKey::Down, false, 30}}, true, {1, 31}, {{1, 31}, {1, 31}}, 17},
      {"up from the top", {{GridKey::Up, false, 3}}, true, {1, 1}, {{1, 1}, {1, 1}}, 1},
      {"right to the last column", {{GridKey::Right, false, 9}}, true, {4, 1}, {{4, 1}, {4, 1}}, 1},
      {"left stops at column 1",
       {{GridKey::Right, false, 2}, {GridKey::Left, false, 5}},
       true,
       {1, 1},
       {{1, 1}, {1, 1}},
       1},
      {"shift moves the far corner",
       {{GridKey::Down, false, 4}, {GridKey::Right, true, 2}, {GridKey::Up, true, 1}},
       true,
       {1, 5},
       {{1, 4}, {3, 5}},
       1},
      {"page down scrolls only",
       {{GridKey::PageDown, false, 1}},
       true,
       {1, 1},
       {{1, 1}, {1, 1}},
       16},
      {"page down to the end", {{GridKey::PageDown, false, 9}}, true, {1, 1}, {{1, 1}, {1, 1}}, 85},
      {"page up to the start",
       {{GridKey::PageDown, false, 2}, {GridKey::PageUp, false, 3}},
       true,
       {1, 1},
       {{1, 1}, {1, 1}},
       1},
      {"shift with a page key is no use",
       {{GridKey::PageDown, true, 1}},
       false,
       {1, 1},
       {{1, 1}, {1, 1}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Controlled grid(100, 700, 400);
    bool used = false;
    for (const Step& step : c.steps) {
      // Only the last result is kept. A key stopped at the edge, such as Up on row 1, still counts
      // as used.
      for (int i = 0; i < step.times; ++i) used = grid.Controller().Key(step.key, step.shift);
    }
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(grid.View().Current(), c.current);
    EXPECT_EQ(grid.View().Selection(), c.selection);
    EXPECT_EQ(grid.View().TopRow(), c.topRow);
    EXPECT_EQ(grid.Surface().Vertical().Position, c.topRow);
    EXPECT_TRUE(grid.Presses().empty());
  }
}

// A notch is 120 units, and a negative delta goes forward. What falls short of a notch is kept for
// the next turn: -60 and -59 make -119 and move nothing, then -61 makes -180, which holds one
// notch. Each bar keeps its own remainder, so a half notch on the rows between two on the columns
// does not disturb theirs.
TEST(GridController, TheWheelScrollsByWholeNotchesAndStaysInRange) {
  struct Turn {
    GridBar bar;
    int delta;
  };
  struct Case {
    const char* name;
    int width;
    std::vector<Turn> turns;
    int topRow, leftCol;
  };
  constexpr GridBar kRows = GridBar::Vertical;
  constexpr GridBar kCols = GridBar::Horizontal;
  const Case cases[] = {
      {"one notch toward the user", 700, {{kRows, -120}}, 4, 1},
      {"and back", 700, {{kRows, -120}, {kRows, 120}}, 1, 1},
      {"half notches add up", 700, {{kRows, -60}, {kRows, -59}, {kRows, -61}}, 4, 1},
      {"a half notch alone", 700, {{kRows, -60}}, 1, 1},
      {"past the first row", 700, {{kRows, -120}, {kRows, 600}}, 1, 1},
      {"past the last top row", 700, {{kRows, -120 * 40}}, 85, 1},
      // 300 pixels wide: the columns from 4 on fit, column 4 is the last left column.
      {"to the right", 300, {{kCols, -120}}, 1, 4},
      {"to the right and a notch back", 300, {{kCols, -120}, {kCols, 120}}, 1, 1},
      {"columns wheel apart from rows", 300, {{kCols, -60}, {kRows, -60}, {kCols, -60}}, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Controlled grid(100, c.width, 400);
    // The 3 is the number of rows or columns per notch, so one notch takes the top row from 1 to
    // 4.
    for (const Turn& turn : c.turns) grid.Controller().Wheel(turn.bar, turn.delta, 3);
    EXPECT_EQ(grid.View().TopRow(), c.topRow);
    EXPECT_EQ(grid.View().LeftCol(), c.leftCol);
    EXPECT_EQ(grid.View().Current(), (TGridCoord{1, 1}));
  }
}

// The requests run in order on one grid, so each starts from the top row the one before left: the
// second LineBack is tried at 1 already, and the PageForward after ToLast at 85. The position
// counts for ToPosition alone, where 500 is held to 85 and -3 to 1.
TEST(GridController, ScrollBarRequestsMoveTheViewWithinTheBarsRange) {
  struct Request {
    ScrollRequest request;
    int position;
    int topRow;  // after it
  };
  // 100 rows in 400 pixels: pages of 15 rows, top rows 1 to 85.
  const Request requests[] = {
      {ScrollRequest::LineForward, 0, 2},   {ScrollRequest::LineBack, 0, 1},
      {ScrollRequest::LineBack, 0, 1},      {ScrollRequest::PageForward, 0, 16},
      {ScrollRequest::PageBack, 0, 1},      {ScrollRequest::ToLast, 0, 85},
      {ScrollRequest::PageForward, 0, 85},  {ScrollRequest::ToPosition, 40, 40},
      {ScrollRequest::ToPosition, 500, 85}, {ScrollRequest::ToFirst, 0, 1},
      {ScrollRequest::ToPosition, -3, 1},
  };
  Controlled grid(100, 700, 400);
  // The four values are the first and last position, the rows in a page and the present top row.
  // Rows 85 to 99 are the last full page, hence 85.
  EXPECT_EQ(grid.Surface().Vertical(), (ScrollBarState{1, 85, 15, 1}));
  int step = 0;
  for (const Request& r : requests) {
    grid.Controller().Scroll(GridBar::Vertical, r.request, r.position);
    EXPECT_EQ(grid.View().TopRow(), r.topRow) << "request " << step;
    EXPECT_EQ(grid.Surface().Vertical(), (ScrollBarState{1, 85, 15, r.topRow}))
        << "request " << step;
    ++step;
  }
}

// Five rows are a header and rows 1 to 4, which all fit, so the range would be 1 to 1. A top row
// of 5 lies below them, and the end of the bar is stretched to hold it. The end then shrinks with
// the top row, so after one line back to 4 a line forward has nowhere to go.
TEST(GridController, ATopRowPastTheLastPageStaysReachableUntilTheUserScrollsBack) {
  Controlled grid(5, 700, 400);
  grid.View().SetTopRow(5);  // as the start-up sets it with NumberOfRow 0
  grid.Controller().GridChanged();
  EXPECT_EQ(grid.Surface().Vertical(), (ScrollBarState{1, 5, 15, 5}));
  EXPECT_TRUE(grid.Controller().Geometry().VisibleRows().Empty());

  grid.Controller().Scroll(GridBar::Vertical, ScrollRequest::LineBack);
  EXPECT_EQ(grid.View().TopRow(), 4);
  grid.Controller().Scroll(GridBar::Vertical, ScrollRequest::LineForward);
  EXPECT_EQ(grid.View().TopRow(), 4) << "not back past the end";
  // Going to the first row drops the rest of the stretched range, so ToLast finds only 1.
  grid.Controller().Scroll(GridBar::Vertical, ScrollRequest::ToFirst);
  grid.Controller().Scroll(GridBar::Vertical, ScrollRequest::ToLast);
  EXPECT_EQ(grid.View().TopRow(), 1) << "every row fits: nowhere to scroll";
  EXPECT_EQ(grid.Surface().Vertical(), (ScrollBarState{1, 1, 15, 1}));
}

// The height is compared with that of the call before, shown or not, and the first call only gives
// something to compare with. A different height while shown pulls the top row back to the last
// page, which is 1 for five rows. So 480 alone keeps the 5, but 480 after a hidden 0 does not.
TEST(GridController, ANewHeightOnScreenEndsTheBlankSpaceBelowTheLastRow) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, bool>> sizes;  // outer height, shown
    int topRow;
  };
  const Case cases[] = {
      {"the layout before the window shows", {{0, false}, {480, false}}, 5},
      {"the first size on screen", {{480, true}}, 5},
      {"a scroll bar coming or going", {{480, true}, {480, true}}, 5},
      {"a new height on screen", {{480, true}, {300, true}}, 1},
      {"a new height off screen", {{480, true}, {300, false}}, 5},
      {"a new height after the layout", {{0, false}, {480, true}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Controlled grid(5, 700, 400);
    grid.View().SetTopRow(5);
    grid.Controller().GridChanged();
    // The surface itself stays 400 high; only the heights told to the controller change.
    for (auto [height, shown] : c.sizes) grid.Controller().Resized(height, shown);
    EXPECT_EQ(grid.View().TopRow(), c.topRow);
    EXPECT_EQ(grid.Surface().Vertical().Position, c.topRow);
  }
}

// Setting one bar can call for the other, so the ranges must fit the room left once both are
// settled. With 16 rows at 300 by 400, the rows fill exactly 400; the horizontal bar leaves 384,
// room for 14 rows below the header, so the last top row becomes 2 and the vertical bar narrows
// the view to 284.
TEST(GridController, ScrollBarsSettleWhenOneBarMakesRoomForTheOther) {
  struct Case {
    const char* name;
    int rows, width, height;
    ScrollBarState vertical, horizontal;
    int viewportWidth, viewportHeight;
  };
  const Case cases[] = {
      {"everything fits", 10, 700, 400, {1, 1, 15, 1}, {1, 1, 1, 1}, 700, 400},
      {"rows only", 100, 700, 400, {1, 85, 15, 1}, {1, 1, 1, 1}, 684, 400},
      // The vertical bar narrows the view until column 4 no longer fits; the
      // horizontal one then takes a row's room.
      {"rows, then columns", 100, 500, 400, {1, 86, 14, 1}, {1, 4, 1, 1}, 484, 384},
      // Sixteen rows fit until the horizontal bar takes room; then the
      // vertical bar comes too.
      {"columns, then rows", 16, 300, 400, {1, 2, 14, 1}, {1, 4, 1, 1}, 284, 384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Controlled grid(c.rows, c.width, c.height);
    EXPECT_EQ(grid.Surface().Vertical(), c.vertical);
    EXPECT_EQ(grid.Surface().Horizontal(), c.horizontal);
    EXPECT_EQ(grid.Surface().ViewportWidth(), c.viewportWidth);
    EXPECT_EQ(grid.Surface().ViewportHeight(), c.viewportHeight);
  }
}

// A cell of a paint plan, without its rectangle and text.
struct PlannedCell {
  int col, row;
  CellRole role;
  friend bool operator==(const PlannedCell&, const PlannedCell&) = default;
};
// GoogleTest finds this through the type of the argument, so it must stay in that type's
// namespace; without it a failure would print raw bytes.
void PrintTo(const PlannedCell& cell, std::ostream* out) {
  // Indexed by the number of the role, so the names must keep the order of CellRole, and a new
  // role needs a name here.
  const char* roles[] = {"fixed", "current", "selected", "plain"};
  *out << "(" << cell.col << "," << cell.row << " " << roles[static_cast<int>(cell.role)] << ")";
}

// A cell answers for the grid line after it: pixel (226, 99) is just past column 2, which covers
// 162 to 225, and just past row 3, 75 to 98, yet it brings in (2, 3). The planned area still
// leaves the lines out. Cells come row by row from left to right, and being current wins over
// being selected.
TEST(GridController, APaintPlanHoldsTheCellsARectangleCrossesWithTheirRoles) {
  struct Case {
    const char* name;
    int topRow;
    CellArea dirty;
    std::vector<PlannedCell> cells;
    CellArea firstArea;
  };
  constexpr CellRole kFixed = CellRole::Fixed;
  constexpr CellRole kCurrent = CellRole::Current;
  constexpr CellRole kSelected = CellRole::Selected;
  constexpr CellRole kPlain = CellRole::Plain;
  // Current cell (2, 2), selection (2, 2) to (3, 3).
  const Case cases[] = {
      {"inside one cell", 1, {230, 80, 10, 10}, {{3, 3, kSelected}}, {227, 75, 64, 24}},
      {"on the grid lines after a cell",
       1,
       {226, 99, 1, 1},
       {{2, 3, kSelected}},
       {162, 75, 64, 24}},
      {"across the current cell",
       1,
       {150, 45, 100, 10},
       {{1, 1, kPlain},
        {2, 1, kPlain},
        {3, 1, kPlain},
        {1, 2, kPlain},
        {2, 2, kCurrent},
        {3, 2, kSelected}},
       {131, 25, 30, 24}},
      {"the header corner",
       1,
       {0, 0, 140, 30},
       {{0, 0, kFixed}, {1, 0, kFixed}, {0, 1, kFixed}, {1, 1, kPlain}},
       {0, 0, 130, 24}},
      {"below the last row", 1, {0, 300, 700, 50}, {}, {}},
      {"right of the last column", 1, {650, 30, 40, 10}, {}, {}},
      {"an empty rectangle", 1, {100, 100, 0, 10}, {}, {}},
      {"rows scrolled past the last page", 6, {140, 30, 5, 5}, {{1, 6, kPlain}}, {131, 25, 30, 24}},
      {"the header above rows scrolled away",
       12,
       {140, 5, 5, 40},
       {{1, 0, kFixed}},
       {131, 0, 30, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Controlled grid(10, 700, 400);
    // Both presses come before the scroll, since a press is aimed at where the cell shows. The
    // second holds shift, so it stretches the selection to (3, 3) and leaves (2, 2) current.
    grid.PressCell(2, 2);
    grid.PressCell(3, 3, true);
    grid.View().SetTopRow(c.topRow);
    grid.Controller().GridChanged();

    std::vector<CellPaint> plan = grid.Controller().PaintPlan(c.dirty);
    std::vector<PlannedCell> cells;
    for (const CellPaint& paint : plan) {
      cells.push_back({paint.Col, paint.Row, paint.Role});
      EXPECT_EQ(paint.Text, "c" + std::to_string(paint.Col) + "r" + std::to_string(paint.Row));
    }
    EXPECT_EQ(cells, c.cells);
    if (!plan.empty()) {
      EXPECT_EQ(plan.front().Area, c.firstArea);
    }
  }
}

// The same bytes stand in the merchant and payment columns of all four rows, and the merchant in
// row 3 is then replaced. Only the merchants in rows 1 and 2 may show the name; the header and the
// payments keep the raw bytes, and painting must not change the stored cell.
TEST(GridController, PaintsARawIso2022JpMerchantAsItsNameInItsTextArea) {
  Controlled grid(4, 700, 400);
  const std::string raw = "&$4MxMQ2CLAE9!';3ED=qE9\x1B(B";
  const std::string name = "\x8E\x52\x93\x63\x8F\x91\x93\x58";  // 山田書店
  for (int row = 0; row < 4; ++row) {
    grid.Grid().SetCell(kMerchantCol, row, raw);
    grid.Grid().SetCell(kPaymentCol, row, raw);
  }
  grid.Grid().SetCell(kMerchantCol, 3, "Plain shop");
  // 120 dots per inch are 125 % of the usual 96, which gives the margin checked below.
  grid.View().SetScreen({120, {}, 0});
  grid.Controller().GridChanged();

  int merchants = 0;
  for (const CellPaint& paint : grid.Controller().PaintPlan({0, 0, 700, 400})) {
    EXPECT_EQ(paint.Text, grid.Grid().Cell(paint.Col, paint.Row)) << "the cell's bytes as they are";
    bool decoded = paint.Col == kMerchantCol && paint.Row > 0 && paint.Row < 3;
    EXPECT_EQ(paint.Shown(), decoded ? std::string_view(name) : paint.Text)
        << paint.Col << "," << paint.Row;
    merchants += decoded;
    // The text keeps the margin, 3 pixels at 125 %, at both sides.
    EXPECT_EQ(paint.TextArea, (CellArea{paint.Area.Left + 3, paint.Area.Top, paint.Area.Width - 6,
                                        paint.Area.Height}));
  }
  // Guards against a plan that lacks the merchant cells, since the loop alone would pass without
  // them.
  EXPECT_EQ(merchants, 2);
  EXPECT_EQ(grid.Grid().Cell(kMerchantCol, 1), raw);
}

}  // namespace
