#include "Amount.h"

#include <cstdlib>

#include "StrToInt.h"

int32_t ParseAmount(std::string_view text) {
  std::string digits;
  digits.reserve(text.size());
  for (char c : text)
    if (c != ',') digits.push_back(c);
  return TryStrToInt(digits).value_or(0);
}

std::string FormatAmount(int32_t amount) {
  if (amount == 0) return {};
  // Taken as 64 bits, so that the smallest 32-bit value has an absolute value too.
  int64_t rest = std::llabs(static_cast<int64_t>(amount));
  std::string text;
  for (;;) {
    int group = static_cast<int>(rest % 1000);
    rest /= 1000;
    char digits[3] = {static_cast<char>('0' + group / 100),
                      static_cast<char>('0' + group / 10 % 10),
                      static_cast<char>('0' + group % 10)};
    text.insert(0, digits, 3);
    if (rest == 0) break;
    text.insert(0, 1, ',');
  }
  // Only the leading group carries zeros of its own.
  size_t zeros = text.compare(0, 2, "00") == 0 ? 2 : (text[0] == '0' ? 1 : 0);
  text.erase(0, zeros);
  if (amount < 0) text.insert(0, 1, '-');
  return text;
}
