/*
 * Decodes a whole row when one of its cells is first asked for, then serves its other cells from
 * the cache.
 */
#include "app/qt/DecodedRows.h"

#include "app/qt/Cp932Text.h"
#include "ledger/StringGrid.h"

// The reference is good only until the next Text or Clear call, either of which may drop the row.
const QString& DecodedRows::Text(const TStringGrid& grid, int col, int row) {
  auto found = rows_.find(row);
  if (found == rows_.end()) {
    if (rows_.size() >= kMaxRows) rows_.clear();
    QStringList texts;
    texts.reserve(grid.ColCount());
    for (int c = 0; c < grid.ColCount(); ++c) texts.append(FromCp932(grid.Cell(c, row)));
    found = rows_.insert(row, texts);
  }
  if (col < 0 || col >= found->size()) return empty_;
  return (*found)[col];
}
