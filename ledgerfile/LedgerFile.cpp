#include "LedgerFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CsvLine.h"
#include "Ledger.h"
#include "Settings.h"
#include "StringGrid.h"
#include "TextFile.h"

namespace {

// A line whose first field is shorter holds no entry: the header line, and
// an anchor line with a plain date.
constexpr size_t kMinDateBytes = 16;

std::string LedgerFilePath(const TSettings& settings, std::string_view name) {
  std::string path = settings.CsvDir;
  path.push_back('\\');
  path.append(name);
  return path;
}

// Every entry has a payment (the mail reader takes none without one), and
// the anchor line has neither payment nor merchant: such a line is the anchor
// line, whatever its date, and is never taken as an entry.
bool IsAnchorLine(const TCsvFields& fields) {
  return fields[kPaymentCol].empty() && fields[kMerchantCol].empty();
}

// The size of the file in the plain form, and a little more for the few
// lines in the escaped form: the file's text is made in one piece, and a
// text that outgrows its room would take twice the room at once.
size_t FileBytesToReserve(const TStringGrid& grid) {
  size_t bytes = 0;
  std::vector<std::string_view> cells;
  for (int row = 0; row < grid.RowCount(); ++row) {
    grid.RowCells(row, cells);
    for (std::string_view cell : cells)
      bytes += cell.size() + 1 + (std::find(cell.begin(), cell.end(), ',') == cell.end() ? 0 : 2);
    bytes += 2;
  }
  return bytes + bytes / 64 + 4096;
}

}  // namespace

bool LedgerFileExists(const TSettings& settings, std::string_view name) {
  return PlainFileExists(LedgerFilePath(settings, name));
}

void ReadCsv(TLedger& ledger, const TSettings& settings, std::string_view name) {
  std::string bytes = ReadFileBytes(LedgerFilePath(settings, name));
  TStringGrid& grid = ledger.StringGrid1;
  bool anchorMarkTaken = false;
  TextLines lines(bytes);
  std::string_view line;
  while (lines.Next(line)) {
    TCsvFields fields = SplitCsvLine(line);
    if (IsAnchorLine(fields)) {
      // The anchor row's check mark is saved on its line; it returns to the
      // anchor row while the anchor date is the same.
      if (!anchorMarkTaken && kAnchorRow < grid.RowCount() &&
          fields[kDateCol] == grid.Cell(kDateCol, kAnchorRow)) {
        grid.SetCell(kCheckCol, kAnchorRow, fields[kCheckCol]);
        anchorMarkTaken = true;
      }
      continue;
    }
    if (fields[kDateCol].size() < kMinDateBytes) continue;
    ledger.WriteCsvRow(fields[kDateCol], fields[kCheckCol], fields[kPaymentCol],
                       settings.MapMerchantName(fields[kMerchantCol]));
  }
}

void WriteCsv(const TStringGrid& grid, const TSettings& settings, std::string_view name) {
  std::string bytes;
  bytes.reserve(FileBytesToReserve(grid));
  std::vector<std::string_view> cells;
  for (int row = 0; row < grid.RowCount(); ++row) {
    grid.RowCells(row, cells);
    AppendCsvLine(bytes, cells);
    bytes.append("\r\n");
  }
  ReplaceFileBytes(LedgerFilePath(settings, name), bytes);
}
