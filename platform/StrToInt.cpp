/*
 * Skips leading blanks, then lets the first characters choose the hexadecimal or the decimal
 * parser; both refuse empty digits, so a lone sign or prefix gives no value.
 */
#include "platform/StrToInt.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    int digit = HexDigit(c);
    // Tested before the shift, which would push the top digit out of a value above 0x0FFFFFFF:
    // $100000000 fails at its ninth digit, while leading zeros pass.
    if (digit < 0 || value > 0x0FFFFFFFu) return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

std::optional<int32_t> ParseDecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  // The negative side reaches one further, so -2147483648 parses; the test after each digit keeps
  // the 64-bit value from overflowing.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

std::optional<int32_t> TryStrToInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  char first = text.front();
  if (first == '$' || first == 'x' || first == 'X') return ParseHex(text.substr(1));
  // The size test lets a lone "0" go on to the decimal parser.
  if (first == '0' && text.size() >= 2 && (text[1] == 'x' || text[1] == 'X'))
    return ParseHex(text.substr(2));
  if (first == '+' || first == '-') return ParseDecimal(text.substr(1), first == '-');
  return ParseDecimal(text, false);
}
