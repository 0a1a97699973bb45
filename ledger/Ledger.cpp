/*
 * Appends entries to the grid and tidies and sorts it. Both writers advance the shared cursor
 * before setting any cell, so entries land in call order.
 */
#include "ledger/Ledger.h"

#include "platform/LocaleCompare.h"

void LedgerGrid::AdvanceCursor() {
  ++RowCursor;
  // Growth comes before the write, so the cursor's row exists: at row 2 of a two-row grid the
  // count becomes 7, enough for rows 2 to 6.
  if (StringGrid1.RowCount() - 1 < RowCursor) StringGrid1.SetRowCount(StringGrid1.RowCount() + 5);
}

void LedgerGrid::WriteGrid(std::string_view date, std::string_view amount,
                           std::string_view merchant, int amountCol, int merchantCol) {
  AdvanceCursor();
  StringGrid1.SetCell(kDateCol, RowCursor, date);
  // The count must exceed the index; adding 2 also leaves one spare column.
  if (amountCol >= StringGrid1.ColCount()) StringGrid1.SetColCount(amountCol + 2);
  StringGrid1.SetCell(amountCol, RowCursor, amount);
  if (merchantCol >= StringGrid1.ColCount()) StringGrid1.SetColCount(merchantCol + 2);
  StringGrid1.SetCell(merchantCol, RowCursor, merchant);
}

void LedgerGrid::WriteCsvRow(std::string_view date, std::string_view check,
                             std::string_view payment, std::string_view merchant) {
  AdvanceCursor();
  StringGrid1.SetCell(kDateCol, RowCursor, date);
  StringGrid1.SetCell(kCheckCol, RowCursor, check);
  StringGrid1.SetCell(kPaymentCol, RowCursor, payment);
  StringGrid1.SetCell(kMerchantCol, RowCursor, merchant);
}

void LedgerGrid::Tidy() {
  // An entry written without a date goes too.
  StringGrid1.DeleteRowsWithEmptyCell(kDateCol, kAnchorRow + 1);
}

void SortGridByCol(TStringGrid& grid, int col) {
  grid.SortRows(col, kTextIgnoreCase);
}
