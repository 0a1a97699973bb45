#include "tests/mailimport/MailText.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <iconv.h>
#endif

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ledger/Ledger.h"
#include "mailimport/MailRecords.h"
#include "platform/Encoding.h"
#include "platform/TextFile.h"
#include "settings/Settings.h"

namespace {

// The spelling matters twice: iconv_open gets it, and the Windows ConvertFromUtf8 compares it with
// "CP932" to decide whether the Shift-JIS bytes are already the result.
std::string CharsetOf(MailForm form) {
  return form == MailForm::ShiftJis ? "CP932" : "ISO-2022-JP";
}

#ifdef _WIN32
// Windows has no iconv and no ISO-2022-JP conversion that Wine knows: the
// Shift-JIS form comes from the program's own encoder, and the ISO-2022-JP
// form from it, each double-byte character moved to its JIS X 0208 row and
// cell between the escapes ESC $ B and ESC ( B.
std::string ShiftJisToIso2022Jp(std::string_view sjis) {
  std::string out;
  bool jis = false;
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    unsigned char lead = static_cast<unsigned char>(sjis[i]);
    if (lead < 0x80) {
      // Line breaks are ASCII too, so a run of double-byte characters is closed before each of
      // them and every line starts in ASCII.
      if (jis) out += "\x1B(B";
      jis = false;
      out.push_back(static_cast<char>(lead));
      continue;
    }
    // These are the single bytes of half-width katakana, which ISO-2022-JP cannot carry.
    if (lead >= 0xA0 && lead <= 0xDF) throw std::runtime_error("text has no ISO-2022-JP form");
    // With a lead byte at the very end, at() throws std::out_of_range instead of reading past the
    // text.
    unsigned char trail = static_cast<unsigned char>(sjis.at(++i));
    // Each lead byte covers two rows, and leads from 0xE0 follow on from 0x9F once 0x40 is taken
    // off. For 0x8E 0x52 the row is 13 * 2 + 0x21 = 0x3B and the cell 0x52 - 0x1F = 0x33.
    int row = ((lead >= 0xE0 ? lead - 0x40 : lead) - 0x81) * 2 + 0x21;
    // Trail bytes leave out 0x7F, so those past the gap move down by one more.
    int cell = trail - 0x1F - (trail >= 0x80 ? 1 : 0);
    // Trails from 0x9F belong to the second row of the pair: 0x8F 0xA4 first gives row 0x3D, then
    // becomes row 0x3E, cell 0x26.
    if (trail >= 0x9F) {
      ++row;
      cell = trail - 0x7E;
    }
    // Rows 9 to 15 and those past 84 are outside JIS X 0208.
    if ((row >= 0x29 && row <= 0x2F) || row > 0x74)
      throw std::runtime_error("text has no ISO-2022-JP form");
    if (!jis) out += "\x1B$B";
    jis = true;
    out.push_back(static_cast<char>(row));
    out.push_back(static_cast<char>(cell));
  }
  if (jis) out += "\x1B(B";
  return out;
}

std::string ConvertFromUtf8(std::string_view utf8, const std::string& charset) {
  std::string sjis;
  if (!Utf8ToCp932(utf8, sjis)) throw std::runtime_error("text has no " + charset + " form");
  return charset == "CP932" ? sjis : ShiftJisToIso2022Jp(sjis);
}
#else
std::string ConvertFromUtf8(std::string_view utf8, const std::string& charset) {
  iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv for " + charset);
  std::string out;
  // iconv takes a pointer to non-const input, hence the copy.
  std::string in(utf8);
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char buffer[4096];
  // Each pass fills the buffer at most once. E2BIG only means that it was full, so the loop goes
  // on from where iconv left inPtr and inLeft, or repeats the flush.
  for (bool flushing = false;;) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // The last call, without input, writes the shift back to ASCII.
    size_t rc = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                         : iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Output is kept before rc is looked at, because a call that stops with E2BIG has already
    // written bytes.
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      iconv_close(cd);
      throw std::runtime_error("text has no " + charset + " form");
    }
    if (rc != static_cast<size_t>(-1)) {
      if (flushing) break;
      flushing = true;
    }
  }
  iconv_close(cd);
  return out;
}
#endif

// Expects bare LF breaks, as each LF gets a CR whatever stands before it: "a\nb" becomes "a\r\nb".
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace

const char* FormName(MailForm form) {
  return form == MailForm::ShiftJis ? "Shift-JIS" : "ISO-2022-JP";
}

std::string Encode(std::string_view utf8, MailForm form) {
  return ConvertFromUtf8(utf8, CharsetOf(form));
}

std::string EncodeMail(std::string_view utf8, MailForm form) {
  return Encode(WithCrLf(utf8), form);
}

std::string MailSource(const std::string& name) {
  // Binary mode keeps the fixture's bytes and line breaks as they are on the disk.
  std::ifstream file(std::string(DUNVEL_TEST_DATA) + "/mail/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("missing fixture " + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void PrintTo(const Entry& entry, std::ostream* out) {
  *out << "{" << testing::PrintToString(entry.Date) << ", " << testing::PrintToString(entry.Amount)
       << ", " << testing::PrintToString(entry.Merchant) << "}";
}

std::vector<Entry> AppendedEntries(const LedgerGrid& ledger) {
  std::vector<Entry> entries;
  const TStringGrid& grid = ledger.StringGrid1;
  // RowCursor is itself the last row read; when it equals kAnchorRow the result is empty.
  for (int row = kAnchorRow + 1; row <= ledger.RowCursor; ++row)
    entries.push_back({std::string(grid.Cell(kDateCol, row)),
                       std::string(grid.Cell(kPaymentCol, row)),
                       std::string(grid.Cell(kMerchantCol, row))});
  return entries;
}

std::vector<Entry> ReadLinesAsTheyStand(std::string_view bytes, const ProgramSettings& settings) {
  LedgerGrid ledger;
  MailRecords records(settings);
  records.Begin();
  TextLines lines(bytes);
  for (std::string_view line; lines.Next(line);) records.ReadLine(line);
  records.Finish();
  records.AppendTo(ledger);
  return AppendedEntries(ledger);
}

// Entries 2 and 5 share a mail name but not a display name, so the merchant in a result tells
// which of the two was matched.
ProgramSettings TestSettings() {
  ProgramSettings settings;
  settings.StoreMailNames[2] = "ABC SHOP";
  settings.StoreDisplayNames[2] = "Corner shop";
  settings.StoreMailNames[5] = "ABC SHOP";
  settings.StoreDisplayNames[5] = "Second entry";
  // What the cut leaves of "・ご利用加盟店：山田商店" in the raw form: the
  // prefix without its ESC $ B, the colon, the name and the closing ESC ( B.
  settings.StoreMailNames[7] =
      "\x26\x24\x34\x4D\x78\x4D\x51\x32\x43\x4C\x41\x45\x39\x21\x27"
      "\x3B\x33\x45\x44\x3E\x26\x45\x39\x1B\x28\x42";
  settings.StoreDisplayNames[7] = "Yamada Shoten";
  settings.StoreMailNames[8] = "\x8E\x52\x93\x63\x8F\xA4\x93\x58";  // 山田商店
  settings.StoreDisplayNames[8] = "Yamada Shoten";
  return settings;
}
