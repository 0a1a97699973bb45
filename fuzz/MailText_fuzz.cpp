// Fuzz target of the notification mail reader over a mail file's bytes. Any
// bytes append only entries with a time stamp the grid did not hold, each
// with an amount and a merchant of at most 255 bytes, and the grid grows by
// its rule; reading the same bytes again adds nothing; the bytes read in
// chunks of any size give the same entries as read whole, and so do they
// digested whole as a file read ahead; and a text without CR gives what its
// lines give ended by CR LF.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "ledger/Ledger.h"
#include "mailimport/MailReader.h"
#include "settings/Settings.h"

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024;
constexpr size_t kMaxMerchantBytes = 255;

// Entries the earlier stages left: the anchor row and one from the ledger file.
constexpr std::string_view kAnchorDate = "2008/05/12 15:40:18";
constexpr std::string_view kSavedDate = "2008/05/17 10:00:00";

ProgramSettings MappingSettings() {
  ProgramSettings settings;
  settings.StoreMailNames[0] = "ABC SHOP";
  settings.StoreDisplayNames[0] = "Corner shop";
  settings.StoreMailNames[1] = "Corner shop";  // display names are not mapped again
  settings.StoreDisplayNames[1] = "never shown";
  return settings;
}

// A ledger as the earlier stages leave it: the anchor row and one entry from the ledger file.
LedgerGrid EarlierLedger() {
  LedgerGrid ledger;
  ledger.StringGrid1.SetCell(kDateCol, kAnchorRow, kAnchorDate);
  ledger.StringGrid1.SetCell(kBalanceCol, kAnchorRow, "120,000");
  ledger.WriteCsvRow(kSavedDate, "**", "100", "Saved");
  return ledger;
}

// The cells of the rows appended after the saved entry.
std::vector<std::string> AppendedCells(const LedgerGrid& ledger) {
  std::vector<std::string> cells;
  for (int r = kAnchorRow + 2; r <= ledger.RowCursor; ++r)
    for (int c = 0; c < TStringGrid::kInitialColCount; ++c)
      cells.emplace_back(ledger.StringGrid1.Cell(c, r));
  return cells;
}

// The bytes read in chunks of size bytes each.
std::vector<std::string> ReadInChunks(const ProgramSettings& settings, std::string_view bytes,
                                      size_t size) {
  LedgerGrid ledger = EarlierLedger();
  MailTextReader reader(ledger, settings);
  reader.Begin();
  for (size_t at = 0; at < bytes.size(); at += size) reader.Read(bytes.substr(at, size));
  reader.End();
  return AppendedCells(ledger);
}

// The text with each LF made CR LF, up to the first 0x1A; nullopt when a CR
// stands before it.
std::optional<std::string> WithCrLf(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  if (bytes.find('\r') != std::string_view::npos) return std::nullopt;
  std::string crLf;
  for (char c : bytes) {
    if (c == '\n') crLf.push_back('\r');
    crLf.push_back(c);
  }
  return crLf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view bytes = AsText(data, size);
  static const ProgramSettings settings = MappingSettings();

  LedgerGrid ledger = EarlierLedger();
  TStringGrid& grid = ledger.StringGrid1;
  const int before = ledger.RowCursor;
  ReadMailText(ledger, settings, bytes);

  FUZZ_CHECK(grid.ColCount() == TStringGrid::kInitialColCount);
  FUZZ_CHECK(grid.RowCount() % 5 == 0 && grid.RowCount() > ledger.RowCursor &&
             grid.RowCount() <= ledger.RowCursor + 5);
  std::set<std::string> held = {std::string(kAnchorDate), std::string(kSavedDate)};
  for (int r = before + 1; r <= ledger.RowCursor; ++r) {
    std::string date(grid.Cell(kDateCol, r));
    FUZZ_CHECK(held.insert(date).second);  // no stamp the grid already held, none twice
    FUZZ_CHECK(grid.KeyColumnHolds(date));
    FUZZ_CHECK(!grid.Cell(kPaymentCol, r).empty());
    std::string_view merchant = grid.Cell(kMerchantCol, r);
    FUZZ_CHECK(merchant.size() <= kMaxMerchantBytes);
    FUZZ_CHECK(grid.Cell(kCheckCol, r).empty() && grid.Cell(kBalanceCol, r).empty());
  }
  for (int r = ledger.RowCursor + 1; r < grid.RowCount(); ++r)
    FUZZ_CHECK(grid.Cell(kDateCol, r).empty());

  // Chunks of any size, down to single bytes, give the same entries.
  const std::vector<std::string> whole = AppendedCells(ledger);
  for (size_t chunk : {size_t{1}, size_t{2} + size % 61, size_t{4096}})
    FUZZ_CHECK(ReadInChunks(settings, bytes, chunk) == whole);

  // Digested whole, as a file read ahead on a helper, they give the same
  // entries once taken in the file's turn.
  {
    LedgerGrid digested = EarlierLedger();
    MailTextReader reader(digested, settings);
    std::unique_ptr<FileDigester> digester = reader.MakeDigester();
    digester->Digest(bytes);
    reader.TakeDigested(*digester);
    FUZZ_CHECK(AppendedCells(digested) == whole);
  }

  // A text without CR reads as its lines ended by CR LF.
  if (std::optional<std::string> crLf = WithCrLf(bytes))
    FUZZ_CHECK(ReadInChunks(settings, *crLf, crLf->size() + 1) == whole);

  // The same file read again, as at every start, finds every entry held.
  const int after = ledger.RowCursor;
  ReadMailText(ledger, settings, bytes);
  FUZZ_CHECK(ledger.RowCursor == after);
  return 0;
}
