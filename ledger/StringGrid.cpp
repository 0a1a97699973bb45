#include "ledger/StringGrid.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

size_t Index(int value) {
  return static_cast<size_t>(value);
}

}  // namespace

uint64_t TStringGrid::KeyText::HashOf(std::string_view text) {
  return std::hash<std::string_view>{}(text);
}

TStringGrid::TStringGrid() {
  store_.Resize(kInitialRowCount);
}

void TStringGrid::SetRowCount(int rows) {
  rows = std::max(rows, 0);
  // Growing leaves the index alone: new rows lie past keyIndexedRows_ and are taken in at the next
  // lookup.
  if (rows < RowCount()) ForgetKeyIndex();
  store_.Resize(Index(rows));
  view_.Clamp(Shape());
}

void TStringGrid::SetColCount(int cols) {
  cols = std::max(cols, 0);
  if (cols < colCount_) {
    // Cutting the stored cells too keeps a later widening from showing their old text again.
    store_.KeepCells(Index(cols));
    ForgetKeyIndex();
  }
  colCount_ = cols;
  view_.Clamp(Shape());
}

std::string_view TStringGrid::Cell(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return {};
  return store_.Cell(Index(row), Index(col));
}

void TStringGrid::RowCells(int row, std::vector<std::string_view>& cells) const {
  cells.assign(Index(colCount_), std::string_view());
  if (row < 0 || row >= RowCount()) return;
  store_.RowCells(Index(row), cells);
}

void TStringGrid::CheckCell(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount())
    throw std::out_of_range("grid cell (" + std::to_string(col) + "," + std::to_string(row) +
                            ") is outside the grid");
}

void TStringGrid::PrefetchRow(int row) const {
  if (row >= 0 && row < RowCount()) store_.PrefetchRow(Index(row));
}

void TStringGrid::SetCell(int col, int row, std::string_view text) {
  CheckCell(col, row);
  bool keyChange = InKeyIndex(col, row);
  // The index cannot take a row out: a row whose text changes from one key
  // to another makes it start afresh.
  if (keyChange && !Cell(0, row).empty()) ForgetKeyIndex();
  store_.SetCell(Index(row), Index(col), text);
  if (keyChange && row < keyIndexedRows_ && !text.empty() &&
      !keys_.Insert(static_cast<uint32_t>(row), KeyText::HashOf(text)))
    ForgetKeyIndex();
}

bool TStringGrid::SetCellInPlace(int col, int row, std::string_view text) {
  CheckCell(col, row);
  if (InKeyIndex(col, row)) return false;
  return store_.SetCellInPlace(Index(row), Index(col), text);
}

void TStringGrid::DeleteRow(int row) {
  CheckCell(0, row);
  ForgetKeyIndex();
  store_.EraseRow(Index(row));
  view_.Clamp(Shape());
}

void TStringGrid::DeleteRowsWithEmptyCell(int col, int firstRow) {
  // The store holds no cell past ColCount, so a column outside the grid is
  // empty in every row, as Cell gives it.
  if (!store_.EraseRowsWithEmptyCell(Index(col), Index(std::max(firstRow, 0)))) return;
  ForgetKeyIndex();
  view_.Clamp(Shape());
}

void TStringGrid::SortRows(int col, const TextOrder& order) {
  // Forgotten first: the sort needs the memory and moves every row.
  ForgetKeyIndex();
  store_.SortRows(Index(FixedRows()), Index(col), order);
}

bool TStringGrid::InKeyIndex(int col, int row) const {
  return col == 0 && row >= FixedRows() && row < keyIndexedRows_;
}

void TStringGrid::ForgetKeyIndex() const {
  keys_.Clear();
  keyIndexedRows_ = 0;
}

void TStringGrid::ExtendKeyIndex() const {
  int from = std::max(keyIndexedRows_, FixedRows());
  size_t keys = keys_.Size() + Index(std::max(RowCount() - from, 0));
  if (!keys_.Fits(keys, Index(RowCount()))) {
    // The index grows by being built afresh from every row.
    keys_.Reset(keys, Index(RowCount()));
    from = FixedRows();
  }
  for (int r = from; r < RowCount(); ++r) {
    std::string_view text = Cell(0, r);
    if (!text.empty()) keys_.Insert(static_cast<uint32_t>(r), KeyText::HashOf(text));
  }
  keyIndexedRows_ = std::max(keyIndexedRows_, RowCount());
}

bool TStringGrid::KeyColumnHolds(const KeyText& key) const {
  if (key.Text.empty()) {
    for (int r = FixedRows(); r < RowCount(); ++r)
      if (Cell(0, r).empty()) return true;
    return false;
  }
  ExtendKeyIndex();
  return keys_.Contains(key.Text, key.Hash, [this](uint32_t row) { return store_.Cell(row, 0); });
}
