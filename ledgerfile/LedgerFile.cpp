#include "ledgerfile/LedgerFile.h"

#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "ledger/StringGrid.h"
#include "ledgerfile/CsvLine.h"
#include "platform/TextFile.h"
#include "settings/Settings.h"

namespace {

// A line whose first field is shorter holds no entry: the header line, and
// an anchor line with a plain date.
constexpr size_t kMinDateBytes = 16;

std::string LedgerFilePath(const ProgramSettings& settings, std::string_view name) {
  std::string path = settings.CsvDir;
  path.push_back('\\');
  path.append(name);
  return path;
}

// Every entry has a payment (the mail reader takes none without one), and
// the anchor line has neither payment nor merchant: such a line is the anchor
// line, whatever its date, and is never taken as an entry.
bool IsAnchorLine(const CsvFields& fields) {
  return fields[kPaymentCol].empty() && fields[kMerchantCol].empty();
}

// The file's text goes to the file in pieces of about this size, so that the
// whole text is never held beside the grid.
constexpr size_t kPieceBytes = size_t{1} << 20;

}  // namespace

bool LedgerFileExists(const ProgramSettings& settings, std::string_view name) {
  return PlainFileExists(LedgerFilePath(settings, name));
}

void ReadCsv(LedgerGrid& ledger, const ProgramSettings& settings, std::string_view name) {
  std::string bytes = ReadFileBytes(LedgerFilePath(settings, name));
  TStringGrid& grid = ledger.StringGrid1;
  bool anchorMarkTaken = false;
  TextLines lines(bytes);
  std::string_view line;
  while (lines.Next(line)) {
    CsvFields fields = SplitCsvLine(line);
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

void WriteCsv(const TStringGrid& grid, const ProgramSettings& settings, std::string_view name) {
  FileReplacement file(LedgerFilePath(settings, name));
  std::string piece;
  piece.reserve(kPieceBytes + kPieceBytes / 4);
  std::vector<std::string_view> cells;
  for (int row = 0; row < grid.RowCount(); ++row) {
    grid.RowCells(row, cells);
    AppendCsvLine(piece, cells);
    piece.append("\r\n");
    if (piece.size() >= kPieceBytes) {
      file.Write(piece);
      piece.clear();
    }
  }
  file.Write(piece);
  file.Commit();
}
