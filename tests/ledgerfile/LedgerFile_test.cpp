/*
 * Checks saving and reading of the ledger file from end to end in temporary folders. WriteCsv
 * turns a grid into Dunvel.csv, and ReadCsv appends what it accepts below the anchor row of a
 * ledger that already holds its header and anchor date. Reading drops the balance, lines with
 * short dates and lines with neither payment nor merchant, and takes the anchor row's mark from
 * the file. Other tests inject system errors or kill a save in progress, to show that the file in
 * place is the old ledger or the new one, never a mixture.
 */
#include "ledgerfile/LedgerFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "platform/InOutError.h"
#include "platform/TextFile.h"
#include "settings/Settings.h"
#include "tests/ledgerfile/RandomCells.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/TempFolder.h"

namespace {

using Row = std::vector<std::string>;

const Row kHeaderRow = {"\x93\xfa\x8e\x9e", "\x8a\x6d\x94\x46", "\x8e\x78\x95\xa5\x82\xa2",
                        "\x97\x61\x8b\xe0\x8e\x63\x8d\x82", "\x89\xc1\x96\xbf\x93\x58\x96\xbc"};
// The header row in the comma form. Tests put it with CR LF at the head of a file that is to count
// as the program's own.
const std::string kHeaderLine =
    "\x93\xfa\x8e\x9e,\x8a\x6d\x94\x46,\x8e\x78\x95\xa5\x82\xa2,"
    "\x97\x61\x8b\xe0\x8e\x63\x8d\x82,\x89\xc1\x96\xbf\x93\x58\x96\xbc,";

// A text of every byte of a literal, NUL bytes included.
template <size_t N>
std::string Literal(const char (&bytes)[N]) {
  // N counts the closing NUL of the literal, so N - 1 bytes are taken; building from a plain
  // pointer would stop at the first NUL inside.
  return std::string(bytes, N - 1);
}

TStringGrid GridOf(const std::vector<Row>& rows) {
  TStringGrid grid;
  // The rows must exist before SetCell, which throws outside the grid. The grid keeps its five
  // columns, so a row may have up to five cells; a shorter one leaves the others empty.
  grid.SetRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) grid.SetCell(c, r, rows[r][c]);
  return grid;
}

// A ledger as the start-up sequence has it when the ledger file is read: the
// header row written and the anchor row's date set from the settings.
LedgerGrid LedgerBeforeReading(const std::string& anchorDate) {
  LedgerGrid ledger;
  for (int c = 0; c < 5; ++c) ledger.StringGrid1.SetCell(c, 0, kHeaderRow[c]);
  ledger.StringGrid1.SetCell(kDateCol, kAnchorRow, anchorDate);
  return ledger;
}

// The rows the readers appended, all five cells each.
std::vector<Row> Entries(const LedgerGrid& ledger) {
  std::vector<Row> rows;
  // RowCursor is the last row filled. While it equals kAnchorRow no entry has been read and the
  // result is empty.
  for (int r = kAnchorRow + 1; r <= ledger.RowCursor; ++r) {
    Row row;
    for (int c = 0; c < 5; ++c) row.emplace_back(ledger.StringGrid1.Cell(c, r));
    rows.push_back(row);
  }
  return rows;
}

// A ledger folder in a fresh temporary folder, and the settings that point
// the ledger file there.
class LedgerFolder {
 public:
  LedgerFolder() { settings.CsvDir = folder.Bytes(); }

  // The program's spelling with a backslash, for its own file calls. NativeLedgerPath names the
  // same file for the standard library and system calls.
  std::string LedgerPath() const { return folder.Bytes() + "\\Dunvel.csv"; }
  std::filesystem::path NativeLedgerPath() const { return folder.Path() / "Dunvel.csv"; }
  std::string LedgerBytes() const { return ReadFileBytes(LedgerPath()); }
  void WriteLedgerBytes(const std::string& bytes) const { WriteFileBytes(LedgerPath(), bytes); }

  // The names in the folder, sorted: a save leaves nothing but the ledger
  // file and its backup.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<Row> ReadEntries(const std::string& anchorDate = "2008/05/01") const {
    LedgerGrid ledger = LedgerBeforeReading(anchorDate);
    ReadCsv(ledger, settings, kLedgerFileName);
    return Entries(ledger);
  }

  TempFolder folder;
  ProgramSettings settings;
};

