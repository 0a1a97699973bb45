// The start-up sequence on a thousand hostile files at once: garbage, huge
// lines, NUL bytes, wrong encodings and line ends, cut mails, folders deep
// and named like mails, special files, names made of every byte; with a
// settings file and a ledger file full of the same. It finishes, takes over
// exactly the entries that the rules make of the well-formed parts, and a
// save and the next start-up lose none of them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "tests/reliability/World.h"

namespace {

constexpr int kMailFolderEntries = 1000;

// An entry as the grid holds it: payment and merchant by time stamp.
using Entries = std::map<std::string, std::pair<std::string, std::string>>;

class HostileWorld {
 public:
  explicit HostileWorld(const ProgramFolder& folder) : folder_(folder) {}

  // A mail file that must give its entry.
  void Taken(const std::string& name, const std::string& bytes, const std::string& stamp,
             const std::string& amount, const std::string& merchant) {
    Write(name, bytes);
    expected_[stamp] = {amount, merchant};
  }

  // A file or folder that must give nothing.
  void Write(const std::string& name, const std::string& bytes) {
    ProgramFolder::WriteFile(folder_.MailFolder() / name, bytes);
    ++entries_;
  }
  void Counted() { ++entries_; }

  // A fresh time stamp, its "Date: " header text, and a mail dated by it.
  std::string NextStamp() {
    int k = stamps_++;
    stamp_ = "2008/06/" + TwoDigits(1 + k / 1440) + " " + TwoDigits(k / 60 % 24) + ":" +
             TwoDigits(k % 60) + ":" + TwoDigits(k * 7 % 60);
    date_ = "Sun, " + std::to_string(1 + k / 1440) + " Jun 2008 " + stamp_.substr(11) + " +0900";
    return stamp_;
  }
  const std::string& Date() const { return date_; }

  std::string Garbage(size_t maxBytes) {
    std::string bytes(std::uniform_int_distribution<size_t>(0, maxBytes)(rng_), '\0');
    for (char& c : bytes) c = static_cast<char>(rng_());
    return bytes;
  }

  // Lines of garbage that hold no entry by the ledger file's rules: no comma
  // and fewer than 255 bytes, so no field after the first.
  std::string GarbageLines(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
      std::string line = Garbage(250);
      for (char& c : line)
        if (c == ',' || c == '\r' || c == '\x1a') c = '.';
      text += line + "\r\n";
    }
    return text;
  }

  const Entries& Expected() const { return expected_; }
  int EntriesWritten() const { return entries_; }

 private:
  static std::string TwoDigits(int n) { return {char('0' + n / 10), char('0' + n % 10)}; }

  const ProgramFolder& folder_;
  Entries expected_;
  int entries_ = 0;
  int stamps_ = 0;
  std::string stamp_, date_;
  std::mt19937 rng_{20080612};
};

// The mail in UTF-8 or EUC-JP, without headers that name the charset.
std::string ForeignMail(const std::string& date, bool eucJp) {
  std::string amountPrefix =
      eucJp ? "\xa1\xa6\xa4\xb4\xcd\xf8\xcd\xd1\xb6\xe2\xb3\xdb\xa1\xca\xc0\xc7\xb9\xfe\xa1\xcb\xa1"
              "\xa7"
            : "\xe3\x83\xbb\xe3\x81\x94\xe5\x88\xa9\xe7\x94\xa8\xe9\x87\x91\xe9\xa1\x8d\xef\xbc\x88"
              "\xe7\xa8\x8e\xe8\xbe\xbc\xef\xbc\x89\xef\xbc\x9a";
  std::string yen = eucJp ? "\xb1\xdf" : "\xe5\x86\x86";
  return "Date: " + date + "\r\n" + amountPrefix + "1,000" + yen + "\r\n";
}

// UTF-16 of a text, with a byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string out = bigEndian ? "\xfe\xff" : "\xff\xfe";
  for (char c : ascii) {
    out.push_back(bigEndian ? '\0' : c);
    out.push_back(bigEndian ? c : '\0');
  }
  return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

