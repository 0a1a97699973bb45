#include "ledger/Balance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ledger/Amount.h"
#include "ledger/Ledger.h"

namespace {

struct Row {
  std::string payment;
  std::string balance;
};

// A grid with a header row and the given rows from row 1 on: payment in
// column 2, balance in column 3, and a date in column 0.
TStringGrid GridOf(const std::vector<Row>& rows) {
  TStringGrid grid;
  grid.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    int r = static_cast<int>(i) + 1;
    grid.SetCell(kDateCol, r, "d" + std::to_string(r));
    grid.SetCell(kPaymentCol, r, rows[i].payment);
    grid.SetCell(kBalanceCol, r, rows[i].balance);
  }
  return grid;
}

std::vector<std::string> Balances(const TStringGrid& grid) {
  std::vector<std::string> balances;
  for (int r = 1; r < grid.RowCount(); ++r) balances.emplace_back(grid.Cell(kBalanceCol, r));
  return balances;
}

// The first row with a balance is the anchor: its text stays as written, and rows above it stay
// empty. From there the number is carried, not the cell's text: 1,000 less 1,000 is 0 and shows as
// an empty cell, yet the -250 two rows down still gives 250.
TEST(Balance, EachRowIsTheRowAboveLessItsPayment) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<std::string> balances;
  };
  const Case cases[] = {
      {"three payments from the anchor",
       {{"", "100,000"}, {"1,000", ""}, {"2,500", ""}, {"300", ""}},
       {"100,000", "99,000", "96,500", "96,200"}},
      {"anchor written without grouping", {{"", "120000"}, {"1", ""}}, {"120000", "119,999"}},
      {"entries before the anchor keep no balance",
       {{"500", ""}, {"700", ""}, {"", "10,000"}, {"1,000", ""}},
       {"", "", "10,000", "9,000"}},
      {"no balance anywhere", {{"", ""}, {"1,000", ""}, {"2,000", ""}}, {"", "", ""}},
      {"a payment above the balance",
       {{"", "1,000"}, {"1,500", ""}, {"200", ""}},
       {"1,000", "-500", "-700"}},
      {"only the last row holds a balance",
       {{"", ""}, {"1,000", ""}, {"", "5,000"}},
       {"", "", "5,000"}},
      {"a zero balance passes through",
       {{"", "1,000"}, {"1,000", ""}, {"", ""}, {"-250", ""}},
       {"1,000", "", "", "250"}},
      {"a payment that does not parse counts as 0",
       {{"", "1,000"}, {"12.5", ""}, {"", ""}, {"100", ""}},
       {"1,000", "1,000", "1,000", "900"}},
      {"saved balances below the start are recomputed",
       {{"", "1,000"}, {"100", "55"}, {"100", "77"}},
       {"1,000", "900", "800"}},
  };
  for (const Case& c : cases) {
    TStringGrid grid = GridOf(c.rows);
    ComputeBalances(grid);
    EXPECT_EQ(Balances(grid), c.balances) << c.what;
  }
}

// The next row starts from the stopped value. -2,147,483,000 less 1,000 would be -2,147,484,000,
// so it stops at -2,147,483,648 and stays there after 1 more; at the upper end, 2,147,483,647 less
// 1 gives 2,147,483,646.
TEST(Balance, ADifferenceBeyondThe32BitRangeStopsAtItsEnd) {
  TStringGrid down = GridOf({{"", "-2,147,483,000"}, {"1,000", ""}, {"1", ""}});
  ComputeBalances(down);
  EXPECT_EQ(Balances(down),
            (std::vector<std::string>{"-2,147,483,000", "-2,147,483,648", "-2,147,483,648"}));
  TStringGrid up = GridOf({{"", "2,147,483,000"}, {"-1,000", ""}, {"1", ""}});
  ComputeBalances(up);
  EXPECT_EQ(Balances(up),
            (std::vector<std::string>{"2,147,483,000", "2,147,483,647", "2,147,483,646"}));
}

// More rows than the balances are worked out in at a time, each time in
// parts side by side: balances that fit their rows as they lie, among them
// saved ones they replace, and balances too long for their row's room,
// which move it. The result is the plain running balance.
TEST(Balance, AGridOfManyRowsGetsTheSameBalancesAsOneRowAfterTheOther) {
  constexpr int kRows = (1 << 18) + 3 * (1 << 13) + 7;
  std::vector<Row> rows(kRows);
  rows[1].balance = "100,000";
  std::vector<std::string> expected(kRows);
  expected[1] = rows[1].balance;
  int64_t balance = 100'000;
  for (int i = 2; i < kRows; ++i) {
    // Down to -1,999,900,000, a balance longer than a row's room, and back.
    const int32_t k = i % 997;
    const int32_t cycle[] = {2'000'000'000, -2'000'000'000, k, -k};
    const int32_t payment = cycle[i % 4];
    rows[i].payment = FormatAmount(payment);
    if (i % 5 == 0) rows[i].balance = "999,999,999";
    balance -= payment;
    expected[i] = FormatAmount(static_cast<int32_t>(balance));
  }
  TStringGrid grid = GridOf(rows);
  ComputeBalances(grid);
  EXPECT_EQ(Balances(grid), expected);
  for (int r = 1; r <= kRows; ++r) {
    ASSERT_EQ(grid.Cell(kDateCol, r), "d" + std::to_string(r));
    ASSERT_EQ(grid.Cell(kPaymentCol, r), rows[r - 1].payment);
  }
}

}  // namespace
