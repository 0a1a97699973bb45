#include "ledger/Balance.h"

#include <cstdint>
#include <limits>

#include "ledger/Amount.h"
#include "ledger/Ledger.h"

namespace {

constexpr int kRowsAhead = 8;  // rows fetched from memory ahead of their balance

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
  for (int row = start + 1; row <= last; ++row) {
    // The rows are stored in the order they were read, not in this one.
    grid.PrefetchRow(row + kRowsAhead);
    balance = SubtractPayment(balance, ParseAmount(grid.Cell(kPaymentCol, row)));
    grid.SetCell(kBalanceCol, row, FormatAmount(balance));
  }
}
