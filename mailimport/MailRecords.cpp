#include "mailimport/MailRecords.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "ledger/Ledger.h"
#include "mailimport/MailDate.h"
#include "settings/Settings.h"

namespace {

// The line patterns, byte for byte. The ISO-2022-JP prefixes end on the first
// byte of a two-byte JIS code, so they accept any character of that row.
constexpr std::string_view kDatePrefix = "Date: ";
constexpr std::string_view kNoticePrefixSjis = "\x81\x45\x82\xB2\x97\x98";  // "・ご利"
constexpr std::string_view kNoticePrefixJis = "\x1B\x24\x42\x21\x26\x24";   // ESC $ B "・" 0x24
constexpr std::string_view kAmountPrefixSjis =  // "・ご利用金額（"
    "\x81\x45\x82\xB2\x97\x98\x97\x70\x8B\xE0\x8A\x7A\x81\x69";
constexpr std::string_view kAmountPrefixJis =  // ESC $ B "・ご利用金" 0x33
    "\x1B\x24\x42\x21\x26\x24\x34\x4D\x78\x4D\x51\x36\x62\x33";
constexpr std::string_view kMerchantPrefixSjis =  // "・ご利用加盟店"
    "\x81\x45\x82\xB2\x97\x98\x97\x70\x89\xC1\x96\xBF\x93\x58";
constexpr std::string_view kMerchantPrefixJis =  // ESC $ B "・ご利用加" 0x4C
    "\x1B\x24\x42\x21\x26\x24\x34\x4D\x78\x4D\x51\x32\x43\x4C";
constexpr std::string_view kColonSjis = "\x81\x46";              // "："
constexpr std::string_view kColonEndingJisRun = "\x21\x27\x1B";  // "：" then the ESC ending the run
constexpr std::string_view kYenSjis = "\x89\x7E";                // "円"
constexpr std::string_view kYenJis = "\x1B\x24\x42\x31\x5F";     // ESC $ B "円"

// A merchant name is kept to this many bytes.
constexpr size_t kMerchantBytes = 255;

// Most lines differ from a pattern in their first byte, which is looked at
// first.
inline bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && line.front() == prefix.front() &&
         line.compare(0, prefix.size(), prefix) == 0;
}

// The 1-based position of the first occurrence of pattern anywhere in line,
// byte by byte (it may straddle two characters), or 0 when it is missing.
size_t PositionOf(std::string_view line, std::string_view pattern) {
  size_t found = line.find(pattern);
  return found == std::string_view::npos ? 0 : found + 1;
}

// The 1-based position from which a notice line's field is cut: the field
// starts two bytes further on, after the Shift-JIS colon or, in ISO-2022-JP
// form, after the ESC ( B that follows a colon ending its JIS run. Without
// either colon it is 3, so the field starts at byte 5, inside the prefix.
size_t FieldOffset(std::string_view line) {
  if (size_t colon = PositionOf(line, kColonSjis); colon != 0) return colon;
  return PositionOf(line, kColonEndingJisRun) + 3;
}

// The amount: the bytes from the field's start up to the first yen sign, or
// empty when no yen sign follows the field's start.
std::string_view CutAmount(std::string_view line, size_t offset) {
  size_t yen = PositionOf(line, kYenSjis);
  if (yen == 0) yen = PositionOf(line, kYenJis);
  // Bytes offset + 2 to yen - 1, 1-based; the count is y - off - 2.
  if (yen < offset + 3) return {};
  return line.substr(offset + 1, yen - offset - 2);
}

// The merchant: up to 255 bytes from the field's start to the end of the line.
std::string_view CutMerchant(std::string_view line, size_t offset) {
  size_t start = offset + 1;  // 1-based offset + 2
  if (start >= line.size()) return {};
  return line.substr(start, kMerchantBytes);
}

// Up to this many entries, an earlier entry of the file with the same stamp
// is looked for one by one; beyond, in a set of their stamps.
constexpr std::size_t kEntriesLookedThrough = 16;

}  // namespace

void MailRecords::Begin() {
  Reset();
}

void MailRecords::Reset() {
  CurrentDate_.clear();
  open_ = false;
  amount_.clear();
  merchant_.clear();
  entries_.clear();
}

