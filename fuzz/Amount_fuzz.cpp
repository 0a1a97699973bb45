// Fuzz target of the amount text: ParseAmount of any text agrees with an
// independent reading of the conversion rules, and every 32-bit amount comes
// back from its comma-grouped text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "ledger/Amount.h"

namespace {

// Amount texts in the grid are short; longer inputs add nothing but time.
constexpr size_t kMaxInputBytes = 256;

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// The digits without their leading zeros.
std::string_view SignificantDigits(std::string_view digits) {
  size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// A hexadecimal bit pattern of up to 32 bits.
std::optional<int32_t> HexPattern(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (!IsHexDigit(c)) return std::nullopt;
  std::string_view significant = SignificantDigits(digits);
  if (significant.size() > 8) return std::nullopt;
  uint32_t pattern = 0;
  for (char c : significant) pattern = pattern * 16 + static_cast<uint32_t>(HexValue(c));
  int32_t value;
  std::memcpy(&value, &pattern, sizeof value);
  return value;
}

// A signed decimal number within the 32-bit range.
std::optional<int32_t> SignedDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!IsDecimalDigit(c)) return std::nullopt;
  std::string_view significant = SignificantDigits(text);
  if (significant.size() > 10) return std::nullopt;
  int64_t magnitude = 0;
  for (char c : significant) magnitude = magnitude * 10 + (c - '0');
  int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// The amount a text stands for, read from the rules of the amount text.
int32_t ExpectedAmount(std::string_view text) {
  std::string rest;
  for (char c : text)
    if (c != ',') rest.push_back(c);
  std::string_view s = rest;
  s.remove_prefix(std::min(s.size(), s.find_first_not_of(' ')));
  std::optional<int32_t> value;
  if (s.starts_with("0x") || s.starts_with("0X"))
    value = HexPattern(s.substr(2));
  else if (s.starts_with("$") || s.starts_with("x") || s.starts_with("X"))
    value = HexPattern(s.substr(1));
  else
    value = SignedDecimal(s);
  return value.value_or(0);
}

// A comma-grouped amount: an optional "-", a leading group of 1 to 3 digits
// not starting with 0, then groups of a comma and three digits.
bool IsGroupedText(std::string_view text) {
  if (text.starts_with("-")) text.remove_prefix(1);
  size_t lead = text.find(',');
  if (lead == std::string_view::npos) lead = text.size();
  if (lead < 1 || lead > 3 || text[0] == '0') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool commaPlace = i >= lead && (i - lead) % 4 == 0;
    if (commaPlace ? text[i] != ',' : !IsDecimalDigit(text[i])) return false;
  }
  return (text.size() - lead) % 4 == 0;
}

void CheckAmountComesBack(int32_t amount) {
  std::string text = FormatAmount(amount);
  FUZZ_CHECK(ParseAmount(text) == amount);
  FUZZ_CHECK(amount == 0 ? text.empty() : IsGroupedText(text));
  FUZZ_CHECK(text.starts_with("-") == (amount < 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view text = AsText(data, size);
  FUZZ_CHECK(ParseAmount(text) == ExpectedAmount(text));

  // Every four bytes are also an amount.
  for (size_t at = 0; at + 4 <= size; at += 4) {
    int32_t amount;
    std::memcpy(&amount, data + at, sizeof amount);
    CheckAmountComesBack(amount);
  }
  CheckAmountComesBack(INT32_MIN);
  CheckAmountComesBack(INT32_MAX);
  return 0;
}
