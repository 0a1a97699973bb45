// Test support for the mail reader: notification mails written as readable
// UTF-8 text and encoded the way mails are saved (Shift-JIS, or the raw
// ISO-2022-JP form) with the C library's iconv, the fixture mails under
// tests/data/mail, and the entries a reader appended to the ledger.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class LedgerGrid;
struct ProgramSettings;

// The two forms in which mails are saved.
enum class MailForm { ShiftJis, Iso2022Jp };

// The name of a form, for test messages.
const char* FormName(MailForm form);

// Encodes UTF-8 text in the form, each LF made the CR LF of a saved text file.
std::string EncodeMail(std::string_view utf8, MailForm form);

// Encodes UTF-8 text in the form as it is, line breaks included.
std::string Encode(std::string_view utf8, MailForm form);

// The UTF-8 source of a fixture mail in tests/data/mail.
std::string MailSource(const std::string& name);

// One ledger entry as a mail gives it: time stamp, amount and merchant.
struct Entry {
  std::string Date;
  std::string Amount;
  std::string Merchant;
  bool operator==(const Entry&) const = default;
};
void PrintTo(const Entry& entry, std::ostream* out);

// The entries appended after the anchor row, in grid order.
std::vector<Entry> AppendedEntries(const LedgerGrid& ledger);

// The entries the reader's rules make of the bytes' lines as they stand,
// split at CR and read one by one with no regard to their mail structure:
// the way every mail file was read before mails were read as MIME.
std::vector<Entry> ReadLinesAsTheyStand(std::string_view bytes, const ProgramSettings& settings);

// The merchant name table the tests use: ABC SHOP is shown as Corner shop
// (entry 2, ahead of entry 5, which maps it too), and the raw ISO-2022-JP
// merchant text of 山田商店 and its Shift-JIS name are shown as Yamada Shoten.
ProgramSettings TestSettings();
