// The ledger grid: RowCount x ColCount cells of byte text, a fixed header row
// and a fixed first column, and the view state a front end paints from. The
// grid is the ledger itself; there is no other copy of the entries.
//
// The cells live in a row store (RowStore.h); the duplicate test's index
// (KeyIndex.h) follows every change of column 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ledger/GridView.h"
#include "ledger/KeyIndex.h"
#include "ledger/RowStore.h"

class TStringGrid {
 public:
  static constexpr int kInitialColCount = 5;
  static constexpr int kInitialRowCount = 5;

  TStringGrid();

  int RowCount() const { return static_cast<int>(store_.RowCount()); }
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
  // Writes a cell as SetCell does where that changes its own row alone, so
  // that such calls for different rows may run side by side, and beside
  // reads of the grid; false, with the cell unchanged, where the row would
  // move in the store or the key column's index change.
  bool SetCellInPlace(int col, int row, std::string_view text);
  // Asks for a row's cells to be fetched from memory, to be read and written
  // soon; no more than a hint, which a row outside the grid ignores.
  void PrefetchRow(int row) const;

  // Removes one row; the rows below move up by one place.
  void DeleteRow(int row);
  // Removes, in one pass, every row from firstRow on whose cell in col is
  // empty; the same as deleting them one by one from the bottom up.
  void DeleteRowsWithEmptyCell(int col, int firstRow);

  // Reorders the non-fixed rows, whole, so that their texts in col ascend by
  // the order. Rows whose texts compare equal keep their order.
  void SortRows(int col, const TextOrder& order);

  // A text of column 0 with the hash its index files it under, which the
  // thread that made the text can work out.
  struct KeyText {
    explicit KeyText(std::string_view text) : KeyText(text, HashOf(text)) {}
    KeyText(std::string_view text, uint64_t hash) : Text(text), Hash(hash) {}  // hash: HashOf(text)
    static uint64_t HashOf(std::string_view text);
    std::string_view Text;
    uint64_t Hash;
  };

  // True when some non-fixed row holds exactly this text in column 0. An
  // index makes this constant time; it follows every change of the grid.
  bool KeyColumnHolds(std::string_view text) const { return KeyColumnHolds(KeyText(text)); }
  bool KeyColumnHolds(const KeyText& key) const;
  // Asks for the index's place of a key text with this hash to be fetched
  // from memory, to be asked for soon; no more than a hint.
  void PrefetchKey(uint64_t hash) const { keys_.Prefetch(hash); }
  // Builds that index now over the rows as they stand, as the first
  // KeyColumnHolds would: the thread that fills the grid can do the work
  // before the one that asks takes the grid over.
  void IndexKeyColumn() const { ExtendKeyIndex(); }

  GridView& View() { return view_; }
  const GridView& View() const { return view_; }

 private:
  void CheckCell(int col, int row) const;
  // True when the key index covers the cell, so that writing it changes the index.
  bool InKeyIndex(int col, int row) const;
  void ForgetKeyIndex() const;
  // Takes the rows not yet indexed into the index.
  void ExtendKeyIndex() const;

  RowStore store_;
  int colCount_ = kInitialColCount;
  GridView view_;

  // Covers the non-fixed rows below keyIndexedRows_ whose text in column 0
  // is not empty; it is built when first asked (or by IndexKeyColumn) and
  // forgotten by any change that moves rows.
  mutable KeyIndex keys_;
  mutable int keyIndexedRows_ = 0;
};
