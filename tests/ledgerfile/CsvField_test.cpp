/*
 * Checks the comma rules by which a ledger line is taken apart and written. NextCsvField removes
 * one field from the front of the line it is given and leaves the rest there, so a line is read by
 * one call per column; the tests compare both the field and the shortened line. QuoteCsvField and
 * CommasToSpaces belong to the writing side, where a text with both commas and quotes loses its
 * commas because the reader knows no escape for a quote.
 */
#include "ledgerfile/CsvField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Repeat(char c, size_t n) {
  return std::string(n, c);
}

// The header texts "日時", "確認", "支払い", "預金残高", "加盟店名" in CP932.
const std::vector<std::string> kHeaderTexts = {
    "\x93\xfa\x8e\x9e",
    "\x8a\x6d\x94\x46",
    "\x8e\x78\x95\xa5\x82\xa2",
    "\x97\x61\x8b\xe0\x8e\x63\x8d\x82",
    "\x89\xc1\x96\xbf\x93\x58\x96\xbc",
};

TEST(NextCsvField, TakesTheEntryLineApartCallByCall) {
  struct Step {
    std::string field;
    std::string lineAfter;
  };
  // In the second call the quote stands after the first comma, so that call yields an empty field
  // and leaves "1,234" whole for the third.
  std::string line = "2008/05/12 15:40:18,,\"1,234\",,\"Shop, B\",";
  const std::vector<Step> steps = {
      {"2008/05/12 15:40:18", ",\"1,234\",,\"Shop, B\","},
      {"", "\"1,234\",,\"Shop, B\","},
      {"1,234", ",\"Shop, B\","},
      {"", "\"Shop, B\","},
      {"Shop, B", ""},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i + 1));
    EXPECT_EQ(NextCsvField(line), steps[i].field);
    EXPECT_EQ(line, steps[i].lineAfter);
  }
}

TEST(NextCsvField, SplitsTheHeaderLineIntoTheFiveHeaderTexts) {
  std::string line;
  for (const std::string& text : kHeaderTexts) line += text + ",";
  // Splitting by bytes is enough here: the second byte of a CP932 character is 0x40 or higher, so
  // it can be neither a comma nor a quote.
  for (const std::string& text : kHeaderTexts) EXPECT_EQ(NextCsvField(line), text);
  EXPECT_EQ(line, "");
}

// One call: the line before, the field taken and the line after.
struct FieldCase {
  const char* what;
  std::string line;
  std::string field;
  std::string lineAfter;
};

void ExpectFieldCases(const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(NextCsvField(line), c.field) << c.what;
    EXPECT_EQ(line, c.lineAfter) << c.what;
  }
}

// Bytes 0x00 to 0x20 go from both ends of the whole line, not of each field. Where char is signed,
// bytes from 0x80 up are negative, and a plain comparison with a blank would trim them too; the
// 0xA0 case would show that.
TEST(NextCsvField, TrimsBlanksAndControlBytesAtTheLineEndsOnly) {
  ExpectFieldCases({
      {"empty line", "", "", ""},
      {"blanks only", " \t\r\n ", "", ""},
      {"leading blanks and controls go",
       " \t\x01\x1f"
       "abc,def",
       "abc", "def"},
      {"blanks before the comma stay", "abc  ,def", "abc  ", "def"},
      {"the rest keeps its leading blanks until the next call", "a,  b", "a", "  b"},
      {"trailing blanks and NUL go", std::string("abc\x00 \x00", 6), "abc", ""},
      {"NUL inside stays",
       std::string("a\x00"
                   "b,c",
                   5),
       std::string("a\x00"
                   "b",
                   3),
       "c"},
      {"DEL and high bytes are not trimmed", "\x7f\x81\x40,\xa0", "\x7f\x81\x40", "\xa0"},
      {"an empty field", ",x,", "", "x,"},
  });
}

// Only a quote before the first comma opens a field, the next quote closes it, and whatever
// follows up to the comma is dropped. Thus ""ab"c",d gives an empty field and leaves d.
TEST(NextCsvField, ReadsQuotedFieldsWithoutEscapes) {
  ExpectFieldCases({
      {"a quoted field with commas", "\"a,b\",c", "a,b", "c"},
      {"bytes before the opening quote are dropped", "ab\"cd\"ef,g", "cd", "g"},
      {"bytes between the closing quote and the comma are dropped", "\"cd\"ef,g", "cd", "g"},
      {"a quote after the first comma belongs to a later field", "ab,\"c", "ab", "\"c"},
      {"a doubled quote is an empty quoted field", "\"\"ab\"c\",d", "", "d"},
      {"a quote in the middle ends nothing", "\"a\"b\"c,d", "a", "d"},
      {"no closing quote: empty, the rest from the first comma", "\"bc,d,e", "", "d,e"},
      {"no closing quote and no comma: empty, nothing left", "\"bcd", "", ""},
      {"quote but no comma", "a\"b\"", "b", ""},
  });
}

