#include "ledger/Amount.h"

#include <array>

#include "platform/StrToInt.h"

namespace {

// Amounts in the ledger are short; a longer text is taken on the heap.
constexpr size_t kShortAmountBytes = 64;

}  // namespace

int32_t ParseAmount(std::string_view text) {
  std::array<char, kShortAmountBytes> shortDigits;
  std::string longDigits;
  char* digits = shortDigits.data();
  if (text.size() > shortDigits.size()) {
    longDigits.resize(text.size());
    digits = longDigits.data();
  }
  size_t length = 0;
  for (char c : text)
    if (c != ',') digits[length++] = c;
  return TryStrToInt(std::string_view(digits, length)).value_or(0);
}

std::string FormatAmount(int32_t amount) {
  if (amount == 0) return {};
  // Taken as 64 bits, so that the smallest 32-bit value has an absolute value too.
  int64_t rest = amount < 0 ? -static_cast<int64_t>(amount) : amount;
  // Written from the end: "-2,147,483,648" is the longest text.
  std::array<char, 16> text;
  size_t begin = text.size();
  for (int digits = 0; rest > 0; ++digits) {
    if (digits > 0 && digits % 3 == 0) text[--begin] = ',';
    text[--begin] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  if (amount < 0) text[--begin] = '-';
  return std::string(text.data() + begin, text.size() - begin);
}
