/*
 * Checks how pixels map to cells and back, and which scroll positions follow from that. Each test
 * gives a GridView with column widths and a scroll position to a GridGeometry, along with a grid
 * shape and a viewport size, and compares the answers with fixed numbers. Tables feed
 * parameterised tests for hit testing and visible spans, while the later tests loop over local
 * tables or question a single geometry.
 */
#include "ledger/GridGeometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The ledger's widths after start-up: 130, 30, 64, 64, 330. With the grid
// line after each cell the columns start at x = 0, 131, 162, 227 and 292 and
// the last one ends before 623; rows are 25 pixels apart.
GridView LedgerView(int topRow = 1, int leftCol = 1) {
  // Columns 2 and 3 and the row height are left at the view's defaults, so a change to those
  // defaults shifts the expected numbers throughout these tests.
  GridView view;
  view.SetColWidth(0, 130);
  view.SetColWidth(1, 30);
  view.SetColWidth(4, 330);
  view.SetTopRow(topRow);
  view.SetLeftCol(leftCol);
  return view;
}

GridShape Rows(int rowCount) {
  return {5, rowCount, 1, 1};
}

struct HitCase {
  std::string name;
  int rowCount, topRow, leftCol, x, y;
  std::optional<TGridCoord> cell;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// HitCase; a failure then shows the case's name instead of raw bytes.
void PrintTo(const HitCase& c, std::ostream* out) {
  *out << c.name;
}

class CellAtTest : public testing::TestWithParam<HitCase> {};

TEST_P(CellAtTest, FindsTheCellUnderAPoint) {
  const HitCase& c = GetParam();
  GridView view = LedgerView(c.topRow, c.leftCol);
  GridGeometry geometry{view, Rows(c.rowCount), 700, 400};
  EXPECT_EQ(geometry.CellAt(c.x, c.y), c.cell);
}

// Past the fixed part, pixels count from leftCol and topRow: with leftCol 3, column 3 takes x =
// 131 to 195, so 196 already hits column 4. Each name becomes part of a test name, so it must be
// unique in this table and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Points, CellAtTest,
    testing::Values(HitCase{"Origin", 10, 1, 1, 0, 0, TGridCoord{0, 0}},
                    HitCase{"FixedCellsLastPixel", 10, 1, 1, 129, 23, TGridCoord{0, 0}},
                    HitCase{"LinesBelongToTheCellBefore", 10, 1, 1, 130, 24, TGridCoord{0, 0}},
                    HitCase{"FirstScrollingCell", 10, 1, 1, 131, 25, TGridCoord{1, 1}},
                    HitCase{"CheckCellOfRow2", 10, 1, 1, 161, 50, TGridCoord{1, 2}},
                    HitCase{"LastColumnEdge", 10, 1, 1, 622, 0, TGridCoord{4, 0}},
                    HitCase{"RightOfTheLastColumn", 10, 1, 1, 623, 0, std::nullopt},
                    HitCase{"LastRow", 10, 1, 1, 200, 9 * 25, TGridCoord{2, 9}},
                    HitCase{"BelowTheLastRow", 10, 1, 1, 200, 10 * 25, std::nullopt},
                    HitCase{"ScrolledRows", 10, 5, 1, 140, 30, TGridCoord{1, 5}},
                    HitCase{"HeaderStaysWhenScrolled", 10, 5, 1, 140, 10, TGridCoord{1, 0}},
                    HitCase{"TopRowPastTheLastRow", 10, 10, 1, 140, 30, std::nullopt},
                    HitCase{"HeaderWithTopRowPastTheEnd", 10, 10, 1, 140, 10, TGridCoord{1, 0}},
                    HitCase{"ScrolledColumns", 10, 1, 3, 140, 30, TGridCoord{3, 1}},
                    HitCase{"ScrolledColumnsNext", 10, 1, 3, 196, 30, TGridCoord{4, 1}},
                    HitCase{"FixedColumnStaysWhenScrolled", 10, 1, 3, 5, 30, TGridCoord{0, 1}},
                    HitCase{"LeftOfTheViewport", 10, 1, 1, -1, 30, std::nullopt},
                    HitCase{"BelowTheViewport", 100, 1, 1, 140, 400, std::nullopt}),
    [](const testing::TestParamInfo<HitCase>& param) { return param.param.name; });

// The spans leave out the fixed row and column and include both ends; a last index below the
// first, as in {1, 0}, means nothing is in view.
struct SpanCase {
  std::string name;
  int rowCount, topRow, leftCol, width, height;
  GridSpan rows, cols;
};
void PrintTo(const SpanCase& c, std::ostream* out) {
  *out << c.name;
}

class VisibleSpanTest : public testing::TestWithParam<SpanCase> {};

TEST_P(VisibleSpanTest, ListsTheRowsAndColumnsInView) {
  const SpanCase& c = GetParam();
  GridView view = LedgerView(c.topRow, c.leftCol);
  GridGeometry geometry{view, Rows(c.rowCount), c.width, c.height};
  EXPECT_EQ(geometry.VisibleRows(), c.rows);
  EXPECT_EQ(geometry.VisibleCols(), c.cols);
}

