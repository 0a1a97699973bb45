#include "ledger/Balance.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "ledger/Amount.h"
#include "ledger/Ledger.h"
#include "platform/Parallel.h"

namespace {

constexpr int kRowsAhead = 8;  // rows fetched from memory ahead of their balance
// The rows are taken a block at a time, and a block cut in parts for the
// processors, no part shorter than kPartRows.
constexpr size_t kBlockRows = size_t{1} << 18;
constexpr size_t kPartRows = size_t{1} << 13;

// The previous balance minus a payment. A difference beyond the 32-bit range
// stops at the range's nearest end, so a balance never wraps round to a
// plausible-looking figure of the other sign.
int32_t SubtractPayment(int32_t balance, int32_t payment) {
  int64_t difference = static_cast<int64_t>(balance) - payment;
  if (difference > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (difference < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(difference);
}

}  // namespace

void ComputeBalances(TStringGrid& grid) {
  int last = grid.RowCount() - 1;
  int start = kAnchorRow;
  while (start < last && grid.Cell(kBalanceCol, start).empty()) ++start;
  if (start > last) return;
  int32_t balance = ParseAmount(grid.Cell(kBalanceCol, start));
  // A block's payments are read side by side; its balances run down in
  // order; they are written side by side where each fits its row as it
  // lies, and the others after, one by one.
  std::vector<int32_t> balances;
  std::vector<char> left;
  for (int from = start + 1; from <= last;) {
    const size_t rows = std::min(kBlockRows, static_cast<size_t>(last - from) + 1);
    balances.resize(rows);
    left.assign(rows, 0);
    auto row = [from](size_t i) { return from + static_cast<int>(i); };
    ForEachPart(rows, kPartRows, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        // The rows are stored in the order they were read, not in this one.
        grid.PrefetchRow(row(i) + kRowsAhead);
        balances[i] = ParseAmount(grid.Cell(kPaymentCol, row(i)));
      }
    });
    for (int32_t& amount : balances) amount = balance = SubtractPayment(balance, amount);
    ForEachPart(rows, kPartRows, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        // Only the part's own rows: the next part's are being written.
        if (i + kRowsAhead < end) grid.PrefetchRow(row(i) + kRowsAhead);
        left[i] = !grid.SetCellInPlace(kBalanceCol, row(i), FormatAmount(balances[i]));
      }
    });
    for (size_t i = 0; i < rows; ++i)
      if (left[i]) grid.SetCell(kBalanceCol, row(i), FormatAmount(balances[i]));
    from = row(rows);
  }
}
