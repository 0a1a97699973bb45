#include "ledger/StringGrid.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

// The store grows by blocks of this size; a longer row gets a block of its own.
constexpr size_t kBlockBytes = size_t{1} << 20;
// Room left after a row whenever it is stored, so that a cell that grows a
// little later is written in place: the longest balance, -2,147,483,648,
// takes 14 bytes more than the empty cell before it.
constexpr size_t kRowSlack = 14;

// A packed row: for each cell, its length as a base-128 varint, then its bytes.
// Cells beyond the last stored one are empty.

size_t ReadLength(std::string_view packed, size_t& pos) {
  size_t length = 0;
  for (int shift = 0;; shift += 7) {
    auto byte = static_cast<unsigned char>(packed[pos++]);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return length;
  }
}

void AppendLength(std::string& packed, size_t length) {
  while (length >= 0x80) {
    packed.push_back(static_cast<char>((length & 0x7F) | 0x80));
    length >>= 7;
  }
  packed.push_back(static_cast<char>(length));
}

// Finds cell col: its bytes [begin, begin + length) and the offset of its
// length prefix. False when the row stores fewer cells.
bool LocateCell(std::string_view packed, int col, size_t& prefix, size_t& begin, size_t& length) {
  size_t pos = 0;
  for (int c = 0; pos < packed.size(); ++c) {
    prefix = pos;
    length = ReadLength(packed, pos);
    if (c == col) {
      begin = pos;
      return true;
    }
    pos += length;
  }
  prefix = pos;
  return false;
}

size_t LengthBytes(size_t length) {
  size_t bytes = 1;
  for (; length >= 0x80; length >>= 7) ++bytes;
  return bytes;
}

char* WriteLength(char* out, size_t length) {
  for (; length >= 0x80; length >>= 7) *out++ = static_cast<char>((length & 0x7F) | 0x80);
  *out++ = static_cast<char>(length);
  return out;
}

int CountCells(std::string_view packed) {
  int cells = 0;
  for (size_t pos = 0; pos < packed.size(); ++cells) pos += ReadLength(packed, pos);
  return cells;
}

// The bytes of the first cols cells.
size_t TruncatedSize(std::string_view packed, int cols) {
  size_t prefix = 0, begin = 0, length = 0;
  return LocateCell(packed, cols, prefix, begin, length) ? prefix : packed.size();
}

size_t HashText(std::string_view text) {
  return std::hash<std::string_view>{}(text);
}

// Stable-sorts a run of rows by copies of their keys laid side by side, so
// that the comparisons read a small text in order rather than rows spread
// over the store.
template <typename Ref, typename Key>
void SortByKeyCopies(typename std::vector<Ref>::iterator begin,
                     typename std::vector<Ref>::iterator end, Key key,
                     int (*compare)(std::string_view, std::string_view)) {
  struct Keyed {
    uint32_t Index;   // the row's place in the run
    uint32_t Length;  // of its key
    size_t Offset;    // of its key in the copies
  };
  size_t count = static_cast<size_t>(end - begin);
  if (count < 2) return;
  size_t bytes = 0;
  for (auto it = begin; it != end; ++it) bytes += key(*it).size();
  std::string copies;
  copies.reserve(bytes);
  std::vector<Keyed> keyed(count);
  for (size_t i = 0; i < count; ++i) {
    std::string_view text = key(begin[static_cast<std::ptrdiff_t>(i)]);
    keyed[i] = {static_cast<uint32_t>(i), static_cast<uint32_t>(text.size()), copies.size()};
    copies.append(text);
  }
  const char* base = copies.data();
  std::stable_sort(keyed.begin(), keyed.end(), [base, compare](const Keyed& a, const Keyed& b) {
    return compare(std::string_view(base + a.Offset, a.Length),
                   std::string_view(base + b.Offset, b.Length)) < 0;
  });
  std::string().swap(copies);
  std::vector<Ref> sorted(count);
  for (size_t i = 0; i < count; ++i) sorted[i] = begin[static_cast<std::ptrdiff_t>(keyed[i].Index)];
  std::copy(sorted.begin(), sorted.end(), begin);
}

}  // namespace

