// The ledger grid: RowCount x ColCount cells of byte text, a fixed header row
// and a fixed first column, and the view state a front end paints from. The
// grid is the ledger itself; there is no other copy of the entries.
//
// Cells of a row are kept packed (each cell a length and its bytes), and the
// packed rows lie side by side in large blocks of memory: a row costs its
// bytes and a small reference, and reordering or deleting rows moves only
// the references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/GridView.h"

class TStringGrid {
 public:
  static constexpr int kInitialColCount = 5;
  static constexpr int kInitialRowCount = 5;

  TStringGrid();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int ColCount() const { return colCount_; }
  int FixedRows() const { return 1; }
  int FixedCols() const { return 1; }
  GridShape Shape() const { return {ColCount(), RowCount(), FixedCols(), FixedRows()}; }

  // Growing adds empty cells; shrinking drops the cells beyond the new count.
  void SetRowCount(int rows);
  void SetColCount(int cols);

  // The text of a cell; a cell never written, or outside the grid, is empty.
  // The view is valid until the grid is next changed.
  std::string_view Cell(int col, int row) const;
  // The texts of all ColCount cells of a row, as Cell gives them, read in one pass.
  void RowCells(int row, std::vector<std::string_view>& cells) const;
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

  GridView& View() { return view_; }
  const GridView& View() const { return view_; }

 private:
  void CheckCell(int col, int row) const;
  void ForgetKeyIndex() const;
  void ExtendKeyIndex() const;
  void InsertKey(uint32_t row) const;
  void PlaceKey(uint32_t row, uint32_t hash) const;
  void RehashKeys(size_t slots) const;

  // Where a row's packed cells lie: Capacity bytes from Offset in block
  // Block, of which the first Size are used. A row never written has none.
  struct RowRef {
    uint32_t Block = 0;
    uint32_t Offset = 0;
    uint32_t Size = 0;
    uint32_t Capacity = 0;
  };

  std::string_view Packed(int row) const;
  // Makes room for size bytes where the row lies, if it can: within its
  // capacity, or by growing it at the end of the store.
  bool GrowInPlace(RowRef& ref, size_t size);
  // Puts packed as the row's cells: in place when it fits, else at the end of the store.
  void StoreRow(RowRef& ref, std::string_view packed);
  // Copies packed to the end of the store, with room to grow.
  RowRef AppendToStore(std::string_view packed);
  // Marks a row's bytes as free.
  void ReleaseRow(RowRef& ref);
  // Rebuilds the store without its free bytes once they are most of it.
  void CompactStoreIfSparse();

  std::vector<RowRef> rows_;
  std::vector<std::string> blocks_;  // the packed rows, each block filled up to its size
  size_t storeBytes_ = 0;            // bytes in the blocks
  size_t freeBytes_ = 0;             // bytes in the blocks that no row holds
  std::string scratch_;              // a row being rebuilt by SetCell
  int colCount_ = kInitialColCount;
  GridView view_;

  // Open-addressing set of row numbers + 1 (0 marks a free slot), keyed by the
  // hash of the row's column-0 text; covers the non-fixed rows below
  // keyIndexedRows_ whose text is not empty. Each slot keeps the low bits of
  // the hash, so that neither a probe past another text nor a rehash reads
  // the rows.
  struct KeySlot {
    uint32_t RowPlusOne = 0;
    uint32_t Hash = 0;
  };
  mutable std::vector<KeySlot> keySlots_;
  mutable size_t keyCount_ = 0;
  mutable int keyIndexedRows_ = 0;
};
