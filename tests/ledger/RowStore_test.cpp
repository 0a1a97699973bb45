// The row store against a plain vector of rows of strings: the same random
// operations on both, on rows long enough that the store runs past many of
// its blocks, moves rows that outgrow their room and rebuilds itself.
#include "ledger/RowStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/LocaleCompare.h"

namespace {

using Model = std::vector<std::vector<std::string>>;

constexpr size_t kMaxCols = 8;

std::string_view ModelCell(const Model& model, size_t row, size_t col) {
  return col < model[row].size() ? std::string_view(model[row][col]) : std::string_view();
}

void SetModelCell(Model& model, size_t row, size_t col, std::string_view text) {
  if (model[row].size() <= col) model[row].resize(col + 1);
  model[row][col] = text;
}

class RandomStore {
 public:
  explicit RandomStore(uint32_t seed) : random_(seed) {}

  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(random_() % n); }

  // Texts of every length class the store meets: empty, a date or amount, a
  // long merchant name, a row near a block and one longer than a block.
  std::string Text() {
    size_t kind = Below(1000);
    size_t length = kind < 100   ? 0
                    : kind < 700 ? Below(24)
                    : kind < 987 ? 100 + Below(3000)
                    : kind < 997 ? 20000 + Below(80000)
                                 : RowStore::kBlockBytes + Below(4096);
    std::string text(length, '\0');
    for (char& b : text) b = static_cast<char>(random_());
    return text;
  }

  // A key from a few values, so that the sort meets equal keys: among them
  // time stamps alike in their first sixteen bytes, and letters in either case.
  std::string Key() {
    static const char* const kKeys[] = {"",
                                        "k1",
                                        "k2",
                                        "k3",
                                        "k10",
                                        "k20",
                                        "k29",
                                        "Key",
                                        "kEY",
                                        "KEZ",
                                        "2008/05/12 09:03",
                                        "2008/05/12 09:03:10",
                                        "2008/05/12 09:03:11",
                                        "2008/05/12 09:03:2",
                                        "2008/05/12 09:04:00"};
    return kKeys[Below(std::size(kKeys))];
  }

  std::mt19937& Engine() { return random_; }

 private:
  std::mt19937 random_;
};

void ExpectRowAsModel(const RowStore& store, const Model& model, size_t row, int step) {
  for (size_t c = 0; c <= kMaxCols; ++c)
    ASSERT_EQ(store.Cell(row, c), ModelCell(model, row, c))
        << "step " << step << " row " << row << " col " << c;
}

void ExpectStoreAsModel(const RowStore& store, const Model& model, int step) {
  ASSERT_EQ(store.RowCount(), model.size()) << "step " << step;
  std::vector<std::string_view> cells(kMaxCols + 1);
  for (size_t r = 0; r < model.size(); ++r) {
    ExpectRowAsModel(store, model, r, step);
    store.RowCells(r, cells);
    for (size_t c = 0; c < cells.size(); ++c)
      ASSERT_EQ(cells[c], ModelCell(model, r, c)) << "RowCells, step " << step << " row " << r;
  }
}

// Every operation on the store and the model alike, the model's written as
// plainly as the operation's contract reads.
TEST(RowStore, AnswersAsAVectorOfRowsThroughRandomOperationsPastManyBlocksAndCompactions) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomStore random(seed);
    RowStore store;
    Model model;
    size_t peakMemory = 0;
    int shrinks = 0;               // times the store's memory went down: only a rebuild does that
    int inPlace = 0, refused = 0;  // cells written in place, and refused there
    for (int step = 0; step < 6000; ++step) {
      size_t before = store.MemoryUsage();
      size_t row = random.Below(model.size());
      size_t op = random.Below(100);
      if (op < 8 || model.empty()) {
        size_t rows = model.size() + 1 + random.Below(40);
        store.Resize(rows);
        model.resize(rows);
      } else if (op < 9) {
        size_t rows = model.size() / 2 + random.Below(model.size() / 2);
        store.Resize(rows);
        model.resize(rows);
      } else if (op < 50) {
        size_t col = random.Below(kMaxCols);
        std::string text = random.Text();
        store.SetCell(row, col, text);
        SetModelCell(model, row, col, text);
      } else if (op < 60) {
        // Written only where the row keeps its place: the store's size stays.
        size_t col = random.Below(kMaxCols);
        std::string text = random.Text();
        if (store.SetCellInPlace(row, col, text)) {
          SetModelCell(model, row, col, text);
          ++inPlace;
        } else {
          ++refused;
        }
        EXPECT_EQ(store.MemoryUsage(), before) << "step " << step;
      } else if (op < 80) {
        // How the readers fill a new row: one cell after the other.
        store.Resize(model.size() + 1);
        model.emplace_back();
        for (size_t col = 0; col < kMaxCols; col += 1 + random.Below(3)) {
          std::string text = col == 0 ? random.Key() : random.Text();
          store.SetCell(model.size() - 1, col, text);
          SetModelCell(model, model.size() - 1, col, text);
        }
      } else if (op < 88) {
        store.EraseRow(row);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(row));
      } else if (op < 92) {
        size_t col = random.Below(3);
        size_t first = random.Below(model.size() + 1);
        bool erased = store.EraseRowsWithEmptyCell(col, first);
        auto kept = std::stable_partition(
            model.begin() + static_cast<std::ptrdiff_t>(first), model.end(),
            [&](const std::vector<std::string>& r) { return col < r.size() && !r[col].empty(); });
        EXPECT_EQ(erased, kept != model.end()) << "step " << step;
        model.erase(kept, model.end());
      } else if (op < 97) {
        size_t first = random.Below(model.size() + 1);
        size_t col = random.Below(2);
        store.SortRows(first, col, kTextIgnoreCase);
        std::stable_sort(model.begin() + static_cast<std::ptrdiff_t>(first), model.end(),
                         [&](const std::vector<std::string>& a, const std::vector<std::string>& b) {
                           return CompareTextIgnoreCase(col < a.size() ? a[col] : "",
                                                        col < b.size() ? b[col] : "") < 0;
                         });
      } else {
        size_t cols = random.Below(kMaxCols + 1);
        store.KeepCells(cols);
        for (auto& r : model) r.resize(std::min(r.size(), cols));
      }

      if (row < model.size()) ExpectRowAsModel(store, model, row, step);
      if (step % 200 == 0) ExpectStoreAsModel(store, model, step);
      if (HasFatalFailure()) return;
      if (store.MemoryUsage() < before) ++shrinks;
      peakMemory = std::max(peakMemory, store.MemoryUsage());
      if (model.empty()) {
        EXPECT_LE(store.MemoryUsage(), RowStore::kBlockBytes)
            << "step " << step << ": more than a block of free room kept with no row";
      }
    }
    ExpectStoreAsModel(store, model, -1);
    EXPECT_GT(peakMemory, 2 * RowStore::kBlockBytes) << "the store ran past its first blocks";
    EXPECT_GT(shrinks, 0) << "the store was never rebuilt";
    EXPECT_GT(inPlace, 0);
    EXPECT_GT(refused, 0);

    // Every row but a few gone: the store is rebuilt around what is left.
    size_t before = store.MemoryUsage();
    store.Resize(std::min<size_t>(model.size(), 3));
    model.resize(store.RowCount());
    ExpectStoreAsModel(store, model, -2);
    size_t left = 0;
    for (const auto& r : model)
      for (const std::string& cell : r) left += cell.size();
    EXPECT_LE(store.MemoryUsage(), 2 * left + RowStore::kBlockBytes) << "before: " << before;
  }
}

