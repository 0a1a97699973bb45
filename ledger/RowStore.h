// The cells of the grid's rows, packed. Each row's cells lie side by side, a
// length and the bytes of each, and the packed rows lie side by side in large
// blocks of memory: a row costs its bytes and a small reference, and
// reordering or deleting rows moves only the references. A cell never
// written, or past the last one a row stores, reads as the empty text.
//
// The store keeps a little room after every row, so that a cell that grows a
// little later (the balance written into an entry) is written in place, and
// the row last stored grows where it lies (the readers fill a row cell by
// cell). A row that outgrows its room moves to the end of the store; once the
// bytes no row holds are more than a block and more than half the store, it
// is rebuilt without them, so the free room never outgrows a block or the
// bytes the rows hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LocaleCompare.h"

class RowStore {
 public:
  // The blocks the store grows by; a longer row gets a block of its own.
  static constexpr size_t kBlockBytes = size_t{1} << 20;
  // The most room a row keeps after its bytes when it shrinks in place; a
  // row that shrinks by more gives the rest up.
  static constexpr size_t kMaxRoom = 4095;

  size_t RowCount() const { return rows_.size(); }
  // Growing adds rows without cells; shrinking drops the rows beyond the count.
  void Resize(size_t rows);

  // The text of a cell; valid until the store is next changed.
  std::string_view Cell(size_t row, size_t col) const;
  // The texts of the first cells.size() cells of a row, read in one pass.
  void RowCells(size_t row, std::vector<std::string_view>& cells) const;
  void SetCell(size_t row, size_t col, std::string_view text);
  // Sets the cell as SetCell does where that changes the row's own bytes
  // and reference alone: the row keeps its place and the store its size.
  // False, with the cell unchanged, where it would not. Such calls for
  // different rows may run side by side, and beside reads of the store.
  bool SetCellInPlace(size_t row, size_t col, std::string_view text);
  // Asks for a row's cells to be fetched from memory, to be read and written soon.
  void PrefetchRow(size_t row) const;
  // Every row keeps its first cols cells; the others read as empty from now on.
  void KeepCells(size_t cols);

  // Removes one row; the rows below move up by one place.
  void EraseRow(size_t row);
  // Removes, in one pass, every row from first on whose cell in col is
  // empty; false when there was none.
  bool EraseRowsWithEmptyCell(size_t col, size_t first);
  // Reorders the rows from first on, whole, so that their texts in col
  // ascend by the order. Rows whose texts compare equal keep their order.
  void SortRows(size_t first, size_t col, const TextOrder& order);

  // The bytes the blocks take, rows and free room alike.
  size_t MemoryUsage() const { return storeBytes_; }

 private:
  // Where a row's packed cells lie: from Offset in block Block, Size bytes
  // used and Room more that the row may grow into, in twelve bytes. A row
  // never written has none. Every row starts in the first kBlockBytes of its
  // block; the room it keeps is at most kMaxRoom, and bytes past that count
  // as free.
  static constexpr int kOffsetBits = 20;
  static_assert(kBlockBytes == size_t{1} << kOffsetBits);
  static_assert(kMaxRoom == (size_t{1} << (32 - kOffsetBits)) - 1);
  struct RowRef {
    uint32_t Block = 0;
    uint32_t Place = 0;  // the offset in its low kOffsetBits, the room above
    uint32_t Size = 0;
    size_t Offset() const { return Place & (kBlockBytes - 1); }
    size_t Room() const { return Place >> kOffsetBits; }
    size_t Capacity() const { return Size + Room(); }
  };

  std::string_view Packed(const RowRef& ref) const;
  std::string_view CellOf(const RowRef& ref, size_t col) const;
  // Makes the row size bytes long where it lies, if it can: within its
  // capacity (FitsInPlace), or also by growing it at the end of the store
  // (GrowInPlace). The bytes are the caller's to write.
  bool FitsInPlace(RowRef& ref, size_t size);
  bool GrowInPlace(RowRef& ref, size_t size);
  // SetCell, or where the row may not move, SetCellInPlace.
  bool WriteCell(size_t row, size_t col, std::string_view text, bool mayMove);
  // Puts packed as the row's cells: in place when it fits, else at the end of the store.
  void StoreRow(RowRef& ref, std::string_view packed);
  // Copies packed to the end of the store, with room to grow.
  RowRef AppendToStore(std::string_view packed);
  // Marks a row's bytes as free.
  void ReleaseRow(RowRef& ref);
  // Makes the row's size and capacity these, counting what the room cannot keep as free.
  void Place(RowRef& ref, size_t size, size_t capacity);
  // Rebuilds the store without its free bytes once they are most of it.
  void CompactIfSparse();

  std::vector<RowRef> rows_;
  std::vector<std::string> blocks_;  // the packed rows, each block filled up to its size
  size_t storeBytes_ = 0;            // bytes in the blocks
  size_t freeBytes_ = 0;             // bytes in the blocks that no row holds
  std::string scratch_;              // a row being rebuilt by SetCell
};
