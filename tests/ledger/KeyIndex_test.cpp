// The key index against a plain multiset of texts: the same rows added to
// both, through many resets, with the hash the grid uses and with hashes
// so poor that most texts share one.
#include "ledger/KeyIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Hash = uint64_t (*)(std::string_view);

uint64_t FullHash(std::string_view text) {
  return std::hash<std::string_view>{}(text);
}
uint64_t LengthHash(std::string_view text) {
  return text.size();
}
uint64_t OneHash(std::string_view) {
  return 0xFFFFFFFFu;
}
// Every text starts at the same slot; only the high bits the slots keep tell texts apart.
uint64_t HighBitsOnly(std::string_view text) {
  return FullHash(text) & 0xFFFFFFFF00000000u;
}

// The index as the grid keeps it: rows added one after the other, some
// without a key (a row whose text is empty), and a row that does not fit
// makes the index be built afresh from every row it covers.
TEST(KeyIndex, AnswersAsAMultisetOfTheRowsTextsThroughResetsAndClears) {
  struct Case {
    const char* what;
    Hash hash;
    int rows;  // added in all, across the clears
  };
  const Case cases[] = {
      {"the grid's hash", FullHash, 300000},
      {"only the kept high bits differ", HighBitsOnly, 6000},
      {"texts of a length share a hash", LengthHash, 6000},
      {"every text one hash", OneHash, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 random(11);
    KeyIndex index;
    std::vector<std::string> rows;  // the text of each row number; empty: no key
    size_t firstCovered = 0;        // rows before it are not in the index
    std::multiset<std::string> model;
    int resets = 0;
    auto text = [&] { return "2008/05/12 " + std::to_string(random() % (c.rows / 2 + 1)); };
    auto textOf = [&](uint32_t row) { return std::string_view(rows[row]); };
    for (int step = 0; step < c.rows; ++step) {
      if (random() % 2000 == 0) {
        index.Clear();
        model.clear();  // the rows keep their texts; the index no longer covers them
        firstCovered = rows.size();
      }
      bool keyless = random() % 4 == 0;
      rows.push_back(keyless ? std::string() : text());
      auto row = static_cast<uint32_t>(rows.size() - 1);
      if (!keyless && !index.Insert(row, c.hash(rows.back()))) {
        ASSERT_FALSE(index.Fits(index.Size() + 1, size_t{row} + 1)) << "step " << step;
        index.Reset(model.size() + 1, size_t{row} + 1);
        ++resets;
        for (size_t r = firstCovered; r <= row; ++r) {
          if (rows[r].empty()) continue;
          ASSERT_TRUE(index.Insert(static_cast<uint32_t>(r), c.hash(rows[r]))) << "row " << r;
        }
      }
      if (!keyless) model.insert(rows.back());
      ASSERT_EQ(index.Size(), model.size()) << "step " << step;
      for (const std::string& probe : {text(), rows.back(), rows.back() + "0"})
        ASSERT_EQ(index.Contains(probe, c.hash(probe), textOf), model.count(probe) > 0)
            << "step " << step << " probe " << probe;
    }
    EXPECT_GT(resets, 3);
  }
}

// Row numbers near the grid's last one leave no bits for the hash: every
// probe then reads the row, and the answers stay right.
TEST(KeyIndex, RowNumbersThatTakeEveryBitStillAnswerRight) {
  const uint32_t last = 0x7FFFFFFF;
  std::vector<std::pair<uint32_t, std::string>> rows = {
      {0, "2008/05/12 10:00:00"}, {last - 1, "2008/05/12 11:00:00"}, {last, "2008/05/12 12:00:00"}};
  auto textOf = [&](uint32_t row) {
    for (const auto& [number, text] : rows)
      if (number == row) return std::string_view(text);
    ADD_FAILURE() << "row " << row << " was never added";
    return std::string_view();
  };
  KeyIndex index;
  index.Reset(rows.size(), size_t{last} + 1);
  for (const auto& [number, text] : rows) ASSERT_TRUE(index.Insert(number, HighBitsOnly(text)));
  for (const auto& [number, text] : rows)
    EXPECT_TRUE(index.Contains(text, HighBitsOnly(text), textOf));
  EXPECT_FALSE(index.Contains("2008/05/12 13:00:00", HighBitsOnly("2008/05/12 13:00:00"), textOf));
}

TEST(KeyIndex, AnEmptyOrClearedIndexHoldsNothingTakesNothingAndReadsNoRow) {
  KeyIndex index;
  auto noRow = [](uint32_t) -> std::string_view {
    ADD_FAILURE() << "a row was read";
    return {};
  };
  EXPECT_FALSE(index.Contains("a", FullHash("a"), noRow));
  EXPECT_FALSE(index.Insert(0, FullHash("a")));
  index.Reset(100, 100);
  EXPECT_FALSE(index.Contains("a", FullHash("a"), noRow));
  EXPECT_TRUE(index.Insert(0, FullHash("a")));
  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_FALSE(index.Contains("a", FullHash("a"), noRow));
  EXPECT_FALSE(index.Insert(0, FullHash("a")));
}

}  // namespace
