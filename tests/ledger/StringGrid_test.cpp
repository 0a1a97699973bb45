#include "ledger/StringGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/LocaleCompare.h"

namespace {

TEST(StringGrid, StartsWithFiveByFiveEmptyCellsAndOneFixedRowAndColumn) {
  TStringGrid grid;
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.FixedCols(), 1);
  EXPECT_EQ(grid.FixedRows(), 1);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.Cell(c, r), "");
  EXPECT_EQ(grid.Cell(5, 0), "");
  EXPECT_EQ(grid.Cell(0, -1), "");
}

TEST(StringGrid, CellsKeepEveryByteAndRewritesReplaceOnlyTheirCell) {
  TStringGrid grid;
  // The 256 bytes begin with NUL, so a cell that stopped at the first NUL would come back empty.
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  std::string longText(1000, '\x82');
  grid.SetCell(3, 2, allBytes);
  grid.SetCell(1, 2, "**");
  grid.SetCell(4, 2, longText);
  EXPECT_EQ(grid.Cell(3, 2), allBytes);
  EXPECT_EQ(grid.Cell(1, 2), "**");
  EXPECT_EQ(grid.Cell(4, 2), longText);
  EXPECT_EQ(grid.Cell(0, 2), "");
  EXPECT_EQ(grid.Cell(2, 2), "");

  grid.SetCell(3, 2, "x");
  grid.SetCell(1, 2, "");
  EXPECT_EQ(grid.Cell(3, 2), "x");
  EXPECT_EQ(grid.Cell(1, 2), "");
  EXPECT_EQ(grid.Cell(4, 2), longText);
}

TEST(StringGrid, WritingOutsideTheGridThrows) {
  TStringGrid grid;
  EXPECT_THROW(grid.SetCell(5, 0, "a"), std::out_of_range);
  EXPECT_THROW(grid.SetCell(0, 5, "a"), std::out_of_range);
  EXPECT_THROW(grid.SetCell(-1, 0, "a"), std::out_of_range);
}

TEST(StringGrid, GrowingAddsEmptyCellsAndShrinkingDropsThem) {
  TStringGrid grid;
  grid.SetCell(4, 4, "last");
  grid.SetColCount(7);
  grid.SetRowCount(8);
  grid.SetCell(6, 7, "far");
  EXPECT_EQ(grid.Cell(5, 4), "");
  EXPECT_EQ(grid.Cell(6, 7), "far");
  // Four columns leave the indexes 0 to 3, so column 4 goes and "last" with it. Growing back to
  // five must not bring the old text to light again.
  grid.SetColCount(4);
  EXPECT_EQ(grid.Cell(4, 4), "");
  grid.SetColCount(5);
  EXPECT_EQ(grid.Cell(4, 4), "") << "a cell dropped by shrinking stays empty when the grid grows";
}

TEST(StringGrid, DeleteRowMovesTheRowsBelowUp) {
  TStringGrid grid;
  for (int r = 0; r < 5; ++r) grid.SetCell(0, r, std::to_string(r));
  grid.DeleteRow(2);
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cell(0, 1), "1");
  EXPECT_EQ(grid.Cell(0, 2), "3");
  EXPECT_EQ(grid.Cell(0, 3), "4");
}

TEST(StringGrid, SortMovesWholeRowsIncludingColumnsBeyondTheFifth) {
  TStringGrid grid;
  grid.SetColCount(8);
  // Compared as text, "header" would sort behind the dates, which begin with a digit; it stays in
  // row 0 because that row is fixed.
  grid.SetCell(0, 0, "header");
  const char* dates[] = {"2008/05/12 15:40:18", "", "2008/05/12 09:00:00", "2008/01/01 00:00:00"};
  for (int r = 1; r < 5; ++r) {
    grid.SetCell(0, r, dates[r - 1]);
    grid.SetCell(2, r, "pay" + std::to_string(r));
    grid.SetCell(7, r, "far" + std::to_string(r));
  }
  grid.SortRows(0, kTextIgnoreCase);
  EXPECT_EQ(grid.Cell(0, 0), "header");
  const char* expectedDates[] = {"", "2008/01/01 00:00:00", "2008/05/12 09:00:00",
                                 "2008/05/12 15:40:18"};
  // Row r after the sort came from row expectedOrigin[r - 1]: the empty date of row 2 is first,
  // then January from row 4, 09:00 from row 3 and 15:40 from row 1.
  const int expectedOrigin[] = {2, 4, 3, 1};
  for (int r = 1; r < 5; ++r) {
    EXPECT_EQ(grid.Cell(0, r), expectedDates[r - 1]);
    EXPECT_EQ(grid.Cell(2, r), "pay" + std::to_string(expectedOrigin[r - 1]));
    EXPECT_EQ(grid.Cell(7, r), "far" + std::to_string(expectedOrigin[r - 1]));
  }
}

// The index behind KeyColumnHolds must answer exactly as a scan of column 0
// over the non-fixed rows would, through every kind of change.
TEST(StringGrid, KeyColumnHoldsAnswersAsAScanThroughEveryChange) {
  std::mt19937 random(7);
  TStringGrid grid;
  auto scan = [&](std::string_view text) {
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
      if (grid.Cell(0, r) == text) return true;
    return false;
  };
  auto someText = [&] {
    int n = static_cast<int>(random() % 40);
    return n < 4 ? std::string() : "k" + std::to_string(n);
  };
  for (int step = 0; step < 5000; ++step) {
    switch (random() % 9) {
      case 0:
        grid.SetRowCount(grid.RowCount() + 5);
        break;
      case 1:
        if (grid.RowCount() > 2)
          grid.DeleteRow(1 + static_cast<int>(random() % (grid.RowCount() - 1)));
        break;
      case 2:
        grid.SortRows(0, kTextIgnoreCase);
        break;
      case 3:
        grid.DeleteRowsWithEmptyCell(0, 2);
        break;
      case 4:
        if (grid.RowCount() > 40) grid.SetRowCount(20);
        break;
      case 5:
        // Refused where it would change the index, else written in place.
        grid.SetCellInPlace(static_cast<int>(random() % 2),
                            static_cast<int>(random() % grid.RowCount()), someText());
        break;
      default:
        grid.SetCell(static_cast<int>(random() % 2), static_cast<int>(random() % grid.RowCount()),
                     someText());
    }
    std::string probe = someText();
    ASSERT_EQ(grid.KeyColumnHolds(probe), scan(probe)) << "step " << step << " probe " << probe;
    ASSERT_FALSE(grid.KeyColumnHolds(grid.Cell(0, 0)) && !scan(grid.Cell(0, 0)))
        << "the header row is not looked at";
  }
}

}  // namespace