// A row grows in place, moves once it outgrows its room, and keeps every
// other row's cells where they were.
TEST(RowStore, CellsThatGrowAndShrinkKeepTheirNeighbours) {
  struct Case {
    const char* what;
    std::vector<std::string> writes;  // into cell 3 of row 1, in turn
  };
  const Case cases[] = {
      {"the empty balance written", {"", "120,000"}},
      {"growing past the row's room", {"a", std::string(50, 'b'), std::string(5000, 'c')}},
      {"shrinking to nothing", {std::string(300, 'x'), ""}},
      {"a row longer than a block", {std::string(RowStore::kBlockBytes + 1, 'y'), "z"}},
      {"shrunk by more than the room a row keeps, then grown",
       {std::string(20000, 'x'), "", std::string(RowStore::kMaxRoom + 100, 'y')}},
      {"every byte value", {std::string("\0\x80\xff,\"\r\n\x1a", 8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RowStore store;
    store.Resize(3);
    for (size_t r = 0; r < 3; ++r)
      for (size_t col = 0; col < 5; ++col)
        store.SetCell(r, col, "r" + std::to_string(r) + "c" + std::to_string(col));
    for (const std::string& text : c.writes) {
      store.SetCell(1, 3, text);
      EXPECT_EQ(store.Cell(1, 3), text);
      for (size_t r = 0; r < 3; ++r)
        for (size_t col = 0; col < 5; ++col) {
          if (r != 1 || col != 3) {
            EXPECT_EQ(store.Cell(r, col), "r" + std::to_string(r) + "c" + std::to_string(col));
          }
        }
    }
  }
}

// A sort of more rows than one slice of key copies takes: the ledger
// file's rows in order, then the mails' in any order with many equal keys.
// The slices, merged in one pass from both ends, and their merge with the
// ordered run, cut in two halves merged apart, give the order of one stable
// sort. In the second and third cases every key of the mails is also a key
// of the ordered run, many times, so that every cut falls among equal keys
// of both runs, the longer run the ordered one and then the other. In the
// fourth the ordered run's keys go on past all the mails', so that a merge
// ends with rows of the run moved aside still to be put back. In the last
// the keys are time stamps whose first sixteen bytes are the same, so that
// only the whole texts order them.
TEST(RowStore, ASortOfManySlicesIsOneStableSort) {
  struct Case {
    size_t ordered, mails;
    size_t keys;       // how many different keys the mails have
    bool shared;       // every mail's key among the ordered run's
    std::string lead;  // the start of every key
  };
  const Case cases[] = {{1000, 600000, 60000, false, ""},
                        {80000, 40000, 1000, true, ""},
                        {20000, 100000, 1000, true, ""},
                        {20000, 100000, 1000, false, ""},
                        {500, 300001, 90000, false, "2026/12/17 10:00:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ordered) + " ordered, " + std::to_string(c.mails) + " mails");
    std::mt19937 random(5);
    const size_t rows = c.ordered + c.mails;
    RowStore store;
    store.Resize(rows);
    std::vector<std::pair<std::string, size_t>> model;  // key, the row's place before the sort
    for (size_t r = 0; r < rows; ++r) {
      size_t key = r < c.ordered ? (c.shared ? r * c.keys / c.ordered * 60 : r * 50)
                                 : random() % c.keys * (c.shared ? 60 : 1);
      std::string text = c.lead + std::to_string(100000 + key);
      store.SetCell(r, 0, text);
      store.SetCell(r, 1, std::to_string(r));
      model.emplace_back(text, r);
    }
    store.SortRows(0, 0, kTextIgnoreCase);
    std::stable_sort(model.begin(), model.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t r = 0; r < rows; ++r) {
      ASSERT_EQ(store.Cell(r, 0), model[r].first) << "row " << r;
      ASSERT_EQ(store.Cell(r, 1), std::to_string(model[r].second)) << "row " << r;
    }
  }
}

}  // namespace
