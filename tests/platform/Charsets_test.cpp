/*
 * Checks Iso2022JpToCp932 against a table of texts, each either converted whole or refused whole.
 */
#include "platform/Charsets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct JisCase {
  const char* what;
  std::string jis;
  bool clean;
  std::string cp932;  // when clean
};

// Expected bytes follow from the row and cell: 0x2D 0x21 is the first cell of row 13, so the lead
// is 0x81 + 12 / 2 = 0x87 and the trail 0x21 + 0x1F = 0x40.
TEST(Charsets, Iso2022JpDecodesOnlyCleanTexts) {
  const JisCase cases[] = {
      {"the empty text", "", true, ""},
      {"ASCII alone", "Shop 1", true, "Shop 1"},
      {"a run of JIS X 0208", "\x1B$B;3ED=qE9\x1B(B", true, "\x8E\x52\x93\x63\x8F\x91\x93\x58"},
      {"the older escapes", "\x1B$@;3\x1B(J!", true, "\x8E\x52!"},
      {"ASCII before and between runs", "ABC\x1B$B%9\x1B(B-\x1B$B%H\x1B(B", true,
       "ABC\x83\x58-\x83\x67"},
      {"the first and the last code of the table", "\x1B$B!!t&\x1B(B", true, "\x81\x40\xEA\xA4"},
      {"a code of row 13, which CP932 has", "\x1B$B-!\x1B(B", true, "\x87\x40"},
      {"a run left open at the end", "\x1B$B;3", false, ""},
      {"half a code before the escape", "\x1B$B;3E\x1B(B", false, ""},
      {"a blank inside a run", "\x1B$B; \x1B(B", false, ""},
      {"a byte of 0x80 or more", "Caf\xE9", false, ""},
      {"a code of row 9, which CP932 lacks", "\x1B$B)!\x1B(B", false, ""},
      {"half-width katakana", "\x1B(I1\x1B(B", false, ""},
      {"JIS X 0212", "\x1B$(D+!\x1B(B", false, ""},
      {"an escape cut short", "abc\x1B(", false, ""},
  };
  for (const JisCase& c : cases) {
    // The filler proves both sides of the contract: a refused text must leave the output
    // untouched, while the empty text, which is accepted, must replace it with an empty string.
    std::string cp932 = "left as it was";
    EXPECT_EQ(Iso2022JpToCp932(c.jis, cp932), c.clean) << c.what;
    EXPECT_EQ(cp932, c.clean ? c.cp932 : "left as it was") << c.what;
  }
}

}  // namespace
