#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "platform/System.h"
#include "tests/support/HangGuard.h"

namespace {

// Waits until the count has reached at least value, as the helpers and the
// reader that meets files ahead wait for each other.
void WaitFor(os::WaitableCount& count, std::size_t value) {
  std::size_t seen;
  while ((seen = count.Load()) < value) count.WaitWhile(seen);
}

// A leader moves one count on, round after round, and wakes every waiter;
// each of them moves a count of its own on to the round and wakes the
// leader, who waits for each. Every thread waits again and again while the
// other side moves on, so a wake-up lost between a waiter's look at the
// count and its sleep leaves both sides waiting.
TEST(WaitableCount, ThreadsThatWaitForEachOtherRoundAfterRoundAreAlwaysWoken) {
  constexpr std::size_t kRounds = 20'000;
  constexpr std::size_t kFollowers = 3;
  os::WaitableCount round;
  std::vector<std::unique_ptr<os::WaitableCount>> reached;
  for (std::size_t f = 0; f < kFollowers; ++f)
    reached.push_back(std::make_unique<os::WaitableCount>());
  HangGuard guard;
  std::vector<std::thread> followers;
  for (std::size_t f = 0; f < kFollowers; ++f)
    followers.emplace_back([&round, &mine = *reached[f]] {
      for (std::size_t r = 1; r <= kRounds; ++r) {
        WaitFor(round, r);
        mine.Store(r);
        mine.WakeOne();
      }
    });
  for (std::size_t r = 1; r <= kRounds; ++r) {
    round.Store(r);
    round.WakeAll();
    for (const std::unique_ptr<os::WaitableCount>& count : reached) WaitFor(*count, r);
  }
  for (std::thread& follower : followers) follower.join();
  for (const std::unique_ptr<os::WaitableCount>& count : reached) EXPECT_EQ(count->Load(), kRounds);
}

TEST(WaitableCount, AWaitForAValueTheCountNoLongerHoldsReturnsAtOnce) {
  os::WaitableCount count;
  count.Store(5);
  HangGuard guard;
  count.WaitWhile(4);
  count.WaitWhile(0);
  EXPECT_EQ(count.Load(), 5u);
}

// A look at the count ends as soon as the count moves on, however long its
// span (here an hour, which the guard does not wait for), and ends without
// it once its span has run out.
TEST(WaitableCount, ALookEndsWhenTheCountMovesOnOrItsSpanRunsOut) {
  os::WaitableCount count;
  EXPECT_TRUE(count.LookWhile(1, std::chrono::microseconds(0)));
  EXPECT_FALSE(count.LookWhile(0, std::chrono::microseconds(100)));
  std::thread mover([&count] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count.Store(1);
  });
  HangGuard guard;
  EXPECT_TRUE(count.LookWhile(0, std::chrono::hours(1)));
  mover.join();
  EXPECT_EQ(count.Load(), 1u);
}

}  // namespace
