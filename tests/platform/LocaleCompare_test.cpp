#include "platform/LocaleCompare.h"

#include <gtest/gtest.h>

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

}  // namespace