TEST(LedgerFile, TwoEntriesComeBackWithTheirMarksAndMerchantsAndNoBalance) {
  LedgerFolder ledger;
  TStringGrid grid = GridOf({kHeaderRow,
                             {"2008/05/01", "", "", "120,000", ""},
                             {"2008/05/12 15:40:18", "**", "1,234", "118,766", "Shop, B"},
                             {"2008/05/13 09:00:00", "ok", "500", "118,266", "Corner"}});
  WriteCsv(grid, ledger.settings, kLedgerFileName);
  // The balance 118,766 is written but comes back empty below. A cell gets quotes where it holds a
  // comma: 1,234 has them, 500 does not.
  EXPECT_EQ(ledger.LedgerBytes(),
            kHeaderLine +
                "\r\n"
                "2008/05/01,,,\"120,000\",,\r\n"
                "2008/05/12 15:40:18,**,\"1,234\",\"118,766\",\"Shop, B\",\r\n"
                "2008/05/13 09:00:00,ok,500,\"118,266\",Corner,\r\n");
  EXPECT_EQ(ledger.ReadEntries(), (std::vector<Row>{
                                      {"2008/05/12 15:40:18", "**", "1,234", "", "Shop, B"},
                                      {"2008/05/13 09:00:00", "ok", "500", "", "Corner"},
                                  }));
}

TEST(LedgerFile, ReadsEntriesLineByLineByTheFieldRules) {
  LedgerFolder ledger;
  // A date needs 16 bytes: 2008/05/12 15:4 has 15 and its line is dropped. The unclosed quote
  // empties the payment and shifts 000 into the balance and 5000 into the merchant. In this file a
  // bare LF ends no line, so the entry of 05/14 disappears among the fields past the fifth of the
  // line before it. The byte 0x1A ends the file, and the entry behind it is not read.
  ledger.WriteLedgerBytes(kHeaderLine +
                          "\r\n"
                          "2008/05/12 15:4,,100,,fifteen bytes,\r\n"
                          "2008/05/12 15:40,,200,,sixteen bytes,\r\n"
                          "2008/05/12 15:40:18,**,300,999,more fields,extra,more,\r\n"
                          "2008/05/12 15:40:19,**,\"1,000,5000,unclosed quote,\r\n"
                          "\"\"2008/05/12 15:40:20,,1%2C234,,a%22b%2C c,\r\n"
                          "  2008/05/12 15:40:21 ,,400,, blanks ,  \r\n"
                          "2008/05/13 00:00:00,,1,,LF only,\n2008/05/14 00:00:00,,2,,B,\r\n"
                          "2008/05/15 00:00:00,,3,,last line\x1a"
                          "2008/05/16 00:00:00,,4,,after the end,\r\n");
  EXPECT_EQ(ledger.ReadEntries(), (std::vector<Row>{
                                      {"2008/05/12 15:40", "", "200", "", "sixteen bytes"},
                                      {"2008/05/12 15:40:18", "**", "300", "", "more fields"},
                                      {"2008/05/12 15:40:19", "**", "", "", "5000"},
                                      {"2008/05/12 15:40:20", "", "1,234", "", "a\"b, c"},
                                      {"2008/05/12 15:40:21 ", "", "400", "", "blanks "},
                                      {"2008/05/13 00:00:00", "", "1", "", "LF only"},
                                      {"2008/05/15 00:00:00", "", "3", "", "last line"},
                                  }));
}

// The header texts in UTF-8, as a spreadsheet saves them in that charset.
const std::string kUtf8Header =
    "\xe6\x97\xa5\xe6\x99\x82,\xe7\xa2\xba\xe8\xaa\x8d,\xe6\x94\xaf\xe6\x89\x95\xe3\x81\x84,"
    "\xe9\xa0\x90\xe9\x87\x91\xe6\xae\x8b\xe9\xab\x98,"
    "\xe5\x8a\xa0\xe7\x9b\x9f\xe5\xba\x97\xe5\x90\x8d";
// "ショップ" in UTF-8 and in CP932.
const std::string kShopUtf8 = "\xe3\x82\xb7\xe3\x83\xa7\xe3\x83\x83\xe3\x83\x97";
const std::string kShopCp932 = "\x83\x56\x83\x87\x83\x62\x83\x76";

