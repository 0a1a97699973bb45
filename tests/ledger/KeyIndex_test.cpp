// The key index against a plain multiset of texts: the same rows added to
// both, through many rehashes, with the hash the grid uses and with hashes
// so poor that most texts share one.
#include "ledger/KeyIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Hash = uint32_t (*)(std::string_view);

uint32_t FullHash(std::string_view text) {
  return static_cast<uint32_t>(std::hash<std::string_view>{}(text));
}
uint32_t LengthHash(std::string_view text) {
  return static_cast<uint32_t>(text.size());
}
uint32_t OneHash(std::string_view) {
  return 0xFFFFFFFFu;
}

TEST(KeyIndex, AnswersAsAMultisetOfTheRowsTextsThroughRehashesAndClears) {
  struct Case {
    const char* what;
    Hash hash;
    int rows;  // added in all, across the clears
  };
  const Case cases[] = {
      {"the grid's hash", FullHash, 300000},
      {"texts of a length share a hash", LengthHash, 6000},
      {"every text one hash", OneHash, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 random(11);
    KeyIndex index;
    std::vector<std::string> rows;  // the text of each row number
    std::multiset<std::string> model;
    auto text = [&] { return "2008/05/12 " + std::to_string(random() % (c.rows / 2 + 1)); };
    auto textOf = [&](uint32_t row) { return std::string_view(rows[row]); };
    for (int step = 0; step < c.rows; ++step) {
      if (random() % 2000 == 0) {
        index.Clear();
        model.clear();  // the rows keep their texts; the index no longer covers them
      } else if (random() % 500 == 0) {
        index.Reserve(index.Size() + random() % 5000);
      }
      rows.push_back(text());
      auto row = static_cast<uint32_t>(rows.size() - 1);
      index.Insert(row, c.hash(rows.back()));
      model.insert(rows.back());
      ASSERT_EQ(index.Size(), model.size()) << "step " << step;
      for (const std::string& probe : {text(), rows.back(), rows.back() + "0", std::string()})
        ASSERT_EQ(index.Contains(probe, c.hash(probe), textOf), model.count(probe) > 0)
            << "step " << step << " probe " << probe;
    }
  }
}

TEST(KeyIndex, AnEmptyOrClearedIndexHoldsNothingAndReadsNoRow) {
  KeyIndex index;
  auto noRow = [](uint32_t) -> std::string_view {
    ADD_FAILURE() << "a row was read";
    return {};
  };
  EXPECT_FALSE(index.Contains("a", FullHash("a"), noRow));
  index.Reserve(100);
  EXPECT_FALSE(index.Contains("a", FullHash("a"), noRow));
  index.Insert(0, FullHash("a"));
  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_FALSE(index.Contains("a", FullHash("a"), noRow));
}

}  // namespace
