#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FaultInjection.h"

namespace {

using Parts = std::vector<std::pair<std::size_t, std::size_t>>;

Parts PartsOf(std::size_t count, std::size_t minimum) {
  Parts parts;
  std::mutex mutex;
  ForEachPart(count, minimum, [&](std::size_t begin, std::size_t end) {
    std::lock_guard<std::mutex> lock(mutex);
    parts.emplace_back(begin, end);
  });
  std::sort(parts.begin(), parts.end());
  return parts;
}

// The parts cover the range once, in as many pieces as the processors allow
// and the shortest part's length leaves, each as long as the others within
// one; where no thread starts, the parts run after the caller's.
TEST(Parallel, ThePartsCoverTheRangeOnceOnePerProcessor) {
  struct Case {
    int processors;
    std::size_t count, minimum;
    std::size_t parts;
  };
  const Case cases[] = {
      {4, 0, 10, 0},   {4, 1, 10, 1},    {4, 19, 10, 1},   {4, 20, 10, 2},      {4, 1003, 10, 4},
      {4, 1003, 0, 4}, {1, 1003, 10, 1}, {2, 1003, 10, 2}, {16, 1003, 100, 10},
  };
  for (int limit : {-1, 0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.processors << " processors, " << c.count << " of "
                                      << c.minimum << ", threads limited to " << limit);
      FaultScope faults;
      ReportProcessors(c.processors);
      if (limit >= 0) LimitThreads(limit);
      Parts parts = PartsOf(c.count, c.minimum);
      ASSERT_EQ(parts.size(), c.parts);
      std::size_t next = 0;
      for (auto [begin, end] : parts) {
        EXPECT_EQ(begin, next);
        EXPECT_LE(end - begin, c.count / c.parts + 1);
        EXPECT_GE(end - begin, c.count / c.parts);
        next = end;
      }
      EXPECT_EQ(next, c.count);
      if (limit < 0) {
        EXPECT_EQ(ThreadsStarted(), static_cast<int>(std::max<std::size_t>(c.parts, 1) - 1));
      }
    }
  }
}

// Every part runs to its end whatever another throws; the earliest part's
// exception is the one thrown.
TEST(Parallel, WhatTheEarliestFailingPartThrewIsThrownOnceAllAreDone) {
  FaultScope faults;
  ReportProcessors(4);
  for (std::size_t first : {0, 1, 3}) {
    SCOPED_TRACE(first);
    std::vector<int> done(4, 0);
    try {
      ForEachPart(400, 100, [&](std::size_t begin, std::size_t) {
        const std::size_t part = begin / 100;
        done[part] = 1;
        if (part >= first) throw std::runtime_error(std::to_string(part));
      });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), std::to_string(first).c_str());
    }
    EXPECT_EQ(done, std::vector<int>(4, 1));
  }
}

}  // namespace