TEST(LedgerFile, ALedgerThatASpreadsheetOrAScriptSavedReadsBackWhole) {
  struct Case {
    const char* what;
    std::string file;
  };
  const std::string header(kHeaderLine, 0, kHeaderLine.size() - 1);  // no comma at the end
  // At 300 bytes the merchant is longer than the comma rules can carry, so it comes back whole
  // only if the quoted form or the usual quoting is recognised.
  const std::string merchant(300, 'm');
  // The merchant Caf"e" ショップ in the usual quoting, in CP932 and UTF-8.
  const std::string cafe = "\"Caf\"\"e\"\" " + kShopCp932 + "\"";
  const std::string cafeUtf8 = "\"Caf\"\"e\"\" " + kShopUtf8 + "\"";
  // Four spellings of one ledger, checked against one list of rows. In the last, the first header
  // text is quoted alone: its two characters take 3 bytes each in UTF-8, hence substr(0, 6).
  const std::vector<Case> cases = {
      {"LF line ends, the program's own lines",
       kHeaderLine +
           "\n2008/05/01,**,,\"120,000\",,\n2008/05/12 15:40:18,**,\"1,234\",,\"Shop, B\",\n"
           "\"2008/06/04 19:30:00\",\"\",\"12,800\",\"\"," +
           cafe +
           ",\n"
           "\"2008/06/05 08:00:00\",\"\",\"700\",\"\",\"" +
           merchant + "\",\n"},
      {"the usual quoting, no comma at the ends, CR LF",
       header +
           "\r\n2008/05/01,**,,\"120,000\"\r\n2008/05/12 15:40:18,**,\"1,234\",,\"Shop, B\"\r\n"
           "2008/06/04 19:30:00,,\"12,800\",," +
           cafe +
           "\r\n"
           "2008/06/05 08:00:00,,700,," +
           merchant + "\r\n"},
      {"UTF-8 with a byte order mark",
       "\xef\xbb\xbf" + kUtf8Header +
           "\r\n2008/05/01,**,,\"120,000\",,\r\n"
           "2008/05/12 15:40:18,**,\"1,234\",,\"Shop, B\",\r\n2008/06/04 19:30:00,,\"12,800\",," +
           cafeUtf8 + "\r\n2008/06/05 08:00:00,,700,," + merchant + "\r\n"},
      {"UTF-8 without a mark, every text quoted, amounts without commas",
       "\"" + kUtf8Header.substr(0, 6) + "\"" + kUtf8Header.substr(6) +
           "\n\"2008/05/01\",\"**\",,120000\n\"2008/05/12 15:40:18\",\"**\",1234.0,,\"Shop, B\"\n"
           "\"2008/06/04 19:30:00\",,12800,," +
           cafeUtf8 +
           "\n"
           "\"2008/06/05 08:00:00\",,700,,\"" +
           merchant + "\"\n"},
  };
  const std::vector<Row> expected = {
      {"2008/05/12 15:40:18", "**", "1,234", "", "Shop, B"},
      {"2008/06/04 19:30:00", "", "12,800", "", "Caf\"e\" " + kShopCp932},
      {"2008/06/05 08:00:00", "", "700", "", merchant},
  };
  for (const Case& c : cases) {
    LedgerFolder ledger;
    ledger.WriteLedgerBytes(c.file);
    LedgerGrid read = LedgerBeforeReading("2008/05/01");
    EXPECT_TRUE(ReadCsv(read, ledger.settings, kLedgerFileName)) << c.what;
    EXPECT_EQ(Entries(read), expected) << c.what;
    EXPECT_EQ(read.StringGrid1.Cell(kCheckCol, kAnchorRow), "**") << c.what;
  }
}

TEST(LedgerFile, AmountsWithoutCommasGetThemBackOnlyInAFileAnotherProgramSaved) {
  struct Case {
    std::string payment;
    std::string read;
  };
  // A plain whole number gets its commas, with .0 or a bare point at its end taken off: 1234567
  // gives 1,234,567 and 1234. gives 1,234. A leading zero, a sign, a letter or a real fraction
  // leaves the text as it is.
  const Case cases[] = {{"12800", "12,800"}, {"1234567", "1,234,567"},
                        {"1234.0", "1,234"}, {"300", "300"},
                        {"1,234", "1,234"},  {"0", "0"},
                        {"0123", "0123"},    {"1234.5", "1234.5"},
                        {"12a4", "12a4"},    {"-1234", "-1234"},
                        {".0", ".0"},        {"1234.", "1,234"}};
  for (const Case& c : cases) {
    LedgerFolder ledger;
    // No header and a bare LF: another program's file. The second file has the header, CR LF and
    // the closing comma, and its payments must come back byte for byte.
    ledger.WriteLedgerBytes("2008/05/12 15:40:18,,\"" + c.payment + "\",,S\n");
    EXPECT_EQ(ledger.ReadEntries().at(0).at(kPaymentCol), c.read) << c.payment;
    ledger.WriteLedgerBytes(kHeaderLine + "\r\n2008/05/12 15:40:18,,\"" + c.payment + "\",,S,\r\n");
    EXPECT_EQ(ledger.ReadEntries().at(0).at(kPaymentCol), c.payment) << "the program's own file";
  }
}

