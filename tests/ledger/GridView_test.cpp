/*
 * Checks the state a grid keeps between events: current cell, selection, sizes and first row in
 * view. Each test drives a fresh view through presses, key moves, a clamp or a screen change and
 * reads the state back. The grid's shape comes in with each press, move or clamp, so those limits
 * follow the caller's current row and column counts.
 */
#include "ledger/GridView.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

const GridShape kShape{5, 10, 1, 1};

// Builds a press that did land on a cell; a test for the blank area has to clear OnCell itself.
GridPress Press(TMouseButton button, int col, int row, bool shift = false,
                bool doubleClick = false) {
  return {button, shift, doubleClick, true, {col, row}};
}

TEST(GridView, StartsAtCellOneOneWithDefaultWidths) {
  GridView view;
  EXPECT_EQ(view.Current(), (TGridCoord{1, 1}));
  EXPECT_EQ(view.Selection(), (TGridRect{{1, 1}, {1, 1}}));
  EXPECT_EQ(view.TopRow(), 1);
  EXPECT_EQ(view.ColWidth(0), 64);
  EXPECT_EQ(view.ColWidth(9), 64);
  EXPECT_EQ(view.DefaultRowHeight(), 24);
  view.SetColWidth(4, 330);
  EXPECT_EQ(view.ColWidth(4), 330);
  EXPECT_EQ(view.ColWidth(3), 64);
}

// A width is the larger of the designed width scaled by resolution / 96 and the text width plus a
// margin on both sides. At 144, column 0 scales to 195 but its text needs 190 + 2 * 3 = 196, so
// 196 wins; the row height likewise becomes 31 + 2 * 3 = 37 instead of 36. Column 5 has no text
// width and just scales, from 64 to 96.
TEST(GridView, OnScreenTheDesignedSizesScaleAndMakeRoomForTheWidestTexts) {
  // A screen with a text height of 0 has no text widths: only the
  // resolution counts. (Fixed-size arrays: GCC 12 warns falsely on vectors
  // inside a table of aggregates.)
  struct Case {
    const char* what;
    int pixelsPerInch;
    std::array<int, 5> textWidths;  // columns 0 to 4
    int textHeight;
    std::array<int, 6> widths;  // columns 0 to 5
    int rowHeight;
    int margin;
  };
  const Case cases[] = {
      {"the designed screen", 96, {}, 0, {130, 30, 64, 64, 330, 64}, 24, 2},
      {"an unknown resolution", 0, {}, 0, {130, 30, 64, 64, 330, 64}, 24, 2},
      {"125 %, halves rounded up", 120, {}, 0, {163, 38, 80, 80, 413, 80}, 30, 3},
      {"150 %", 144, {}, 0, {195, 45, 96, 96, 495, 96}, 36, 3},
      {"200 %", 192, {}, 0, {260, 60, 128, 128, 660, 128}, 48, 4},
      {"texts that fit the designed widths but the amounts",
       96,
       {121, 14, 88, 88, 52},
       19,
       {130, 30, 92, 92, 330, 64},
       24,
       2},
      {"texts wider at 150 %",
       144,
       {190, 40, 140, 140, 80},
       31,
       {196, 46, 146, 146, 495, 96},
       37,
       3},
  };
  for (const Case& c : cases) {
    GridView view;
    view.SetColWidth(0, 130);
    view.SetColWidth(1, 30);
    view.SetColWidth(4, 330);
    GridScreen screen{c.pixelsPerInch, {}, c.textHeight};
    if (c.textHeight != 0) screen.TextWidths.assign(c.textWidths.begin(), c.textWidths.end());
    view.SetScreen(screen);
    std::array<int, 6> widths{};
    for (int col = 0; col < 6; ++col) widths[col] = view.ColWidth(col);
    EXPECT_EQ(widths, c.widths) << c.what;
    EXPECT_EQ(view.DefaultRowHeight(), c.rowHeight) << c.what;
    EXPECT_EQ(view.TextMargin(), c.margin) << c.what;
    // Setting a screen must leave the designed widths alone; if it overwrote them, a second screen
    // change would scale sizes already scaled.
    EXPECT_EQ(view.DesignedColWidth(0), 130) << c.what;
    EXPECT_EQ(view.DesignedColWidth(3), 64) << c.what;
  }
}

