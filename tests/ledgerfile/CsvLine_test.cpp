/*
 * Checks that a row of cells survives being written as one line and read back. AppendCsvLine picks
 * one of three forms: the comma form if the comma rules read it back unchanged, a form with each
 * cell quoted if they would not, and a form of % escapes behind two quotes where a line break
 * would spoil both. SplitCsvLine tells the forms apart and falls back to the comma rules, while
 * SplitForeignCsvLine also takes the usual quoting of other programs. Tables fix the exact bytes;
 * random rows then pass through the text-line splitter as well.
 */
#include "ledgerfile/CsvLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledgerfile/CsvField.h"
#include "platform/TextFile.h"
#include "tests/ledgerfile/RandomCells.h"

namespace {

using Cells = std::vector<std::string>;

std::string Line(const Cells& cells) {
  std::vector<std::string_view> views(cells.begin(), cells.end());
  std::string line;
  AppendCsvLine(line, views);
  return line;
}

// The plain form as the ledger file has always held it: each cell through
// QuoteCsvField, then a comma.
std::string Plain(const Cells& cells) {
  std::string line;
  for (const std::string& cell : cells) line += QuoteCsvField(cell) + ",";
  return line;
}

CsvFields Fields(const Cells& cells) {
  CsvFields fields;
  // A reader returns a fixed number of fields: cells past them are dropped and missing ones stay
  // empty, so shorter and longer rows can be compared too.
  for (size_t i = 0; i < fields.size() && i < cells.size(); ++i) fields[i] = cells[i];
  return fields;
}

const std::string kStamp = "2008/05/12 15:40:18";
// The header texts in CP932, each followed by a comma.
const std::string kHeaderLine =
    "\x93\xfa\x8e\x9e,\x8a\x6d\x94\x46,\x8e\x78\x95\xa5\x82\xa2,"
    "\x97\x61\x8b\xe0\x8e\x63\x8d\x82,\x89\xc1\x96\xbf\x93\x58\x96\xbc,";
// Raw ISO-2022-JP bytes as the mails give merchants: "$," is one character.
const std::string kJisWithComma = "\x1b$B$,\x1b(B";
// Raw ISO-2022-JP bytes with a comma and a double quote ("!\"" is one character).
const std::string kJisWithCommaAndQuote = "\x1b$B$,!\"\x1b(B";

struct LineCase {
  const char* what;
  Cells cells;
  std::string line;
};

// Each case runs both ways: the cells must give exactly this line, and the line must give the
// cells back.
void ExpectLines(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    std::string line = Line(c.cells);
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(SplitCsvLine(line), Fields(c.cells)) << c.what;
  }
}

// A line and the fields a reader takes from it.
struct ReadCase {
  const char* what;
  std::string line;
  CsvFields fields;
};

void ExpectReads(const std::vector<ReadCase>& cases, CsvFields (*split)(std::string_view)) {
  for (const ReadCase& c : cases) EXPECT_EQ(split(c.line), c.fields) << c.what;
}

// The longest merchant that fits follows from the 255 bytes the comma rules keep behind the first
// comma: three commas and 252 bytes fill them, and just the final comma is cut off, which the last
// field does not need. The blank in "Shop " is kept because trimming touches the line ends alone.
TEST(CsvLine, RowsThatReadBackWholeKeepTheCommaSeparatedForm) {
  ExpectLines({
      {"an entry", {kStamp, "", "1,234", "", "Shop, B"}, kStamp + ",,\"1,234\",,\"Shop, B\","},
      {"the header row",
       {"\x93\xfa\x8e\x9e", "\x8a\x6d\x94\x46", "\x8e\x78\x95\xa5\x82\xa2",
        "\x97\x61\x8b\xe0\x8e\x63\x8d\x82", "\x89\xc1\x96\xbf\x93\x58\x96\xbc"},
       kHeaderLine},
      {"the anchor row", {"2008/05/01", "**", "", "120,000", ""}, "2008/05/01,**,,\"120,000\",,"},
      {"a mark and blanks before a comma",
       {kStamp, "ok", "500", "1,000", "Shop "},
       kStamp + ",ok,500,\"1,000\",Shop ,"},
      {"a leading blank inside quotes survives",
       {kStamp, "", "1,000", "", " A,B"},
       kStamp + ",,\"1,000\",,\" A,B\","},
      {"an empty row", {"", "", "", "", ""}, ",,,,,"},
      {"raw JIS bytes with a comma",
       {kStamp, "", "700", "", kJisWithComma},
       kStamp + ",,700,,\"" + kJisWithComma + "\","},
      {"an LF inside a cell", {kStamp, "", "1", "", "a\nb"}, kStamp + ",,1,,a\nb,"},
      {"a merchant of 252 bytes still fits",
       {kStamp, "", "", "", std::string(252, 'm')},
       kStamp + ",,,," + std::string(252, 'm') + ","},
      {"more than five columns", {kStamp, "", "1", "", "m", "x,y"}, kStamp + ",,1,,m,\"x,y\","},
  });
}