TEST(LedgerFile, TheReaderSaysWhenALedgerIsNotAllUnderstood) {
  struct Case {
    const char* what;
    std::string file;
    bool understood;
  };
  // False means that some of the file did not reach the grid as it stood. 2008/5/12 15:40 has 15
  // bytes, one too few for an entry. A question mark in the merchant is no sign of a failed
  // conversion by itself; the last case but one has a character that CP932 lacks.
  const std::vector<Case> cases = {
      {"the program's own file",
       kHeaderLine + "\r\n2008/05/01,,,120,,\r\n2008/05/12 15:40:18,,1,,S,\r\n", true},
      {"an empty file", "", true},
      {"blank lines", "\r\n\r\n", true},
      {"a date a spreadsheet shortened", kHeaderLine + "\n2008/5/12 15:40,,1,,S,\n", false},
      {"a line of other text", "totals,,1000,,\r\n", false},
      {"a character without a CP932 form",
       "\xef\xbb\xbf" + kUtf8Header + "\n2008/05/12 15:40:18,,1,,\xf0\x9f\x98\x80\n", false},
      {"a question mark of its own", "\xef\xbb\xbf" + kUtf8Header + "\n2008/05/12 15:40:18,,1,,?\n",
       true},
  };
  for (const Case& c : cases) {
    LedgerFolder ledger;
    ledger.WriteLedgerBytes(c.file);
    LedgerGrid read = LedgerBeforeReading("2008/05/01");
    EXPECT_EQ(ReadCsv(read, ledger.settings, kLedgerFileName), c.understood) << c.what;
  }
}

TEST(LedgerFile, MapsMerchantNamesOnReading) {
  LedgerFolder ledger;
  // The two arrays are paired by index: mail name 3 gives display name 3. The whole merchant must
  // match, so ABC SHOPS keeps its text.
  ledger.settings.StoreMailNames[3] = "ABC SHOP";
  ledger.settings.StoreDisplayNames[3] = "Corner shop";
  ledger.WriteLedgerBytes(
      "2008/05/12 15:40:18,,100,,ABC SHOP,\r\n"
      "2008/05/12 15:40:19,,200,,ABC SHOPS,\r\n");
  EXPECT_EQ(ledger.ReadEntries(), (std::vector<Row>{
                                      {"2008/05/12 15:40:18", "", "100", "", "Corner shop"},
                                      {"2008/05/12 15:40:19", "", "200", "", "ABC SHOPS"},
                                  }));
}

TEST(LedgerFile, MapsARawIso2022JpMerchantByItsNameOnReading) {
  LedgerFolder ledger;
  ledger.settings.StoreMailNames[0] = "\x8E\x52\x93\x63\x8F\x91\x93\x58";  // 山田書店
  ledger.settings.StoreDisplayNames[0] = "Yamada Books";
  // The file holds undecoded bytes while StoreMailNames holds CP932, so the match has to be made
  // on the decoded name. The second text lacks the bytes =qE9, matches no name and comes back raw.
  const std::string raw = "&$4MxMQ2CLAE9!';3ED=qE9\x1B(B";
  const std::string other = "&$4MxMQ2CLAE9!';3ED\x1B(B";
  ledger.WriteLedgerBytes("2008/05/12 15:40:18,,100,," + raw + ",\r\n2008/05/12 15:40:19,,200,," +
                          other + ",\r\n");
  EXPECT_EQ(ledger.ReadEntries(), (std::vector<Row>{
                                      {"2008/05/12 15:40:18", "", "100", "", "Yamada Books"},
                                      {"2008/05/12 15:40:19", "", "200", "", other},
                                  }));
}

// A date of 10 bytes is too short for an entry anyway; the dates of 16 and 19 bytes show that the
// anchor line is kept out without that help. It has no payment or merchant, so it is no entry even
// after the anchor date has changed to 2008/06/01, but then its mark is not taken over.
TEST(LedgerFile, TheAnchorLineIsNeverAnEntryAndKeepsItsMarkWhileItsDateHolds) {
  struct Case {
    const char* what;
    std::string savedDate;
    std::string savedMark;
    std::string dateNow;
    std::string markAfterReading;
  };
  const std::vector<Case> cases = {
      {"a plain date", "2008/05/01", "**", "2008/05/01", "**"},
      {"a date of 16 bytes", "2008/05/01 00:00", "ok", "2008/05/01 00:00", "ok"},
      {"a full time stamp", "2008/05/01 00:00:00", "**", "2008/05/01 00:00:00", "**"},
      {"no mark", "2008/05/01 00:00:00", "", "2008/05/01 00:00:00", ""},
      {"the date changed since", "2008/05/01 00:00:00", "**", "2008/06/01 00:00:00", ""},
      {"no anchor date", "", "**", "", "**"},
      {"a mark the comma rules cannot carry", "2008/05/01 00:00:00", "\"**\"",
       "2008/05/01 00:00:00", "\"**\""},
  };
  const Row entry = {"2008/05/12 15:40:18", "", "1,234", "", "Shop"};
  for (const Case& c : cases) {
    LedgerFolder ledger;
    TStringGrid grid = GridOf({kHeaderRow, {c.savedDate, c.savedMark, "", "120,000", ""}, entry});
    WriteCsv(grid, ledger.settings, kLedgerFileName);
    LedgerGrid read = LedgerBeforeReading(c.dateNow);
    ReadCsv(read, ledger.settings, kLedgerFileName);
    EXPECT_EQ(Entries(read), std::vector<Row>{entry}) << c.what;
    EXPECT_EQ(read.StringGrid1.Cell(kCheckCol, kAnchorRow), c.markAfterReading) << c.what;
  }
}

