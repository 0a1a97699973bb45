/*
 * Checks FormatAmount and ParseAmount against tables of literal cases, then against each other.
 * The tables pin the edges: an empty text for 0, hexadecimal prefixes, and 0 for a text that does
 * not convert. The last test depends on both functions agreeing there, since 0 survives the trip
 * only because the empty text parses as 0.
 */
#include "ledger/Amount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace {

TEST(Amount, FormatAmountGroupsByThousands) {
  struct Case {
    int32_t amount;
    const char* text;
  };
  const Case cases[] = {
      {5, "5"},
      {12, "12"},
      {999, "999"},
      {100, "100"},
      {1000, "1,000"},
      {1005, "1,005"},
      {1000000, "1,000,000"},
      {1234567, "1,234,567"},
      {-1234, "-1,234"},
      {-5, "-5"},
      {0, ""},
      {2147483647, "2,147,483,647"},
      {std::numeric_limits<int32_t>::min(), "-2,147,483,648"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatAmount(c.amount), c.text) << c.amount;
}

// One bad character makes the whole text 0 and no leading digits are kept: "12.5" is 0, not 12.
// Hexadecimal fills all 32 bits, so "$FFFFFFFF" is -1, while a decimal one past the range is 0.
TEST(Amount, ParseAmountDropsCommasThenConvertsTheWholeText) {
  struct Case {
    const char* text;
    int32_t amount;
  };
  const Case cases[] = {
      {"1,234", 1234},
      {" 1,234", 1234},
      {"1,234 ", 0},
      {"-1,200", -1200},
      {"+7", 7},
      {"", 0},
      {",", 0},
      {"1,,2,3", 123},
      {"$FF", 255},
      {"$FFFFFFFF", -1},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0X1f", 31},
      {"$100000000", 0},
      {"-$10", 0},
      {"12.5", 0},
      {"\t12", 0},
      {"1234\x89\x7e", 0},      // a yen sign after the digits
      {"\x82\x50\x82\x51", 0},  // full-width digits
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"-2,147,483,648", std::numeric_limits<int32_t>::min()},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"-", 0},
      {"$", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAmount(c.text), c.amount) << '"' << c.text << '"';
}

TEST(Amount, ParseAmountUndoesFormatAmountOverTheWholeRange) {
  std::mt19937 random(2008);
  std::uniform_int_distribution<int32_t> any(std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max());
  for (int i = 0; i < 200000; ++i) {
    // The first 2000 rounds take -1000 to 999 one by one; the rest are draws that the fixed seed
    // repeats in each run.
    int32_t amount = i < 2000 ? i - 1000 : any(random);
    ASSERT_EQ(ParseAmount(FormatAmount(amount)), amount);
  }
  // Random draws can miss the two ends, so they are tried by name.
  for (int32_t edge : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    EXPECT_EQ(ParseAmount(FormatAmount(edge)), edge);
}

}  // namespace