// A merchant of 253 bytes would lose its last m to the 255-byte cut. A leading blank or control
// byte would be trimmed once its field stands at the front of the line. The date of two quotes and
// x shows that a quoted line can begin with two quotes as well; its further raw quotes tell it
// from the escaped form.
TEST(CsvLine, RowsTheCommaSeparatedFormWouldChangeAreQuoted) {
  const std::string q = "\"";
  ExpectLines({
      {"a comma and a double quote",
       {kStamp, "", "1,234", "", kJisWithCommaAndQuote},
       q + kStamp + "\",\"\",\"1,234\",\"\",\"\x1b$B$,!\"\"\x1b(B\","},
      {"a double quote alone",
       {kStamp, "", "500", "", "a\"b"},
       q + kStamp + "\",\"\",\"500\",\"\",\"a\"\"b\","},
      {"a leading blank",
       {kStamp, " *", "500", "", "S"},
       q + kStamp + "\",\" *\",\"500\",\"\",\"S\","},
      {"raw JIS bytes, which begin with a control byte",
       {kStamp, "", "700", "", "\x1b$B$3\x1b(B"},
       q + kStamp + "\",\"\",\"700\",\"\",\"\x1b$B$3\x1b(B\","},
      {"a merchant of 253 bytes no longer fits",
       {kStamp, "", "", "", std::string(253, 'm')},
       q + kStamp + "\",\"\",\"\",\"\",\"" + std::string(253, 'm') + "\","},
      {"a date that begins with two quotes",
       {"\"\"x", "", "1", "", "m"},
       "\"\"\"\"\"x\",\"\",\"1\",\"\",\"m\","},
      {"control bytes",
       {std::string("\0d", 2), "\t", "\x7f", "", "\x01"},
       std::string("\"\0d\",\"\t\",\"\x7f\",\"\",\"\x01\",", 20)},
      {"more than five columns",
       {"\"", "", "", "", "", "x,\""},
       "\"\"\"\",\"\",\"\",\"\",\"\",\"x,\"\"\","},
  });
}

// A raw CR or 0x1A would end the line or the file for the reader. The escaped form writes such
// bytes, commas, quotes and % itself as % and two upper-case hex digits: 1,234 becomes 1%2C234, so
// a raw comma can only separate cells.
TEST(CsvLine, RowsWithALineBreakInACellAreEscaped) {
  ExpectLines({
      {"line and file ends and the escape byte",
       {kStamp, "", "1", "", "a\r\nb\x1a%"},
       "\"\"" + kStamp + ",,1,,a%0D%0Ab%1A%25,"},
      {"an LF and a double quote",
       {kStamp, "", "1,234", "", "a\"\nb"},
       "\"\"" + kStamp + ",,1%2C234,,a%22%0Ab,"},
      {"a CR past the fifth cell",
       {kStamp, "", "1", "", "m", "\r"},
       "\"\"" + kStamp + ",,1,,m,%0D,"},
  });
}

