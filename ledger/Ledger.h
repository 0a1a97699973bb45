// The ledger as the readers fill it: the grid and its append cursor. Both
// readers append through the two operations here, which share the cursor and
// the growth rule, and the start-up sequence tidies and sorts through it.
#pragma once

#include <string_view>

#include "ledger/StringGrid.h"

// Column roles of the ledger grid.
inline constexpr int kDateCol = 0;
inline constexpr int kCheckCol = 1;
inline constexpr int kPaymentCol = 2;
inline constexpr int kBalanceCol = 3;
inline constexpr int kMerchantCol = 4;
// Row 1 holds the last known balance and its date.
inline constexpr int kAnchorRow = 1;

class LedgerGrid {
 public:
  TStringGrid StringGrid1;
  // The last row an append filled; the first entry lands in row 2.
  int RowCursor = kAnchorRow;

  // Appends an entry taken from a mail: date to column 0, amount to column
  // amountCol and merchant to column merchantCol, widening the grid if needed.
  void WriteGrid(std::string_view date, std::string_view amount, std::string_view merchant,
                 int amountCol, int merchantCol);

  // Appends an entry taken from the ledger file; the balance column stays empty.
  void WriteCsvRow(std::string_view date, std::string_view check, std::string_view payment,
                   std::string_view merchant);

  // Deletes every row from row 2 on whose date is empty: the spare rows the
  // growth rule leaves. Rows 0 and 1 stay.
  void Tidy();

 private:
  // Moves the cursor to the next row, growing the grid by five rows at a time.
  void AdvanceCursor();
};

// Sorts the non-fixed rows of the grid, whole, by the texts of one column in
// the locale's case-insensitive order; the empty text sorts first.
void SortGridByCol(TStringGrid& grid, int col);
