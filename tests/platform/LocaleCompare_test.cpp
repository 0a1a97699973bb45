#include "platform/LocaleCompare.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

int Sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(LocaleCompare, OrdersWithoutCaseAndPutsTheEmptyTextFirst) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", " ", -1},
      {"", "2008/01/01", -1},
      {"abc", "ABC", 0},
      {"abc", "ABD", -1},
      {"Zeta", "alpha", 1},
      {"2008/05/12 09:03:04", "2008/05/12 15:40:18", -1},
      {"2008/05/12", "2008/05/12 00:00:00", -1},
      {"2007/12/31 23:59:59", "2008/01/01 00:00:00", -1},
      {"\x82\xa0", "\x82\xa1", -1},
      {"~", "\x81\x40", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareTextIgnoreCase(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(CompareTextIgnoreCase(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
  }
}

// Wherever two prefixes differ they order as the texts do: texts alike in
// their first sixteen bytes, texts that end within them, letters in either
// case, bytes above 0x7F and NUL bytes.
TEST(LocaleCompare, PrefixesThatDifferOrderAsTheTexts) {
  using namespace std::string_view_literals;
  const std::string_view texts[] = {
      ""sv,
      "\0"sv,
      "\0\0"sv,
      "a"sv,
      "A\0"sv,
      "ab"sv,
      "AB"sv,
      "aB~"sv,
      "Z"sv,
      "["sv,
      "~"sv,
      "\x81\x40"sv,
      "\xff"sv,
      "2008/05/12"sv,
      "2008/05/12 09:03"sv,
      "2008/05/12 09:03:04"sv,
      "2008/05/12 09:03:05"sv,
      "2008/05/12 09:04:00"sv,
      "2008/05/12 15:40:18"sv,
      "2007/12/31 23:59:59"sv,
      "ABCDEFGHIJKLMNOPQ"sv,
      "abcdefghijklmnopq"sv,
      "abcdefghijklmnopR"sv,
  };
  int told = 0;
  for (std::string_view a : texts) {
    for (std::string_view b : texts) {
      TextPrefix pa = TextPrefixIgnoreCase(a), pb = TextPrefixIgnoreCase(b);
      if (pa == pb) continue;
      ++told;
      EXPECT_EQ(Sign(CompareTextIgnoreCase(a, b)), pa < pb ? -1 : 1)
          << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
    }
  }
#ifndef _WIN32
  // Here the prefix tells every pair that differs within sixteen bytes.
  EXPECT_GT(told, 0);
  EXPECT_LT(TextPrefixIgnoreCase("2008/05/12 09:03:04"),
            TextPrefixIgnoreCase("2008/05/12 15:40:18"));
  EXPECT_EQ(TextPrefixIgnoreCase("ab\0"sv), TextPrefixIgnoreCase("AB"));
#endif
}

}  // namespace