// A line counts as quoted only if it fits the form from its first byte to the final comma.
// "a"b","c", does not: by the comma rules the first field is a, the b and its quote are dropped,
// and the second field is c.
TEST(CsvLine, ReadsTheQuotedFormAndLeavesLinesThatOnlyResembleItToTheCommaRules) {
  const std::string mega(1 << 20, 'q');
  const std::vector<ReadCase> cases = {
      {"cells past the fifth", "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",", {"a", "b", "c", "d", "e"}},
      {"fewer cells", "\"a\"\"\",", {"a\"", "", "", "", ""}},
      {"a cell of a megabyte", "\"a\",\"\",\"1\",\"\",\"" + mega + "\",", {"a", "", "1", "", mega}},
      // The comma rules read these, each quote opening or closing a field.
      {"no comma at the end", "\"a\",\"b\"", {"a", "b", "", "", ""}},
      {"a field without quotes", "\"a\",b,\"c\",", {"a", "b", "c", "", ""}},
      {"a quote inside, not doubled", "\"a\"b\",\"c\",", {"a", "c", "", "", ""}},
      {"blanks before the line", " \"a\"\"\",", {"a", "", "", "", ""}},
  };
  ExpectReads(cases, SplitCsvLine);
}

// The usual quoting has no 255-byte limit, no trimming and no need of a final comma. A line that
// does not fit it goes to the program's own rules: in Shop "X" the bytes before the quote are
// dropped and X remains.
TEST(CsvLine, ReadsLinesOtherProgramsWriteByTheUsualQuoting) {
  const std::string mega(1 << 20, 'q');
  const std::vector<ReadCase> cases = {
      {"quotes where needed",
       kStamp + ",,\"1,234\",,\"Caf\"\"e\"\" \"\"M\"\", B\"",
       {kStamp, "", "1,234", "", "Caf\"e\" \"M\", B"}},
      {"every text quoted",
       "\"" + kStamp + "\",\"**\",\"500\",,\"S\"",
       {kStamp, "**", "500", "", "S"}},
      {"blanks kept", kStamp + ", *,500,, lead ", {kStamp, " *", "500", "", " lead "}},
      {"a long line", kStamp + ",,1,," + mega, {kStamp, "", "1", "", mega}},
      {"the header without the last comma",
       "\x93\xfa\x8e\x9e,\x8a\x6d\x94\x46,\x8e\x78\x95\xa5\x82\xa2,"
       "\x97\x61\x8b\xe0\x8e\x63\x8d\x82,"
       "\x89\xc1\x96\xbf\x93\x58\x96\xbc",
       {"\x93\xfa\x8e\x9e", "\x8a\x6d\x94\x46", "\x8e\x78\x95\xa5\x82\xa2",
        "\x97\x61\x8b\xe0\x8e\x63\x8d\x82", "\x89\xc1\x96\xbf\x93\x58\x96\xbc"}},
      // Not the usual quoting: the program's own forms and rules.
      {"an escaped line", "\"\"" + kStamp + ",,1%2C234,,a%22b,", {kStamp, "", "1,234", "", "a\"b"}},
      {"a stray quote", kStamp + ",,500,,Shop \"X\",", {kStamp, "", "500", "", "X"}},
  };
  ExpectReads(cases, SplitForeignCsvLine);
}

// One bad byte or escape hands the whole line to the comma rules. There the two quotes open and
// close an empty field, so ""a%2c,b, gives an empty text and then b.
TEST(CsvLine, ReadsEscapedLinesAndLeavesOtherLinesToTheCommaRules) {
  const std::vector<ReadCase> cases = {
      {"blanks around an escaped line", "  \"\"a,b%2C,c,d,e,  ", {"a", "b,", "c", "d", "e"}},
      {"cells past the fifth", "\"\"a,b,c,d,e,f,", {"a", "b", "c", "d", "e"}},
      {"fewer cells", "\"\"a%25,", {"a%", "", "", "", ""}},
      // Lines no writer of the escaped form makes: the comma rules read them,
      // which take an empty first field from two leading quotes.
      {"no comma at the end", "\"\"a,b", {"", "b", "", "", ""}},
      {"the marker alone", "\"\"", {"", "", "", "", ""}},
      {"a raw double quote", "\"\"" + kStamp + ",,1,,a\"b,", {"", "", "1", "", ""}},
      {"a lower-case escape", "\"\"a%2c,b,", {"", "b", "", "", ""}},
      {"a bad escape", "\"\"a%G0,b,", {"", "b", "", "", ""}},
      {"a cut escape", "\"\"a%2,b,", {"", "b", "", "", ""}},
      {"a raw control byte",
       "\"\"a\x01"
       "b,c,",
       {"", "c", "", "", ""}},
  };
  ExpectReads(cases, SplitCsvLine);
}

// A line as the file gives it back: the text-line splitter must return it
// whole, as one line.
std::string ReadAsFileLine(const std::string& line) {
  // A raw CR or 0x1A left in the line would cut it here, giving a shorter first line or a second
  // one. The result is copied because a view owns no bytes and this buffer ends with the function.
  std::string bytes;
  AppendLine(bytes, line);
  TextLines lines(bytes);
  std::string_view first;
  std::string_view second;
  EXPECT_TRUE(lines.Next(first));
  EXPECT_FALSE(lines.Next(second));
  return std::string(first);
}

TEST(CsvLine, EveryRowSurvivesAWriteAndARead) {
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    RandomCells random(seed);
    Cells cells(1 + random.Below(7));
    for (std::string& cell : cells) cell = random.Cell();
    std::string line = Line(cells);
    ASSERT_EQ(SplitCsvLine(ReadAsFileLine(line)), Fields(cells)) << "seed " << seed;
  }
}

TEST(CsvLine, RowsOfPlainCellsOnAShortLineAreWrittenByTheCommaRules) {
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    RandomCells random(seed);
    Cells cells(5);
    for (std::string& cell : cells) cell = random.PlainSafeCell(60);
    std::string plain = Plain(cells);
    // A plain line of 256 bytes holds at most 255 behind its first comma, even with an empty first
    // cell; a longer one may be cut on reading and so take another form.
    if (plain.size() > 256) continue;  // past the rest the comma rules keep
    ASSERT_EQ(Line(cells), plain) << "seed " << seed;
  }
}

}  // namespace