TStringGrid::TStringGrid() : rows_(kInitialRowCount) {}

std::string_view TStringGrid::Packed(int row) const {
  const RowRef& ref = rows_[static_cast<size_t>(row)];
  if (ref.Size == 0) return {};
  return std::string_view(blocks_[ref.Block].data() + ref.Offset, ref.Size);
}

TStringGrid::RowRef TStringGrid::AppendToStore(std::string_view packed) {
  if (packed.size() > std::numeric_limits<uint32_t>::max() - kRowSlack)
    throw std::length_error("a grid row is too long");
  size_t capacity = packed.size() + kRowSlack;
  if (blocks_.empty() || blocks_.back().size() + capacity > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlockBytes, capacity));
  }
  std::string& block = blocks_.back();
  RowRef ref{static_cast<uint32_t>(blocks_.size() - 1), static_cast<uint32_t>(block.size()),
             static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(capacity)};
  block.resize(block.size() + capacity);
  std::memcpy(block.data() + ref.Offset, packed.data(), packed.size());
  storeBytes_ += capacity;
  return ref;
}

bool TStringGrid::GrowInPlace(RowRef& ref, size_t size) {
  if (ref.Capacity == 0) return false;
  if (size <= ref.Capacity) return true;
  // The row last stored grows where it is: the readers fill a row cell by cell.
  if (ref.Block + 1 != blocks_.size()) return false;
  std::string& block = blocks_.back();
  size_t capacity = size + kRowSlack;
  if (ref.Offset + ref.Capacity != block.size() || ref.Offset + capacity > block.capacity() ||
      capacity > std::numeric_limits<uint32_t>::max())
    return false;
  block.resize(ref.Offset + capacity);
  storeBytes_ += capacity - ref.Capacity;
  ref.Capacity = static_cast<uint32_t>(capacity);
  return true;
}

void TStringGrid::StoreRow(RowRef& ref, std::string_view packed) {
  if (GrowInPlace(ref, packed.size())) {
    std::memcpy(blocks_[ref.Block].data() + ref.Offset, packed.data(), packed.size());
    ref.Size = static_cast<uint32_t>(packed.size());
    return;
  }
  RowRef moved = AppendToStore(packed);
  ReleaseRow(ref);
  ref = moved;
  CompactStoreIfSparse();
}

void TStringGrid::ReleaseRow(RowRef& ref) {
  freeBytes_ += ref.Capacity;
  ref = RowRef{};
}

void TStringGrid::CompactStoreIfSparse() {
  if (freeBytes_ <= kBlockBytes || freeBytes_ * 2 <= storeBytes_) return;
  std::vector<std::string> old;
  old.swap(blocks_);
  storeBytes_ = 0;
  freeBytes_ = 0;
  for (RowRef& ref : rows_) {
    if (ref.Capacity == 0) continue;
    ref = AppendToStore(std::string_view(old[ref.Block].data() + ref.Offset, ref.Size));
  }
}

void TStringGrid::SetRowCount(int rows) {
  rows = std::max(rows, 0);
  if (rows < RowCount()) {
    ForgetKeyIndex();
    for (size_t r = static_cast<size_t>(rows); r < rows_.size(); ++r) ReleaseRow(rows_[r]);
  }
  rows_.resize(static_cast<size_t>(rows));
  CompactStoreIfSparse();
  view_.Clamp(Shape());
}

void TStringGrid::SetColCount(int cols) {
  cols = std::max(cols, 0);
  if (cols < colCount_) {
    for (int row = 0; row < RowCount(); ++row)
      rows_[static_cast<size_t>(row)].Size =
          static_cast<uint32_t>(TruncatedSize(Packed(row), cols));
    ForgetKeyIndex();
  }
  colCount_ = cols;
  view_.Clamp(Shape());
}