TEST(LedgerFile, TheFirstLineDatedAsTheAnchorGivesItsMark) {
  LedgerFolder ledger;
  // Three lines carry the anchor date, with the marks **, none and ok. The first one decides;
  // neither the empty mark nor ok replaces it.
  ledger.WriteLedgerBytes(
      "2008/05/01,**,,120,,\r\n"
      "2008/05/01,,,,,\r\n"
      "2008/05/01,ok,,,,\r\n");
  LedgerGrid read = LedgerBeforeReading("2008/05/01");
  ReadCsv(read, ledger.settings, kLedgerFileName);
  EXPECT_EQ(read.StringGrid1.Cell(kCheckCol, kAnchorRow), "**");
  EXPECT_EQ(read.RowCursor, kAnchorRow);
}

TEST(LedgerFile, OnlyAPlainFileCountsAsTheLedgerFile) {
  LedgerFolder ledger;
  EXPECT_FALSE(LedgerFileExists(ledger.settings, kLedgerFileName));
  std::filesystem::create_directory(ledger.NativeLedgerPath());
  EXPECT_FALSE(LedgerFileExists(ledger.settings, kLedgerFileName));
  std::filesystem::remove(ledger.NativeLedgerPath());
  ledger.WriteLedgerBytes("");
  EXPECT_TRUE(LedgerFileExists(ledger.settings, kLedgerFileName));
}

// A grid as the program holds one: the header row, the anchor row, and
// entries of random cells, some with random dates and a few without payment.
TStringGrid RandomGrid(RandomCells& random, const std::string& anchorDate) {
  std::vector<Row> rows = {kHeaderRow, {anchorDate, random.Cell(), "", random.Cell(), ""}};
  size_t entries = random.Below(150);
  for (size_t i = 0; i < entries; ++i) {
    std::string date = random.Below(3) == 0 ? random.Cell() : random.TimeStamp();
    std::string payment = random.Cell();
    // Some empty payments are filled in, since a row with neither payment nor merchant is not read
    // back; those left empty test just that rule.
    if (payment.empty() && random.Below(4) != 0) payment = "1,000";
    rows.push_back({date, random.Cell(), payment, random.Cell(), random.Cell()});
  }
  return GridOf(rows);
}

TEST(LedgerFile, RandomGridsSurviveAWriteAndAReadByteForByte) {
  const std::string anchorDate = "2008/05/01";
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomCells random(seed);
    TStringGrid grid = RandomGrid(random, anchorDate);
    LedgerFolder ledger;
    WriteCsv(grid, ledger.settings, kLedgerFileName);

    // What reading must give: every row with a date of 16 bytes or more and a
    // payment or a merchant, balance dropped; the anchor row's mark.
    std::vector<Row> expected;
    // Row 0 needs no exception: the header's date cell has 4 bytes, under the 16 a date needs. The
    // anchor row falls out by its empty payment and merchant.
    for (int r = 0; r < grid.RowCount(); ++r) {
      Row row;
      for (int c = 0; c < 5; ++c) row.emplace_back(grid.Cell(c, r));
      if (row[kPaymentCol].empty() && row[kMerchantCol].empty()) continue;
      if (row[kDateCol].size() < 16) continue;
      row[kBalanceCol].clear();
      expected.push_back(row);
    }
    LedgerGrid read = LedgerBeforeReading(anchorDate);
    ReadCsv(read, ledger.settings, kLedgerFileName);
    ASSERT_EQ(Entries(read), expected);
    EXPECT_EQ(read.StringGrid1.Cell(kCheckCol, kAnchorRow), grid.Cell(kCheckCol, kAnchorRow));
  }
}