void WriteHostileMails(HostileWorld& w, const ProgramFolder& folder) {
  // Names made of every byte but "/" (and NUL, which no name holds); every
  // fourth a Shift-JIS mail, every fourth an ISO-2022-JP one.
  for (int b = 1; b < 256; ++b) {
    if (b == '/') continue;
    std::string name = "n" + std::string(1, static_cast<char>(b)) + "~.txt";
    std::string stamp = w.NextStamp();
    std::string merchant = "Shop " + std::to_string(b);
    if (b % 4 == 0)
      w.Taken(name, SjisMail(w.Date(), std::to_string(b), merchant), stamp, std::to_string(b),
              merchant);
    else if (b % 4 == 1)
      w.Taken(name, JisMail(w.Date(), std::to_string(b), merchant), stamp, std::to_string(b),
              merchant);
    else
      w.Write(name, w.Garbage(4096));
  }
  // Other encodings: UTF-8 text is read as such, EUC-JP and UTF-16 text that
  // no header names are not; and every kind of line end.
  for (int i = 0; i < 15; ++i) {
    std::string stamp = w.NextStamp();
    w.Taken("utf8-" + std::to_string(i) + ".txt", ForeignMail(w.Date(), false), stamp, "1,000", "");
    w.NextStamp();
    std::string mail = SjisMail(w.Date(), "10", "Enc");
    w.Write("eucjp-" + std::to_string(i) + ".txt", ForeignMail(w.Date(), true));
    w.Write("utf16le-" + std::to_string(i) + ".txt", Utf16(mail, false));
    w.Write("utf16be-" + std::to_string(i) + ".txt", Utf16(mail, true));
  }
  for (int i = 0; i < 20; ++i) {
    std::string lfStamp = w.NextStamp();
    w.Taken("lf-" + std::to_string(i) + ".txt",
            Replace(SjisMail(w.Date(), "20", "LF"), "\r\n", "\n"), lfStamp, "20", "LF");
    std::string stamp = w.NextStamp();
    w.Taken("cr-" + std::to_string(i) + ".txt",
            Replace(SjisMail(w.Date(), "21", "CR"), "\r\n", "\r"), stamp, "21", "CR");
  }
  // Mails cut before the amount, ended early by 0x1A, or with it after them.
  for (int i = 0; i < 20; ++i) {
    w.NextStamp();
    std::string mail = SjisMail(w.Date(), "30", "Cut");
    std::string beforeAmount =
        mail.substr(0, mail.find("\r\n\x81\x45\x82\xb2\x97\x98\x97\x70\x8b"));
    w.Write("cut-" + std::to_string(i) + ".txt", beforeAmount);
    w.Write("eof-early-" + std::to_string(i) + ".txt", beforeAmount + "\r\n\x1a" + mail);
    std::string stamp = w.NextStamp();
    w.Taken("eof-late-" + std::to_string(i) + ".txt",
            SjisMail(w.Date(), "31", "Late") + "\x1a" + w.Garbage(2048), stamp, "31", "Late");
  }
  // NUL bytes: inside the merchant name and in the lines around; files of nothing else.
  for (int i = 0; i < 20; ++i) {
    std::string stamp = w.NextStamp();
    std::string merchant = std::string("Sh\0p ", 5) + std::to_string(i);
    w.Taken("nul-" + std::to_string(i) + ".txt",
            std::string(100, '\0') + "\r\n" + SjisMail(w.Date(), "40", merchant) +
                std::string("\0\0\r\n\0", 5),
            stamp, "40", merchant);
    w.Write("zeros-" + std::to_string(i) + ".txt", std::string(1000 * (i + 1), '\0'));
  }
  // Huge lines: a megabytes-long line after a mail, as its "Date: " line,
  // and as its merchant line (cut to 255 bytes).
  for (int i = 0; i < 2; ++i) {
    std::string stamp = w.NextStamp();
    w.Taken("huge-tail-" + std::to_string(i) + ".txt",
            SjisMail(w.Date(), "50", "Tail") + std::string(3 << 20, 'x'), stamp, "50", "Tail");
    stamp = w.NextStamp();
    w.Taken("huge-date-" + std::to_string(i) + ".txt",
            SjisMail(w.Date() + std::string(3 << 20, ' ') + "x", "51", "Long date"), stamp, "51",
            "Long date");
    stamp = w.NextStamp();
    std::string longName(3 << 20, 'N');
    w.Taken("huge-merchant-" + std::to_string(i) + ".txt", SjisMail(w.Date(), "52", longName),
            stamp, "52", longName.substr(0, 255));
  }
  // Copies of mails already read, under other names: nothing new.
  for (int i = 0; i < 50; ++i) {
    int b = 4 + 4 * (i % 60);
    std::string name = "n" + std::string(1, static_cast<char>(b)) + "~.txt";
    w.Write("dup-" + std::to_string(i) + ".txt",
            ProgramFolder::ReadFile(folder.MailFolder() / name));
  }
  // The extension: any case of ".txt" counts; anything else does not.
  for (int i = 0; i < 50; ++i) {
    std::string stamp = w.NextStamp();
    w.Taken("upper-" + std::to_string(i) + (i % 2 ? ".TXT" : ".tXt"),
            SjisMail(w.Date(), "60", "Upper"), stamp, "60", "Upper");
  }
  const char* otherEnds[] = {".txt.bak", ".tx", "txt", ".txt ", ".text"};
  for (int i = 0; i < 30; ++i) {
    w.NextStamp();
    w.Write("other-" + std::to_string(i) + otherEnds[i % 5], SjisMail(w.Date(), "70", "Other"));
  }
  // Hidden files, folders named like mails (one of them a hundred levels
  // deep), and special files: none is read, none hangs the start-up.
  w.NextStamp();
  w.Write(".hidden.txt", SjisMail(w.Date(), "80", "Hidden"));
  std::filesystem::path deep = folder.MailFolder() / "deep.txt";
  for (int level = 0; level < 100; ++level) deep /= "deep.txt";
  std::filesystem::create_directories(deep);
  w.NextStamp();
  ProgramFolder::WriteFile(deep / "mail.txt", SjisMail(w.Date(), "81", "Deep"));
  w.Counted();
  for (int i = 0; i < 20; ++i) {
    std::filesystem::create_directory(folder.MailFolder() /
                                      ("folder-" + std::to_string(i) + ".txt"));
    w.Counted();
  }
  ASSERT_EQ(::mkfifo((folder.MailFolder() / "fifo.txt").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder.MailFolder() / "zero.txt");
  std::filesystem::create_symlink(folder.MailFolder() / "missing",
                                  folder.MailFolder() / "dangling.txt");
  std::filesystem::create_symlink(folder.MailFolder() / "loop.txt",
                                  folder.MailFolder() / "loop.txt");
  for (int i = 0; i < 4; ++i) w.Counted();

  // Garbage up to the thousand.
  for (int i = 0; w.EntriesWritten() < kMailFolderEntries; ++i)
    w.Write("garbage-" + std::to_string(i) + ".txt", w.Garbage(16384));
}

// The ledger file: its own entries among garbage, NUL bytes, a huge line,
// foreign text and lines in both of its forms.
void WriteHostileLedger(HostileWorld& w, const ProgramFolder& folder, Entries& expected) {
  std::string ledger = w.GarbageLines(40);
  ledger += "\x93\xfa\x8e\x9e,\x8a\x6d\x94\x46,\r\n";
  // Two fields of 254 bytes, nothing after them: an anchor-like line.
  ledger += std::string(2 << 20, 'L') + "\r\n";
  ledger += "2008/04/01 10:00:00,**,500,,Saved shop,\r\n";
  expected["2008/04/01 10:00:00"] = {"500", "Saved shop"};
  ledger += std::string("2008/04/02 11:00:00,\0,600\0,,N\0L,\r\n", 34);
  expected["2008/04/02 11:00:00"] = {std::string("600\0", 4), std::string("N\0L", 3)};
  ledger += "\"\"2008/04/03 12:00:00,,7%2C000,,q%22x%22,\r\n";
  expected["2008/04/03 12:00:00"] = {"7,000", "q\"x\""};
  ledger += "2008/04/04 13:00:00,,\"1,500\",,ABC SHOP,\r\n";
  expected["2008/04/04 13:00:00"] = {"1,500", "Corner shop"};
  ledger += std::string(300, '\0') + "\r\n" + ForeignMail("x", true) + ForeignMail("y", false);
  ledger += "short,,1,,x,\r\n\r\n\r\n" + w.GarbageLines(40);
  ProgramFolder::WriteFile(folder.NativeLedgerPath(), ledger);
}

// The settings file with garbage, NUL bytes and a huge line between its keys.
void WriteHostileSettings(HostileWorld& w, const ProgramFolder& folder) {
  WriteWorldSettings(folder, std::string("\0\0junk=\0\r\n", 10) + std::string(1 << 20, '[') +
                                 "\r\n" + "[Position]\r\n" + w.Garbage(2000));
}

Entries EntriesOf(const TStringGrid& grid) {
  Entries entries;
  for (int r = 1; r < grid.RowCount(); ++r) {
    std::string date(grid.Cell(kDateCol, r));
    if (date == "2008/05/01") continue;  // the anchor row
    entries[date] = {std::string(grid.Cell(kPaymentCol, r)),
                     std::string(grid.Cell(kMerchantCol, r))};
  }
  return entries;
}

TEST(HostileFiles, AThousandHostileFilesGiveExactlyTheWellFormedEntries) {
  ProgramFolder folder;
  HostileWorld world(folder);
  WriteHostileMails(world, folder);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  int found = 0;
  for (auto it = std::filesystem::directory_iterator(folder.MailFolder());
       it != std::filesystem::directory_iterator(); ++it)
    ++found;
  ASSERT_EQ(found, kMailFolderEntries);
  Entries expected = world.Expected();
  WriteHostileLedger(world, folder, expected);
  WriteHostileSettings(world, folder);

  auto form = std::make_unique<TForm1>(folder.ProgramPath());
  form->FormShow();
  const TStringGrid& grid = form->StringGrid1;
  Entries taken = EntriesOf(grid);
  EXPECT_EQ(taken.size(), expected.size());
  for (const auto& [stamp, entry] : expected) {
    auto it = taken.find(stamp);
    if (it == taken.end())
      ADD_FAILURE() << "missing " << stamp;
    else
      EXPECT_TRUE(it->second == entry) << "payment or merchant of " << stamp;
  }
  for (const auto& [stamp, entry] : taken)
    EXPECT_EQ(expected.count(stamp), 1u) << "not expected: " << stamp.substr(0, 40);
  EXPECT_EQ(grid.RowCount(), static_cast<int>(expected.size()) + 2) << "tidied";
  EXPECT_EQ(grid.Cell(kBalanceCol, grid.RowCount() - 1).empty(), false) << "balances computed";

  // Saved and read back by the next start-up, once this run has ended: the
  // same grid.
  form->FormClose();
  const GridCells shown = CellsOf(grid);
  form.reset();
  TForm1 next(folder.ProgramPath());
  next.FormShow();
  EXPECT_TRUE(CellsOf(next.StringGrid1) == shown);
}

}  // namespace