TEST(GridView, OnlyASingleLeftPressOnANonFixedCellMovesTheCurrentCell) {
  struct Case {
    const char* what;
    GridPress press;
    TGridCoord current;
  };
  // The coordinates name a valid cell on purpose, so that OnCell alone decides that this press is
  // ignored.
  GridPress blank = Press(TMouseButton::mbLeft, 2, 3);
  blank.OnCell = false;
  const Case cases[] = {
      {"left on a cell", Press(TMouseButton::mbLeft, 3, 4), {3, 4}},
      {"left on column 1", Press(TMouseButton::mbLeft, 1, 7), {1, 7}},
      {"left on the header row", Press(TMouseButton::mbLeft, 1, 0), {2, 2}},
      {"left on column 0", Press(TMouseButton::mbLeft, 0, 4), {2, 2}},
      {"left on the blank area", blank, {2, 2}},
      {"left beyond the last row", Press(TMouseButton::mbLeft, 2, 10), {2, 2}},
      {"right on a cell", Press(TMouseButton::mbRight, 3, 4), {2, 2}},
      {"middle on a cell", Press(TMouseButton::mbMiddle, 3, 4), {2, 2}},
      {"second press of a double-click", Press(TMouseButton::mbLeft, 3, 4, false, true), {2, 2}},
      {"shift-left on a cell", Press(TMouseButton::mbLeft, 3, 4, true), {2, 2}},
  };
  for (const Case& c : cases) {
    GridView view;
    // Moving away from the starting cell 1,1 first lets the table tell a press that was ignored
    // from one that reset the view.
    view.HandlePress(Press(TMouseButton::mbLeft, 2, 2), kShape);
    view.HandlePress(c.press, kShape);
    EXPECT_EQ(view.Current(), c.current) << c.what;
  }
}

// The current cell is the fixed corner. Extending from 3,5 to 1,2 goes up and to the left, yet the
// selection is still given with its top left corner first; a plain press shrinks it to one cell
// again.
TEST(GridView, ShiftPressMovesOnlyTheSelectionsFarCorner) {
  GridView view;
  view.HandlePress(Press(TMouseButton::mbLeft, 3, 5), kShape);
  view.HandlePress(Press(TMouseButton::mbLeft, 1, 2, true), kShape);
  EXPECT_EQ(view.Current(), (TGridCoord{3, 5}));
  EXPECT_EQ(view.Selection(), (TGridRect{{1, 2}, {3, 5}}));
  view.HandlePress(Press(TMouseButton::mbLeft, 4, 8), kShape);
  EXPECT_EQ(view.Selection(), (TGridRect{{4, 8}, {4, 8}}));
}

TEST(GridView, ArrowKeysStayInsideTheNonFixedCells) {
  GridView view;
  view.MoveCurrent(-1, -1, false, kShape);
  EXPECT_EQ(view.Current(), (TGridCoord{1, 1}));
  // A step too far stops at the last column and row, 5 - 1 = 4 and 10 - 1 = 9, instead of being
  // refused.
  view.MoveCurrent(10, 20, false, kShape);
  EXPECT_EQ(view.Current(), (TGridCoord{4, 9}));
  view.MoveCurrent(-1, -2, true, kShape);
  EXPECT_EQ(view.Current(), (TGridCoord{4, 9}));
  EXPECT_EQ(view.Selection(), (TGridRect{{3, 7}, {4, 9}}));
}

TEST(GridView, ClampKeepsTheCurrentCellInsideAShrunkenGrid) {
  GridView view;
  view.HandlePress(Press(TMouseButton::mbLeft, 4, 9), kShape);
  view.Clamp({5, 3, 1, 1});
  EXPECT_EQ(view.Current(), (TGridCoord{4, 2}));
}

TEST(GridView, TopRowIsKeptAsSetFromOneOn) {
  GridView view;
  // No shape is passed here, so a row far past the end is kept; the geometry tests cover such a
  // top row.
  view.SetTopRow(500);
  EXPECT_EQ(view.TopRow(), 500);
  view.SetTopRow(0);
  EXPECT_EQ(view.TopRow(), 1);
}

}  // namespace