// A ledger of several megabytes, whose text already read goes back to the
// system while the rest is read: every entry comes back as it was written,
// those whose lines straddle the points where text goes back among them.
TEST(LedgerFile, ALedgerOfManyMegabytesReadsBackWhole) {
  std::vector<Row> rows = {kHeaderRow};
  for (int i = 0; i < 60000; ++i) {
    char date[32];
    // Row i = 100 gets 2008/10/17 04:04:40. The months run from 6 to 11, so no date equals the
    // anchor's in May. The merchant's length changes from row to row, which spreads the line ends
    // over many different offsets.
    std::snprintf(date, sizeof date, "2008/%02d/%02d %02d:%02d:%02d", 6 + i % 6, 1 + i % 28, i % 24,
                  i / 24 % 60, i % 60);
    rows.push_back({date, i % 3 == 0 ? "**" : "", std::to_string(1000 + i) + ",000", "",
                    "shop " + std::string(static_cast<size_t>(i % 37), 'a' + i % 26)});
  }
  LedgerFolder ledger;
  WriteCsv(GridOf(rows), ledger.settings, kLedgerFileName);
  ASSERT_GT(ledger.LedgerBytes().size(), size_t{3} << 20);
  rows.erase(rows.begin());
  EXPECT_EQ(ledger.ReadEntries(), rows);
}

void ExpectFileError(const std::function<void()>& call, const std::string& message,
                     const std::string& what) {
  try {
    call();
    ADD_FAILURE() << what << ": no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.what(), message) << what;
  }
}

const TStringGrid& NewGrid() {
  static const TStringGrid grid =
      GridOf({kHeaderRow, {"2008/05/12 15:40:18", "**", "999", "", "new \"entry\""}});
  return grid;
}

const std::string kOldLedger = kHeaderLine + "\r\n2008/05/01,,,120,,\r\n";

TEST(LedgerFile, ASaveIntoAMissingFolderFailsAndCreatesNothing) {
  LedgerFolder ledger;
  ledger.settings.CsvDir = ledger.folder.Bytes() + "\\missing";
  ExpectFileError([&] { WriteCsv(NewGrid(), ledger.settings, kLedgerFileName); },
                  "Invalid filename", "a missing folder");
  EXPECT_TRUE(ledger.Names().empty());

  // The documents folder that could not be found: the relative folder "Error!".
  std::filesystem::path before = std::filesystem::current_path();
  // A relative folder is looked up from the current one, so the test moves into the temporary
  // folder, where a folder created by mistake would show in Names(). The old folder is restored
  // before the last check because the setting holds for the whole process.
  std::filesystem::current_path(ledger.folder.Path());
  ledger.settings.CsvDir = "Error!";
  ExpectFileError([&] { WriteCsv(NewGrid(), ledger.settings, kLedgerFileName); },
                  "Invalid filename", "the folder Error!");
  std::filesystem::current_path(before);
  EXPECT_TRUE(ledger.Names().empty());
}

