#include "StringGrid.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>

namespace {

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

int CountCells(std::string_view packed) {
  int cells = 0;
  for (size_t pos = 0; pos < packed.size(); ++cells) pos += ReadLength(packed, pos);
  return cells;
}

void TruncateCells(std::string& packed, int cols) {
  size_t prefix = 0, begin = 0, length = 0;
  if (LocateCell(packed, cols, prefix, begin, length)) packed.resize(prefix);
}

size_t HashText(std::string_view text) {
  return std::hash<std::string_view>{}(text);
}

}  // namespace

TStringGrid::TStringGrid() : rows_(kInitialRowCount) {}

void TStringGrid::SetRowCount(int rows) {
  rows = std::max(rows, 0);
  if (rows < RowCount()) ForgetKeyIndex();
  rows_.resize(static_cast<size_t>(rows));
  view_.Clamp(Shape());
}

void TStringGrid::SetColCount(int cols) {
  cols = std::max(cols, 0);
  if (cols < colCount_) {
    for (std::string& row : rows_) TruncateCells(row, cols);
    ForgetKeyIndex();
  }
  colCount_ = cols;
  view_.Clamp(Shape());
}

std::string_view TStringGrid::Cell(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return {};
  std::string_view packed = rows_[static_cast<size_t>(row)];
  size_t prefix = 0, begin = 0, length = 0;
  if (!LocateCell(packed, col, prefix, begin, length)) return {};
  return packed.substr(begin, length);
}

void TStringGrid::CheckCell(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount())
    throw std::out_of_range("grid cell (" + std::to_string(col) + "," + std::to_string(row) +
                            ") is outside the grid");
}

void TStringGrid::SetCell(int col, int row, std::string_view text) {
  CheckCell(col, row);
  std::string& packed = rows_[static_cast<size_t>(row)];
  bool keyChange = col == 0 && row >= FixedRows() && row < keyIndexedRows_;
  if (keyChange && !Cell(0, row).empty()) ForgetKeyIndex();

  size_t prefix = 0, begin = 0, length = 0;
  if (LocateCell(packed, col, prefix, begin, length)) {
    std::string cell;
    AppendLength(cell, text.size());
    cell.append(text);
    packed.replace(prefix, begin + length - prefix, cell);
  } else if (!text.empty()) {
    for (int c = CountCells(packed); c < col; ++c) packed.push_back('\0');
    AppendLength(packed, text.size());
    packed.append(text);
  }

  if (keyChange && row < keyIndexedRows_ && !text.empty()) InsertKey(static_cast<uint32_t>(row));
}

void TStringGrid::DeleteRow(int row) {
  CheckCell(0, row);
  ForgetKeyIndex();
  rows_.erase(rows_.begin() + row);
  view_.Clamp(Shape());
}

void TStringGrid::DeleteRowsWithEmptyCell(int col, int firstRow) {
  firstRow = std::max(firstRow, 0);
  if (firstRow >= RowCount()) return;
  size_t kept = static_cast<size_t>(firstRow);
  for (size_t r = kept; r < rows_.size(); ++r) {
    if (Cell(col, static_cast<int>(r)).empty()) continue;
    if (r != kept) rows_[kept] = std::move(rows_[r]);
    ++kept;
  }
  if (kept == rows_.size()) return;
  ForgetKeyIndex();
  rows_.resize(kept);
  view_.Clamp(Shape());
}

void TStringGrid::SortRows(int col, int (*compare)(std::string_view, std::string_view)) {
  size_t first = static_cast<size_t>(FixedRows());
  if (rows_.size() <= first + 1) return;
  std::vector<std::string_view> keys(rows_.size() - first);
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = Cell(col, static_cast<int>(first + i));
  std::vector<uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return compare(keys[a], keys[b]) < 0; });
  std::vector<std::string> sorted;
  sorted.reserve(order.size());
  for (uint32_t i : order) sorted.push_back(std::move(rows_[first + i]));
  std::move(sorted.begin(), sorted.end(), rows_.begin() + static_cast<std::ptrdiff_t>(first));
  ForgetKeyIndex();
}

void TStringGrid::ForgetKeyIndex() const {
  keySlots_.clear();
  keyCount_ = 0;
  keyIndexedRows_ = 0;
}

void TStringGrid::RehashKeys(size_t slots) const {
  std::vector<uint32_t> old(slots, 0);
  old.swap(keySlots_);
  keyCount_ = 0;
  for (uint32_t entry : old)
    if (entry != 0) InsertKey(entry - 1);
}

void TStringGrid::InsertKey(uint32_t row) const {
  if ((keyCount_ + 1) * 2 > keySlots_.size())
    RehashKeys(std::max<size_t>(64, keySlots_.size() * 2));
  size_t mask = keySlots_.size() - 1;
  for (size_t slot = HashText(Cell(0, static_cast<int>(row))) & mask;; slot = (slot + 1) & mask) {
    if (keySlots_[slot] == 0) {
      keySlots_[slot] = row + 1;
      ++keyCount_;
      return;
    }
  }
}

void TStringGrid::ExtendKeyIndex() const {
  for (int r = std::max(keyIndexedRows_, FixedRows()); r < RowCount(); ++r)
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
  for (size_t slot = HashText(text) & mask; keySlots_[slot] != 0; slot = (slot + 1) & mask)
    if (Cell(0, static_cast<int>(keySlots_[slot] - 1)) == text) return true;
  return false;
}
