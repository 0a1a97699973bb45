/*
 * Checks how entries get into the ledger grid and how the grid is tidied and sorted afterwards.
 * Row 0 is the header and row 1 the anchor, so appended entries start at row 2, with RowCursor on
 * the row last written. Writing may leave spare rows at the end, which Tidy removes, and sorting
 * then works on the rows from 1 on.
 */
#include "ledger/Ledger.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The grid grows when an entry needs a row it lacks, not when the last row fills up. Three appends
// fill rows 2 to 4 of 5; the fourth needs row 5, so the count becomes 10, and the ninth needs row
// 10 and makes it 15.
TEST(Ledger, AppendsFillRowsFromTwoAndGrowTheGridByFive) {
  struct Case {
    int appends;
    int rowCount;
  };
  for (Case c : {Case{0, 5}, Case{3, 5}, Case{4, 10}, Case{8, 10}, Case{9, 15}}) {
    LedgerGrid ledger;
    for (int i = 0; i < c.appends; ++i)
      ledger.WriteGrid("d" + std::to_string(i), "1", "shop", kPaymentCol, kMerchantCol);
    EXPECT_EQ(ledger.StringGrid1.RowCount(), c.rowCount) << c.appends << " appends";
    EXPECT_EQ(ledger.RowCursor, 1 + c.appends);
    if (c.appends > 0) {
      EXPECT_EQ(ledger.StringGrid1.Cell(0, 2), "d0");
    }
  }
}

TEST(Ledger, WriteGridFillsDateAmountAndMerchantOnly) {
  LedgerGrid ledger;
  ledger.WriteGrid("2008/05/12 15:40:18", "1,234", "Corner shop", kPaymentCol, kMerchantCol);
  const TStringGrid& grid = ledger.StringGrid1;
  EXPECT_EQ(grid.Cell(0, 2), "2008/05/12 15:40:18");
  EXPECT_EQ(grid.Cell(1, 2), "");
  EXPECT_EQ(grid.Cell(2, 2), "1,234");
  EXPECT_EQ(grid.Cell(3, 2), "");
  EXPECT_EQ(grid.Cell(4, 2), "Corner shop");
  EXPECT_EQ(grid.ColCount(), 5);
}

TEST(Ledger, WriteGridWidensTheGridToTwoPastAColumnBeyondIt) {
  LedgerGrid ledger;
  ledger.WriteGrid("d", "a", "m", 5, 9);
  EXPECT_EQ(ledger.StringGrid1.ColCount(), 11);
  EXPECT_EQ(ledger.StringGrid1.Cell(5, 2), "a");
  EXPECT_EQ(ledger.StringGrid1.Cell(9, 2), "m");
}

TEST(Ledger, WriteCsvRowLeavesTheBalanceEmpty) {
  LedgerGrid ledger;
  ledger.WriteCsvRow("2008/05/12 15:40:18", "**", "1,234", "Shop, B");
  const TStringGrid& grid = ledger.StringGrid1;
  EXPECT_EQ(grid.Cell(0, 2), "2008/05/12 15:40:18");
  EXPECT_EQ(grid.Cell(1, 2), "**");
  EXPECT_EQ(grid.Cell(2, 2), "1,234");
  EXPECT_EQ(grid.Cell(3, 2), "");
  EXPECT_EQ(grid.Cell(4, 2), "Shop, B");
}

TEST(Ledger, TidyRemovesSpareRowsBelowRowOneAndKeepsRowOne) {
  LedgerGrid ledger;
  TStringGrid& grid = ledger.StringGrid1;
  // The comma operator runs Tidy before the row count is read.
  EXPECT_EQ((ledger.Tidy(), grid.RowCount()), 2) << "no entries: header and anchor row stay";

  LedgerGrid four;
  for (int i = 0; i < 4; ++i) four.WriteGrid("d" + std::to_string(i), "1", "", 2, 4);
  four.Tidy();
  EXPECT_EQ(four.StringGrid1.RowCount(), 6) << "the fourth append grew to 10; rows 6 to 9 go";

  LedgerGrid holes;
  TStringGrid& h = holes.StringGrid1;
  h.SetRowCount(8);
  const char* dates[] = {"", "", "a", "", "b", "", "c", ""};
  for (int r = 0; r < 8; ++r) h.SetCell(0, r, dates[r]);
  // An empty date alone decides the removal, so this row goes although its amount column holds
  // text.
  h.SetCell(2, 3, "no date, so removed");
  holes.Tidy();
  ASSERT_EQ(h.RowCount(), 5);
  EXPECT_EQ(h.Cell(0, 1), "") << "row 1 stays even with an empty date";
  EXPECT_EQ(h.Cell(0, 2), "a");
  EXPECT_EQ(h.Cell(0, 3), "b");
  EXPECT_EQ(h.Cell(0, 4), "c");
}

// Comparing the texts gives time order because the fields run from year to second with fixed
// widths. The anchor's bare date is a prefix of that day's stamps and so comes before them.
TEST(Ledger, SortGridByColOrdersTimeStampsChronologicallyAndMovesTheAnchor) {
  LedgerGrid ledger;
  TStringGrid& grid = ledger.StringGrid1;
  grid.SetCell(0, 1, "2008/05/12");
  grid.SetCell(3, 1, "100,000");
  ledger.WriteGrid("2008/05/12 15:40:18", "3", "", 2, 4);
  ledger.WriteGrid("2008/05/11 23:59:59", "1", "", 2, 4);
  ledger.WriteGrid("2008/05/12 09:03:04", "2", "", 2, 4);
  ledger.Tidy();
  SortGridByCol(grid, 0);
  EXPECT_EQ(grid.Cell(0, 1), "2008/05/11 23:59:59");
  EXPECT_EQ(grid.Cell(0, 2), "2008/05/12") << "a date-only anchor sorts before that day's times";
  EXPECT_EQ(grid.Cell(3, 2), "100,000");
  EXPECT_EQ(grid.Cell(0, 3), "2008/05/12 09:03:04");
  EXPECT_EQ(grid.Cell(0, 4), "2008/05/12 15:40:18");
}

}  // namespace
