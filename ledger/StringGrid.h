// The ledger grid: RowCount x ColCount cells of byte text, a fixed header row
// and a fixed first column, and the view state a front end paints from. The
// grid is the ledger itself; there is no other copy of the entries.
//
// Cells of a row are kept packed in one string (each cell a length and its
// bytes), so that a row costs one allocation and moving rows is cheap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GridView.h"

class TStringGrid {
 public:
  static constexpr int kInitialColCount = 5;
  static constexpr int kInitialRowCount = 5;

  TStringGrid();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int ColCount() const { return colCount_; }
  int FixedRows() const { return 1; }
  int FixedCols() const { return 1; }
  TGridShape Shape() const { return {ColCount(), RowCount(), FixedCols(), FixedRows()}; }

  // Growing adds empty cells; shrinking drops the cells beyond the new count.
  void SetRowCount(int rows);
  void SetColCount(int cols);

  // The text of a cell; a cell never written, or outside the grid, is empty.
  // The view is valid until the grid is next changed.
  std::string_view Cell(int col, int row) const;
  // Writes a cell inside the grid; throws std::out_of_range outside it.
  void SetCell(int col, int row, std::string_view text);

  // Removes one row; the rows below move up by one place.
  void DeleteRow(int row);
  // Removes, in one pass, every row from firstRow on whose cell in col is
  // empty; the same as deleting them one by one from the bottom up.
  void DeleteRowsWithEmptyCell(int col, int firstRow);

  // Reorders the non-fixed rows, whole, so that their texts in col ascend by
  // compare (negative, zero, positive as with strcmp). Rows whose texts
  // compare equal keep their order.
  void SortRows(int col, int (*compare)(std::string_view, std::string_view));

  // True when some non-fixed row holds exactly this text in column 0. An
  // index makes this constant time; it follows every change of the grid.
  bool KeyColumnHolds(std::string_view text) const;

  TGridView& View() { return view_; }
  const TGridView& View() const { return view_; }

 private:
  void CheckCell(int col, int row) const;
  void ForgetKeyIndex() const;
  void ExtendKeyIndex() const;
  void InsertKey(uint32_t row) const;
  void RehashKeys(size_t slots) const;

  std::vector<std::string> rows_;
  int colCount_ = kInitialColCount;
  TGridView view_;

  // Open-addressing set of row numbers + 1 (0 marks a free slot), keyed by the
  // hash of the row's column-0 text; covers the non-fixed rows below
  // keyIndexedRows_ whose text is not empty.
  mutable std::vector<uint32_t> keySlots_;
  mutable size_t keyCount_ = 0;
  mutable int keyIndexedRows_ = 0;
};