// Positions count from 1. With 254 a, X and 100 b there is no comma: the field is the 254 a, X is
// lost and the b remain. Behind a comma the rest keeps 255 bytes: 254 p and a comma fit exactly,
// the q after them does not.
TEST(NextCsvField, CutsTheRestTo255BytesAndAFieldWithoutCommaTo254) {
  const std::string a254 = Repeat('a', 254);
  const std::string b255 = Repeat('b', 255);
  const std::string p254 = Repeat('p', 254);
  ExpectFieldCases({
      {"no comma: 254 bytes, the 255th dropped, the rest from 256", a254 + "X" + Repeat('b', 100),
       a254, Repeat('b', 100)},
      {"no comma: the rest is cut to bytes 256 to 510", a254 + "X" + b255 + "Y" + Repeat('c', 89),
       a254, b255},
      {"no comma, 255 bytes in all: the last byte is lost", Repeat('a', 255), a254, ""},
      {"a comma far out is still found", Repeat('q', 1000) + ",rest", Repeat('q', 1000), "rest"},
      {"the rest after the comma is cut to 255", "d," + p254 + ",q", "d", p254 + ","},
      {"a rest that ends in blanks after the cut", "x," + Repeat('p', 253) + "  q", "x",
       Repeat('p', 253) + "  "},
      {"a quote at 254 before no comma opens a field", Repeat('a', 253) + "\"b\"", "b", ""},
      {"a quote at 255 does not", Repeat('a', 254) + "\"b\"", a254, "b\""},
      {"a quoted field is cut 255 bytes after its quote", "\"" + Repeat('a', 253) + "\",z",
       Repeat('a', 253), ""},
      {"a quoted field longer than that reads as empty", "\"" + Repeat('a', 300) + "\",z", "", ""},
  });
  // The next call on a cut rest: a field of 254 bytes again, the 255th lost.
  std::string line = b255;
  EXPECT_EQ(NextCsvField(line), Repeat('b', 254));
  EXPECT_EQ(line, "");
}

TEST(NextCsvField, AnUnclosedQuoteEmptiesItsFieldAndShiftsTheFieldsAfterIt) {
  std::string line = "2008/05/12 15:40:18,**,\"1,000,5000,Shop,";
  std::vector<std::string> fields;
  // The unclosed quote empties its own field and leaves the line from 000 on, so the last two
  // calls return 000 and 5000 and Shop is never reached.
  for (int i = 0; i < 5; ++i) fields.push_back(NextCsvField(line));
  EXPECT_EQ(fields, (std::vector<std::string>{"2008/05/12 15:40:18", "**", "", "000", "5000"}));
}

TEST(QuoteCsvField, QuotesTextsWithCommasUnlessTheyHoldAQuote) {
  struct Case {
    std::string text;
    std::string written;
  };
  // A comma alone calls for quotes; with a quote in the text as well, A,"B",C is written A "B" C.
  // The rule looks at bytes, so a comma or quote that is half of a two-byte character counts like
  // any other.
  const std::vector<Case> cases = {
      {"", ""},
      {"abc", "abc"},
      {"a\"b", "a\"b"},
      {"\"", "\""},
      {"A,B", "\"A,B\""},
      {"1,234", "\"1,234\""},
      {",", "\",\""},
      {"A,\"B\",C", "A \"B\" C"},
      {"\",\"", "\" \""},
      // Raw ISO-2022-JP bytes of a merchant: "$," and "!\"" are two characters.
      {"\x1b$B$,!\"\x1b(B", "\x1b$B$ !\"\x1b(B"},
      {"\x1b$B$,\x1b(B", "\"\x1b$B$,\x1b(B\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteCsvField(c.text), c.written) << c.text;
}

TEST(CommasToSpaces, KeepsAtMost512BytesAfterEachComma) {
  struct Case {
    const char* what;
    std::string text;
    std::string result;
  };
  // In the fifth case 100 a, the second comma and 411 b make up the 512 bytes kept after the first
  // comma; the second comma brings no further 512.
  const std::vector<Case> cases = {
      {"no comma", "abc", "abc"},
      {"every comma", "a,b,,c,", "a b  c "},
      {"the tail after a comma is cut", "x," + Repeat('y', 600), "x " + Repeat('y', 512)},
      {"exactly 512 after the comma", "x," + Repeat('y', 512), "x " + Repeat('y', 512)},
      {"the cut follows the last comma within reach",
       "," + Repeat('a', 100) + "," + Repeat('b', 600),
       " " + Repeat('a', 100) + " " + Repeat('b', 411)},
      {"a comma at the edge of the kept bytes is the last",
       "," + Repeat('a', 511) + "," + Repeat('b', 600), " " + Repeat('a', 511) + " "},
      {"a comma past the kept bytes is cut off", "," + Repeat('a', 512) + "," + Repeat('b', 10),
       " " + Repeat('a', 512)},
  };
  for (const Case& c : cases) EXPECT_EQ(CommasToSpaces(c.text), c.result) << c.what;
}

}  // namespace