TEST(LedgerFile, ASaveOverAReadOnlyLedgerFailsAndLeavesItAsItWas) {
  LedgerFolder ledger;
  ledger.WriteLedgerBytes(kOldLedger);
  // On POSIX a rename asks for rights on the folder, not on the file it replaces, so a save by
  // rename would go through unless the ledger's own mode is looked at first. Neither a backup nor
  // a temporary file may remain.
  ASSERT_EQ(::chmod(ledger.NativeLedgerPath().c_str(), 0444), 0);
  ExpectFileError([&] { WriteCsv(NewGrid(), ledger.settings, kLedgerFileName); },
                  "File access denied", "a read-only ledger file");
  EXPECT_EQ(ledger.LedgerBytes(), kOldLedger);
  EXPECT_EQ(ledger.Names(), std::vector<std::string>{"Dunvel.csv"});
  struct stat info {};
  ASSERT_EQ(::stat(ledger.NativeLedgerPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

TEST(LedgerFile, ANewLedgerFileGetsTheModeOfAPlainCreate) {
  LedgerFolder ledger;
  // A plain create asks for 0666; without the bits of 027 that is 0640. A temporary file made with
  // 0600 and renamed into place would fail here. The umask holds for the whole process, so it is
  // put back right after the save.
  mode_t saved = ::umask(027);
  WriteCsv(NewGrid(), ledger.settings, kLedgerFileName);
  ::umask(saved);
  struct stat info {};
  ASSERT_EQ(::stat(ledger.NativeLedgerPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(LedgerFile, ASaveThatFailsOnTheWayLeavesTheOldLedgerAndNoTemporaryFile) {
  struct Case {
    const char* what;
    FileOp op;
    int err;
    std::string pathPart;
    std::string message;
  };
  // The ledger's own temporary file, not the backup's.
  const std::string temp = "/.Dunvel.csv.";
  // Each fault hits one step of the save, in the order create, write, flush, close, rename. A full
  // disk may be reported as late as the flush or the close, so these results count too before the
  // old file is replaced.
  const std::vector<Case> cases = {
      {"creating the temporary file", FileOp::Open, EMFILE, temp, "Too many open files"},
      {"writing", FileOp::Write, ENOSPC, temp, "Disk full"},
      {"flushing to disk", FileOp::Fsync, EDQUOT, temp, "Disk full"},
      {"closing", FileOp::Close, ENOSPC, temp, "Disk full"},
      {"putting it in place while another program holds the file", FileOp::Rename, EBUSY,
       "Dunvel.csv", "I/O error 32"},
  };
  for (const Case& c : cases) {
    LedgerFolder ledger;
    ledger.WriteLedgerBytes(kOldLedger);
    {
      FaultScope faults;
      // The fault lives in its own block, apart from the reading of the results below.
      // FaultsFired() shows that the save came to this step and met the fault once.
      InjectFault(c.op, c.err, c.pathPart);
      ExpectFileError([&] { WriteCsv(NewGrid(), ledger.settings, kLedgerFileName); }, c.message,
                      c.what);
      EXPECT_EQ(FaultsFired(), 1) << c.what;
    }
    EXPECT_EQ(ledger.LedgerBytes(), kOldLedger) << c.what;
    // The backup is made before the ledger's temporary file is opened, so it is there after each
    // of these failures and holds the old bytes. It sorts first because - comes before . in ASCII.
    EXPECT_EQ(ledger.Names(), (std::vector<std::string>{"Dunvel-backup.csv", "Dunvel.csv"}))
        << c.what;
    EXPECT_EQ(ReadFileBytes(ledger.folder.Bytes() + "\\Dunvel-backup.csv"), kOldLedger) << c.what;
  }
}

// What a save changes in a folder: its names, their sizes and change times.
std::string FolderState(const std::filesystem::path& folder) {
  std::vector<std::string> entries;
  // Files come and go while another process saves. The error code keeps a failure to open the
  // folder from throwing, and a file gone before its stat is passed over.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    struct stat info {};
    if (::stat(entry.path().c_str(), &info) != 0) continue;
    entries.push_back(entry.path().filename().string() + " " + std::to_string(info.st_size) + " " +
                      std::to_string(info.st_mtim.tv_sec) + "." +
                      std::to_string(info.st_mtim.tv_nsec));
  }
  std::sort(entries.begin(), entries.end());
  std::string state;
  for (const std::string& e : entries) state += e + "\n";
  return state;
}

TEST(LedgerFile, ASaveKilledHalfWayLeavesTheOldOrTheNewLedgerWhole) {
  // Two ledgers of several megabytes, so that writing and flushing take long
  // enough for a kill to land in them.
  RandomCells random(7);
  std::vector<Row> rowsA = {kHeaderRow};
  std::vector<Row> rowsB = {kHeaderRow};
  for (int i = 0; i < 4000; ++i) {
    rowsA.push_back({random.TimeStamp(), "**", "1,000", "", random.Bytes(1500)});
    rowsB.push_back({random.TimeStamp(), "", "2,000", "", random.Bytes(1000)});
  }
  const TStringGrid grids[2] = {GridOf(rowsA), GridOf(rowsB)};
  LedgerFolder ledger;
  std::string ledgers[2];
  for (int i = 0; i < 2; ++i) {
    WriteCsv(grids[i], ledger.settings, kLedgerFileName);
    ledgers[i] = ledger.LedgerBytes();
  }

  // Each kill comes a chosen time after the save first touches the folder,
  // so that it lands in the writing, the flush or the replace rather than
  // while the lines are being made.
  int current = 1;  // the ledger in place
  const int delaysMicroseconds[] = {0, 50, 150, 400, 1000, 2000, 3500, 5000, 8000, 15000, 50000};
  for (int delay : delaysMicroseconds) {
    SCOPED_TRACE("kill " + std::to_string(delay) + " us after the first change");
    int next = 1 - current;
    std::string before = FolderState(ledger.folder.Path());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test runner: _exit ends it at once, without running
    // destructors or flushing output buffers copied from the parent. A save that throws shows up
    // as status 1.
    if (child == 0) {
      try {
        WriteCsv(grids[next], ledger.settings, kLedgerFileName);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    // Polls until the save first changes the folder or the child ends. If the folder changed,
    // waitpid is not called in that round and ended stays 0; if the child ended first, ended holds
    // its pid and status is already filled in.
    while (FolderState(ledger.folder.Path()) == before &&
           (ended = ::waitpid(child, &status, WNOHANG)) == 0) {
      ::usleep(20);
    }
    // Only a child not yet collected may be signalled, since afterwards its pid could belong to
    // another process. One that finished in the meantime still waits to be collected, so the kill
    // changes nothing and waitpid gives its normal exit status.
    if (ended == 0) {
      ::usleep(static_cast<useconds_t>(delay));
      ::kill(child, SIGKILL);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    std::string bytes = ledger.LedgerBytes();
    // A comparison inside ASSERT_TRUE, since ASSERT_EQ would print megabytes on a failure.
    ASSERT_TRUE(bytes == ledgers[0] || bytes == ledgers[1])
        << "the file holds " << bytes.size() << " bytes of neither ledger";
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(bytes, ledgers[next]) << "a finished save left the old ledger";
    }
    // The bytes decide, not the exit status: a kill can land after the replace but before the
    // exit. The next round then again saves the ledger that is not in place, so old and new can be
    // told apart.
    if (bytes == ledgers[next]) current = next;
  }
}

// Reads a bad ledger file, saves the grid as the close action would and
// reads that back: the second reading gives what the first put in the grid.
std::vector<Row> ReadSaveAndReadAgain(const LedgerFolder& ledger) {
  LedgerGrid first = LedgerBeforeReading("2008/05/01");
  ReadCsv(first, ledger.settings, kLedgerFileName);
  WriteCsv(first.StringGrid1, ledger.settings, kLedgerFileName);
  std::vector<Row> again = ledger.ReadEntries();
  EXPECT_EQ(again, Entries(first));
  return again;
}

TEST(LedgerFile, BadFilesAreReadByTheRulesAndSavedAsTheGridHoldsThem) {
  RandomCells random(11);
  std::string noLineEnds = random.Bytes(1 << 20);
  for (char& b : noLineEnds)
    if (b == '\r' || b == '\x1a') b = ',';
  std::string nulBytes = Literal("2008/05/12 15:40:18\0,\0**,1\0,,\0shop\0,\r\n") +
                         std::string(1000, '\0') + "\r\n" +
                         Literal(
                             "\0\0"
                             "2008/05/12 15:40:19,,2,,x,");
  const std::vector<std::string> files = {
      random.Bytes(1 << 20), noLineEnds, nulBytes,
      std::string(1 << 20, ',') + "\r\n" + std::string(1 << 20, '"')};
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    LedgerFolder ledger;
    ledger.WriteLedgerBytes(files[i]);
    // No rows are listed for these files; the check is inside the helper, where the second reading
    // must equal the first.
    ReadSaveAndReadAgain(ledger);
  }
}

TEST(LedgerFile, NulBytesInsideFieldsStay) {
  LedgerFolder ledger;
  // The two NULs at the start of the line are trimmed; those after the date, after the 2 and
  // between x and y stay, as more of the line follows them. The date therefore comes back with 20
  // bytes.
  ledger.WriteLedgerBytes(
      Literal("\0\0"
              "2008/05/12 15:40:19\0,**,2\0\0,,x\0y,\0\r\n"));
  EXPECT_EQ(ReadSaveAndReadAgain(ledger),
            (std::vector<Row>{
                {Literal("2008/05/12 15:40:19\0"), "**", Literal("2\0\0"), "", Literal("x\0y")}}));
}

TEST(LedgerFile, LinesOfAMegabyteAreReadByTheRules) {
  const std::string mega(1 << 20, 'q');
  LedgerFolder ledger;
  // Line three: the first call takes 254 bytes, drops one and keeps 255; the second takes 254 of
  // these and nothing is left, so payment and merchant are empty and the line is skipped. Line
  // four: no closing quote within 255 bytes gives an empty date and nothing after it.
  ledger.WriteLedgerBytes("2008/05/12 15:40:18,**,1000,,Shop," + mega + "\r\n" +  // rest cut
                          mega + ",**,5,,M,\r\n" +  // a long first field
                          mega + "\r\n" +           // no comma: two fields of 254 bytes, no payment
                          "\"" + mega + "\",,6,,N,\r\n");  // an unclosed quote within 255 bytes
  EXPECT_EQ(ReadSaveAndReadAgain(ledger),
            (std::vector<Row>{{"2008/05/12 15:40:18", "**", "1000", "", "Shop"},
                              {mega, "**", "5", "", "M"}}));
}

TEST(LedgerFile, AHundredMegabyteLineIsReadInOnePass) {
  std::string line = "2008/05/12 15:40:18,**,1000,,Shop,";
  line.resize(100 << 20, 'x');
  // About 100,000 commas and quotes are spread over the line, a quote where the offset divides by
  // 3000 and a comma elsewhere. A reader that searched or copied the rest again at each of them
  // would handle trillions of bytes.
  for (size_t at = 1000; at < line.size(); at += 1000) line[at] = at % 3000 == 0 ? '"' : ',';
  line += "\r\n2008/05/12 15:40:19,,1,,B,";
  LedgerFolder ledger;
  ledger.WriteLedgerBytes(line);
  line.clear();
  line.shrink_to_fit();
  EXPECT_EQ(ReadSaveAndReadAgain(ledger),
            (std::vector<Row>{{"2008/05/12 15:40:18", "**", "1000", "", "Shop"},
                              {"2008/05/12 15:40:19", "", "1", "", "B"}}));
}

}  // namespace
