// Fuzz target of the ledger file reader and writer, through a real file in a
// temporary folder. Any file is read by the rules (entries only from lines
// with a full date and a payment or merchant, no balance, at most one entry
// a line, its lines ending where the reader ends them), and what was read
// survives a save and a second read unchanged: a save never loses what the
// start-up took over. Any grid, written and read back, gives its entries and
// the anchor row's check mark.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "ledger/Ledger.h"
#include "ledgerfile/LedgerFile.h"
#include "platform/NativePath.h"
#include "platform/TextFile.h"
#include "settings/Settings.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024;
constexpr size_t kMinDateBytes = 16;
constexpr int kCells = 5;

using Row = std::vector<std::string>;

// The header texts "日時", "確認", "支払い", "預金残高", "加盟店名" in CP932.
const Row kHeaderRow = {"\x93\xfa\x8e\x9e", "\x8a\x6d\x94\x46", "\x8e\x78\x95\xa5\x82\xa2",
                        "\x97\x61\x8b\xe0\x8e\x63\x8d\x82", "\x89\xc1\x96\xbf\x93\x58\x96\xbc"};

// One folder for the whole run, removed when the process ends normally.
class LedgerFolder {
 public:
  LedgerFolder() { settings_.CsvDir = folder_.Bytes(); }

  const ProgramSettings& Settings() const { return settings_; }
  std::string LedgerPath() const { return settings_.CsvDir + "\\" + std::string(kLedgerFileName); }

 private:
  TempFolder folder_;
  ProgramSettings settings_;
};

LedgerFolder& Folder() {
  static LedgerFolder folder;
  return folder;
}

// A ledger as the start-up has it when the ledger file is read.
LedgerGrid LedgerBeforeReading(std::string_view anchorDate) {
  LedgerGrid ledger;
  for (int c = 0; c < kCells; ++c) ledger.StringGrid1.SetCell(c, 0, kHeaderRow[c]);
  ledger.StringGrid1.SetCell(kDateCol, kAnchorRow, anchorDate);
  return ledger;
}

Row RowOf(const TStringGrid& grid, int r) {
  Row row;
  for (int c = 0; c < kCells; ++c) row.emplace_back(grid.Cell(c, r));
  return row;
}

// The rows the reader appended.
std::vector<Row> Entries(const LedgerGrid& ledger) {
  std::vector<Row> rows;
  for (int r = kAnchorRow + 1; r <= ledger.RowCursor; ++r)
    rows.push_back(RowOf(ledger.StringGrid1, r));
  return rows;
}

bool IsAnchorLike(const Row& row) {
  return row[kPaymentCol].empty() && row[kMerchantCol].empty();
}

// A ledger file of any bytes: read, saved, read again.
void CheckFileSurvivesASave(std::string_view bytes) {
  const ProgramSettings& settings = Folder().Settings();
  WriteFileBytes(Folder().LedgerPath(), bytes);
  const std::string anchorDate = "2008/05/01";
  LedgerGrid first = LedgerBeforeReading(anchorDate);
  ReadCsv(first, settings, kLedgerFileName);

  std::vector<Row> entries = Entries(first);
  size_t lines = 0;
  TextLines split(bytes, LineEndOf(bytes));
  for (std::string_view line; split.Next(line);) ++lines;
  FUZZ_CHECK(entries.size() <= lines);
  for (const Row& row : entries) {
    FUZZ_CHECK(row[kDateCol].size() >= kMinDateBytes);
    FUZZ_CHECK(row[kBalanceCol].empty());
    FUZZ_CHECK(!IsAnchorLike(row));
  }

  WriteCsv(first.StringGrid1, settings, kLedgerFileName);
  LedgerGrid second = LedgerBeforeReading(anchorDate);
  ReadCsv(second, settings, kLedgerFileName);
  FUZZ_CHECK(Entries(second) == entries);
  FUZZ_CHECK(second.StringGrid1.Cell(kCheckCol, kAnchorRow) ==
             first.StringGrid1.Cell(kCheckCol, kAnchorRow));
}

// A grid from the input (the header row, then rows of cells of any bytes),
// saved and read back.
void CheckGridSurvivesASave(FuzzInput& in) {
  TStringGrid grid;
  grid.SetColCount(kCells + static_cast<int>(in.Below(3)));
  grid.SetRowCount(2 + static_cast<int>(in.Below(40)));
  for (int c = 0; c < kCells; ++c) grid.SetCell(c, 0, kHeaderRow[c]);
  for (int r = 1; r < grid.RowCount() && !in.Empty(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, r, in.Text());
  const std::string anchorDate(grid.Cell(kDateCol, kAnchorRow));

  const ProgramSettings& settings = Folder().Settings();
  WriteCsv(grid, settings, kLedgerFileName);
  LedgerGrid read = LedgerBeforeReading(anchorDate);
  ReadCsv(read, settings, kLedgerFileName);

  // Entries are the rows with a full date and a payment or merchant, without
  // their balance; the anchor row's mark is that of the first anchor-like row
  // of its date.
  std::vector<Row> expected;
  std::string anchorMark;
  bool anchorFound = false;
  for (int r = 0; r < grid.RowCount(); ++r) {
    Row row = RowOf(grid, r);
    if (IsAnchorLike(row)) {
      if (!anchorFound && row[kDateCol] == anchorDate) {
        anchorMark = row[kCheckCol];
        anchorFound = true;
      }
      continue;
    }
    if (row[kDateCol].size() < kMinDateBytes) continue;
    row[kBalanceCol].clear();
    expected.push_back(row);
  }
  FUZZ_CHECK(Entries(read) == expected);
  FUZZ_CHECK(read.StringGrid1.Cell(kCheckCol, kAnchorRow) == anchorMark);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view bytes = AsText(data, size);
  CheckFileSurvivesASave(bytes);
  FuzzInput in(bytes);
  CheckGridSurvivesASave(in);
  return 0;
}