std::string_view TStringGrid::Cell(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return {};
  std::string_view packed = Packed(row);
  size_t prefix = 0, begin = 0, length = 0;
  if (!LocateCell(packed, col, prefix, begin, length)) return {};
  return packed.substr(begin, length);
}

void TStringGrid::RowCells(int row, std::vector<std::string_view>& cells) const {
  cells.assign(static_cast<size_t>(colCount_), std::string_view());
  if (row < 0 || row >= RowCount()) return;
  std::string_view packed = Packed(row);
  size_t pos = 0;
  for (size_t c = 0; c < cells.size() && pos < packed.size(); ++c) {
    size_t length = ReadLength(packed, pos);
    cells[c] = packed.substr(pos, length);
    pos += length;
  }
}

void TStringGrid::CheckCell(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount())
    throw std::out_of_range("grid cell (" + std::to_string(col) + "," + std::to_string(row) +
                            ") is outside the grid");
}

void TStringGrid::SetCell(int col, int row, std::string_view text) {
  CheckCell(col, row);
  RowRef& ref = rows_[static_cast<size_t>(row)];
  bool keyChange = col == 0 && row >= FixedRows() && row < keyIndexedRows_;
  if (keyChange && !Cell(0, row).empty()) ForgetKeyIndex();

  std::string_view packed = Packed(row);
  size_t prefix = 0, begin = 0, length = 0;
  if (LocateCell(packed, col, prefix, begin, length)) {
    if (length == text.size()) {
      if (length > 0)
        std::memcpy(blocks_[ref.Block].data() + ref.Offset + begin, text.data(), length);
    } else {
      scratch_.assign(packed.substr(0, prefix));
      AppendLength(scratch_, text.size());
      scratch_.append(text);
      scratch_.append(packed.substr(begin + length));
      StoreRow(ref, scratch_);
    }
  } else if (!text.empty()) {
    int stored = CountCells(packed);
    size_t added = static_cast<size_t>(col - stored) + LengthBytes(text.size()) + text.size();
    if (GrowInPlace(ref, ref.Size + added)) {
      // The readers fill a row cell by cell: the new cell goes after the others.
      char* out = blocks_[ref.Block].data() + ref.Offset + ref.Size;
      out = std::fill_n(out, col - stored, '\0');
      out = WriteLength(out, text.size());
      std::memcpy(out, text.data(), text.size());
      ref.Size = static_cast<uint32_t>(ref.Size + added);
    } else {
      scratch_.assign(packed);
      for (int c = stored; c < col; ++c) scratch_.push_back('\0');
      AppendLength(scratch_, text.size());
      scratch_.append(text);
      StoreRow(ref, scratch_);
    }
  }

  if (keyChange && row < keyIndexedRows_ && !text.empty()) InsertKey(static_cast<uint32_t>(row));
}

void TStringGrid::DeleteRow(int row) {
  CheckCell(0, row);
  ForgetKeyIndex();
  ReleaseRow(rows_[static_cast<size_t>(row)]);
  rows_.erase(rows_.begin() + row);
  CompactStoreIfSparse();
  view_.Clamp(Shape());
}

void TStringGrid::DeleteRowsWithEmptyCell(int col, int firstRow) {
  firstRow = std::max(firstRow, 0);
  if (firstRow >= RowCount()) return;
  size_t kept = static_cast<size_t>(firstRow);
  for (size_t r = kept; r < rows_.size(); ++r) {
    if (Cell(col, static_cast<int>(r)).empty()) {
      ReleaseRow(rows_[r]);
      continue;
    }
    rows_[kept++] = rows_[r];
  }
  if (kept == rows_.size()) return;
  ForgetKeyIndex();
  rows_.resize(kept);
  CompactStoreIfSparse();
  view_.Clamp(Shape());
}

