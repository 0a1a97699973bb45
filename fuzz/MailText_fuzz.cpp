// Fuzz target of the notification mail reader over a mail file's bytes. Any
// bytes append only entries that a "Date: " line of the text dated, each with
// an amount and a merchant cut from the text (or a display name of the
// merchant name table), never a time stamp the grid already held, and the
// grid grows by its rule; reading the same bytes again adds nothing.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "ledger/Ledger.h"
#include "mailimport/MailDate.h"
#include "mailimport/MailReader.h"
#include "platform/TextFile.h"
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

bool IsMailName(const ProgramSettings& settings, std::string_view name) {
  for (const std::string& mailName : settings.StoreMailNames)
    if (!mailName.empty() && mailName == name) return true;
  return false;
}

// True when a table entry showing this name has its mail name in the text.
bool MappedFromText(const ProgramSettings& settings, std::string_view name,
                    std::string_view bytes) {
  for (int i = 0; i < kStoreNameCount; ++i)
    if (!settings.StoreMailNames[i].empty() && settings.StoreDisplayNames[i] == name &&
        bytes.find(settings.StoreMailNames[i]) != std::string_view::npos)
      return true;
  return false;
}

// The stamps of the text's "Date: " lines.
std::set<std::string> DateLineStamps(std::string_view bytes) {
  std::set<std::string> stamps;
  TextLines lines(bytes);
  for (std::string_view line; lines.Next(line);)
    if (line.starts_with("Date: ")) stamps.insert(ParseMailDate(line));
  return stamps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view bytes = AsText(data, size);
  static const ProgramSettings settings = MappingSettings();

  LedgerGrid ledger;
  TStringGrid& grid = ledger.StringGrid1;
  grid.SetCell(kDateCol, kAnchorRow, kAnchorDate);
  grid.SetCell(kBalanceCol, kAnchorRow, "120,000");
  ledger.WriteCsvRow(kSavedDate, "**", "100", "Saved");
  const int before = ledger.RowCursor;
  ReadMailText(ledger, settings, bytes);

  std::set<std::string> stamps = DateLineStamps(bytes);
  FUZZ_CHECK(static_cast<size_t>(ledger.RowCursor - before) <= stamps.size());
  FUZZ_CHECK(grid.ColCount() == TStringGrid::kInitialColCount);
  FUZZ_CHECK(grid.RowCount() % 5 == 0 && grid.RowCount() > ledger.RowCursor &&
             grid.RowCount() <= ledger.RowCursor + 5);

  std::set<std::string> held = {std::string(kAnchorDate), std::string(kSavedDate)};
  for (int r = before + 1; r <= ledger.RowCursor; ++r) {
    std::string date(grid.Cell(kDateCol, r));
    FUZZ_CHECK(stamps.count(date) == 1);
    FUZZ_CHECK(held.insert(date).second);  // no stamp the grid already held
    FUZZ_CHECK(grid.KeyColumnHolds(date));
    std::string_view amount = grid.Cell(kPaymentCol, r);
    FUZZ_CHECK(!amount.empty() && bytes.find(amount) != std::string_view::npos);
    std::string_view merchant = grid.Cell(kMerchantCol, r);
    FUZZ_CHECK(merchant.size() <= kMaxMerchantBytes);
    // A merchant is cut from the text or mapped from a name in it; a mail
    // name of the table is only ever stored as another entry's display name.
    FUZZ_CHECK(bytes.find(merchant) != std::string_view::npos ||
               MappedFromText(settings, merchant, bytes));
    if (IsMailName(settings, merchant)) FUZZ_CHECK(MappedFromText(settings, merchant, bytes));
    FUZZ_CHECK(grid.Cell(kCheckCol, r).empty() && grid.Cell(kBalanceCol, r).empty());
  }
  for (int r = ledger.RowCursor + 1; r < grid.RowCount(); ++r)
    FUZZ_CHECK(grid.Cell(kDateCol, r).empty());

  // The same file read again, as at every start, finds every entry held.
  const int after = ledger.RowCursor;
  ReadMailText(ledger, settings, bytes);
  FUZZ_CHECK(ledger.RowCursor == after);
  return 0;
}