// One visible pixel is enough to count. Row 8 starts at 8 * 25 = 200, so a height of 200 ends the
// span at row 7 and 201 adds row 8. A width of 200 reaches column 2 at 162 but not column 3 at
// 227.
INSTANTIATE_TEST_SUITE_P(
    Views, VisibleSpanTest,
    testing::Values(SpanCase{"AllRowsFit", 10, 1, 1, 700, 400, {1, 9}, {1, 4}},
                    SpanCase{"CutAtTheBottom", 30, 1, 1, 700, 200, {1, 7}, {1, 4}},
                    SpanCase{"OnePixelOfTheNextRow", 30, 1, 1, 700, 201, {1, 8}, {1, 4}},
                    SpanCase{"BlankBelowTheLastRow", 30, 28, 1, 700, 400, {28, 29}, {1, 4}},
                    SpanCase{"TopRowPastTheEnd", 30, 30, 1, 700, 400, {}, {1, 4}},
                    SpanCase{"OnlyTheHeaderFits", 30, 1, 1, 700, 25, {}, {1, 4}},
                    SpanCase{"NarrowView", 10, 1, 1, 200, 400, {1, 9}, {1, 2}},
                    SpanCase{"OnlyTheFixedColumnFits", 10, 1, 1, 131, 400, {1, 9}, {1, 0}},
                    SpanCase{"ScrolledColumns", 10, 1, 3, 300, 400, {1, 9}, {3, 4}}),
    [](const testing::TestParamInfo<SpanCase>& param) { return param.param.name; });

// Rectangles are x, y, width and height without the grid line. A cell scrolled out of view gives
// an empty one, even in the header: with leftCol 2, cell 1,0 has no place.
TEST(GridGeometryTest, CellRectanglesFollowTheWidthsAndTheScrollPosition) {
  struct Case {
    int topRow, leftCol, col, row;
    CellArea rect;
  };
  const Case cases[] = {
      {1, 1, 0, 0, {0, 0, 130, 24}},
      {1, 1, 1, 1, {131, 25, 30, 24}},
      {1, 1, 4, 3, {292, 75, 330, 24}},
      {5, 1, 2, 5, {162, 25, 64, 24}},
      {5, 1, 0, 5, {0, 25, 130, 24}},
      {5, 1, 2, 3, {}},
      {1, 2, 2, 2, {131, 50, 64, 24}},
      {1, 2, 1, 2, {}},
      {1, 2, 1, 0, {}},
      {5, 2, 0, 0, {0, 0, 130, 24}},
  };
  for (const Case& c : cases) {
    GridView view = LedgerView(c.topRow, c.leftCol);
    GridGeometry geometry{view, Rows(20), 700, 400};
    EXPECT_EQ(geometry.CellRect(c.col, c.row), c.rect)
        << "top " << c.topRow << " left " << c.leftCol << " cell " << c.col << "," << c.row;
  }
}

// The grid line after the last whole row may be cut off. A height of 399 leaves 374 pixels below
// the header, which is 14 * 25 + 24, so 15 rows fit; the top row then stops at 30 - 15 = 15, and
// it never goes below 1.
TEST(GridGeometryTest, ScrollLimitsKeepTheLastRowAndColumnWholeInView) {
  struct Case {
    int rowCount, width, height;
    int wholeRows, maxTopRow, maxLeftCol;
  };
  const Case cases[] = {
      {30, 700, 400, 15, 15, 1},
      {30, 700, 399, 15, 15, 1},  // the 15th row's cell ends at pixel 398
      {30, 700, 398, 14, 16, 1},
      {30, 700, 49, 1, 29, 1},  // one row just fits
      {30, 700, 48, 1, 29, 1},  // not even one: still one step
      {30, 700, 74, 2, 28, 1},
      {5, 700, 400, 15, 1, 1},  // fewer rows than fit: no scrolling
      {2, 700, 400, 15, 1, 1},
      {30, 600, 400, 15, 15, 2},  // columns 2..4 take 460 of 469 pixels
      {30, 590, 400, 15, 15, 3},
      {30, 400, 400, 15, 15, 4},  // the widest column alone does not fit
  };
  for (const Case& c : cases) {
    GridView view = LedgerView();
    GridGeometry geometry{view, Rows(c.rowCount), c.width, c.height};
    SCOPED_TRACE(testing::Message() << c.rowCount << " rows in " << c.width << "x" << c.height);
    EXPECT_EQ(geometry.WholeRowsInView(), c.wholeRows);
    EXPECT_EQ(geometry.MaxTopRow(), c.maxTopRow);
    EXPECT_EQ(geometry.MaxLeftCol(), c.maxLeftCol);
  }
}

TEST(GridGeometryTest, BringsACellIntoViewWithTheSmallestMove) {
  GridView view = LedgerView(10, 1);
  GridGeometry geometry{view, Rows(100), 400, 400};  // 15 whole rows: 10..24
  EXPECT_EQ(geometry.TopRowShowing(5), 5);
  EXPECT_EQ(geometry.TopRowShowing(10), 10);
  EXPECT_EQ(geometry.TopRowShowing(24), 10);
  EXPECT_EQ(geometry.TopRowShowing(25), 11);
  // Row 99 becomes the last of the 15 whole rows, so the top row is 99 - 15 + 1 = 85.
  EXPECT_EQ(geometry.TopRowShowing(99), 85);
  EXPECT_EQ(geometry.TopRowShowing(0), 10);  // the header is always in view

  // 269 pixels right of the fixed column: columns 1..3 fit, column 4 never whole.
  EXPECT_EQ(geometry.LeftColShowing(2), 1);
  EXPECT_EQ(geometry.LeftColShowing(3), 1);
  EXPECT_EQ(geometry.LeftColShowing(4), 4);
  // The geometry reads the view's scroll position at each call, so moving the view here changes
  // the answers of the object built above.
  view.SetLeftCol(4);
  EXPECT_EQ(geometry.LeftColShowing(2), 2);
  EXPECT_EQ(geometry.LeftColShowing(0), 4);
}

}  // namespace
