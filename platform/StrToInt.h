// The run time's string-to-integer conversion, shared by amounts and settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Converts a whole text to a signed 32-bit integer: leading blanks (0x20) are
// skipped; then either an optional "+" or "-" and decimal digits within the
// 32-bit range, or, without a sign, a "$", "x", "X", "0x" or "0X" prefix and
// hexadecimal digits whose value fits in 32 bits, taken as a bit pattern
// ($FFFFFFFF is -1). Any other byte, or no digit, gives no value.
std::optional<int32_t> TryStrToInt(std::string_view text);