void MailRecords::ReadLine(std::string_view line) {
  if (StartsWith(line, kDatePrefix)) {
    OpenRecord(line);
  } else if (StartsWith(line, kNoticePrefixSjis) || StartsWith(line, kNoticePrefixJis)) {
    ReadNoticeLine(line);
  }
}

void MailRecords::Finish() {
  CloseRecord();
  open_ = false;
}

void MailRecords::Checkpoint() {
  saved_ = {CurrentDate_, open_, amount_, merchant_, entries_.size()};
}

void MailRecords::RollBack() {
  CurrentDate_ = saved_.CurrentDate;
  open_ = saved_.Open;
  amount_ = saved_.Amount;
  merchant_ = saved_.Merchant;
  entries_.resize(saved_.Entries);
}

void MailRecords::AppendEntries(LedgerGrid& ledger, std::vector<Entry>& entries) {
  // Each entry is judged against the grid as the file found it (the ledger
  // file's entries, earlier files, the anchor row) and the file's earlier
  // new entries, as if when its record opened; the new ones move to the
  // front, and are written once all are judged.
  const TStringGrid& grid = ledger.StringGrid1;
  std::size_t kept = 0;                             // the new entries so far, entries[0, kept)
  std::unordered_set<std::string_view> keptStamps;  // theirs, once there are many
  auto keptHolds = [&](std::string_view stamp) {
    if (!keptStamps.empty()) return keptStamps.contains(stamp);
    return std::any_of(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(kept),
                       [&](const Entry& earlier) { return earlier.Date == stamp; });
  };
  for (Entry& entry : entries) {
    if (grid.KeyColumnHolds(TStringGrid::KeyText(entry.Date, entry.DateHash)) ||
        keptHolds(entry.Date))
      continue;
    Entry& place = entries[kept++];
    if (&place != &entry) place = std::move(entry);
    if (!keptStamps.empty()) {
      keptStamps.insert(place.Date);
    } else if (kept > kEntriesLookedThrough) {
      for (std::size_t k = 0; k < kept; ++k) keptStamps.insert(entries[k].Date);
    }
  }
  // The entries stay, for their owner to forget with its next file: where a
  // helper read the file, their memory goes back on the helper's thread,
  // whose heap gave it, not across threads here.
  for (std::size_t k = 0; k < kept; ++k)
    ledger.WriteGrid(entries[k].Date, entries[k].Amount, entries[k].Merchant, kPaymentCol,
                     kMerchantCol);
}

void MailRecords::FetchAhead(const TStringGrid& grid) const {
  for (const Entry& entry : entries_) {
    __builtin_prefetch(entry.Date.data());
    __builtin_prefetch(entry.Amount.data());
    __builtin_prefetch(entry.Merchant.data());
    grid.PrefetchKey(entry.DateHash);
  }
}

void MailRecords::OpenRecord(std::string_view dateLine) {
  CloseRecord();
  open_ = true;
  amount_.clear();
  merchant_.clear();
  CurrentDate_ = ParseMailDate(dateLine);
}

void MailRecords::ReadNoticeLine(std::string_view line) {
  bool amountLine = StartsWith(line, kAmountPrefixSjis) || StartsWith(line, kAmountPrefixJis);
  bool merchantLine = StartsWith(line, kMerchantPrefixSjis) || StartsWith(line, kMerchantPrefixJis);
  if (amountLine) {
    amount_ = CutAmount(line, FieldOffset(line));
  } else if (merchantLine) {
    SetMerchant(CutMerchant(line, FieldOffset(line)));
  }
}

void MailRecords::SetMerchant(std::string_view name) {
  for (const MappedName& known : mappedNames_) {
    if (known.Name == name) {
      merchant_ = known.Mapped;
      return;
    }
  }
  merchant_ = settings_.MapMerchantName(name);
  if (mappedNames_.size() < kMappedNamesKept)
    mappedNames_.push_back({std::string(name), merchant_});
}

// Keeps the record when it is open and has an amount.
void MailRecords::CloseRecord() {
  if (!open_ || amount_.empty()) return;
  entries_.push_back(
      {CurrentDate_, amount_, merchant_, TStringGrid::KeyText::HashOf(CurrentDate_)});
}