void TStringGrid::SortRows(int col, int (*compare)(std::string_view, std::string_view)) {
  size_t first = static_cast<size_t>(FixedRows());
  if (rows_.size() <= first + 1) return;
  // The references are sorted in place, each key read from the store, which
  // the sort does not change: no copy of the keys or the rows is made.
  auto key = [this, col](const RowRef& ref) {
    std::string_view packed =
        ref.Size == 0 ? std::string_view()
                      : std::string_view(blocks_[ref.Block].data() + ref.Offset, ref.Size);
    size_t prefix = 0, begin = 0, length = 0;
    if (!LocateCell(packed, col, prefix, begin, length)) return std::string_view();
    return packed.substr(begin, length);
  };
  auto less = [&](const RowRef& a, const RowRef& b) { return compare(key(a), key(b)) < 0; };
  // The rows come as the ledger file's entries, already in order, followed by
  // the mails' entries: the run in order at the front is merged with the
  // rest once that is sorted, which gives the same order as one stable sort.
  auto begin = rows_.begin() + static_cast<std::ptrdiff_t>(first);
  auto sortedEnd = std::is_sorted_until(begin, rows_.end(), less);
  SortByKeyCopies<RowRef>(sortedEnd, rows_.end(), key, compare);
  std::inplace_merge(begin, sortedEnd, rows_.end(), less);
  ForgetKeyIndex();
}

void TStringGrid::ForgetKeyIndex() const {
  std::vector<KeySlot>().swap(keySlots_);
  keyCount_ = 0;
  keyIndexedRows_ = 0;
}

void TStringGrid::RehashKeys(size_t slots) const {
  std::vector<KeySlot> old(slots);
  old.swap(keySlots_);
  keyCount_ = 0;
  for (const KeySlot& entry : old)
    if (entry.RowPlusOne != 0) PlaceKey(entry.RowPlusOne - 1, entry.Hash);
}

void TStringGrid::InsertKey(uint32_t row) const {
  PlaceKey(row, static_cast<uint32_t>(HashText(Cell(0, static_cast<int>(row)))));
}

void TStringGrid::PlaceKey(uint32_t row, uint32_t hash) const {
  if ((keyCount_ + 1) * 2 > keySlots_.size())
    RehashKeys(std::max<size_t>(64, keySlots_.size() * 2));
  size_t mask = keySlots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (keySlots_[slot].RowPlusOne == 0) {
      keySlots_[slot] = {row + 1, hash};
      ++keyCount_;
      return;
    }
  }
}

void TStringGrid::ExtendKeyIndex() const {
  int from = std::max(keyIndexedRows_, FixedRows());
  // Room for every row to come at once, rather than doubling on the way:
  // a rehash moves every key to a new place.
  size_t needed = keyCount_ + static_cast<size_t>(std::max(RowCount() - from, 0)) + 1;
  if (needed * 2 > keySlots_.size()) RehashKeys(std::max<size_t>(64, std::bit_ceil(needed * 2)));
  for (int r = from; r < RowCount(); ++r)
    if (!Cell(0, r).empty()) InsertKey(static_cast<uint32_t>(r));
  keyIndexedRows_ = std::max(keyIndexedRows_, RowCount());
}

bool TStringGrid::KeyColumnHolds(std::string_view text) const {
  if (text.empty()) {
    for (int r = FixedRows(); r < RowCount(); ++r)
      if (Cell(0, r).empty()) return true;
    return false;
  }
  ExtendKeyIndex();
  if (keySlots_.empty()) return false;
  size_t mask = keySlots_.size() - 1;
  auto hash = static_cast<uint32_t>(HashText(text));
  for (size_t slot = hash & mask; keySlots_[slot].RowPlusOne != 0; slot = (slot + 1) & mask) {
    const KeySlot& entry = keySlots_[slot];
    if (entry.Hash == hash && Cell(0, static_cast<int>(entry.RowPlusOne - 1)) == text) return true;
  }
  return false;
}
