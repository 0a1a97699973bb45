// The decoded texts of the rows the grid widget painted last, so that a paint
// does not decode every visible cell again. The cache is small and bounded:
// it only needs to hold a screenful of rows, and it is dropped whenever the
// grid's cells change.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class TStringGrid;

class DecodedRows {
 public:
  // The decoded text of one cell of the grid.
  const QString& Text(const TStringGrid& grid, int col, int row);
  // Forgets every decoded text; the grid's cells changed.
  void Clear() { rows_.clear(); }

 private:
  static constexpr int kMaxRows = 512;  // several screenfuls

  QHash<int, QStringList> rows_;  // row -> its cells' texts, column by column
  QString empty_;
};
