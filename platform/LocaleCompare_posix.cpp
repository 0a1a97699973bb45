// The locale comparison where the system offers none that matches the
// Windows one: ASCII letters without case, every other byte by its value.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/ByteText.h"
#include "platform/LocaleCompare.h"

namespace {

// The offset of the first byte in which a and b differ, found a word at a
// time; n when the first n bytes are equal. Bytes that are equal are equal
// without case too, so the fold starts there.
size_t FirstDifference(const char* a, const char* b, size_t n) {
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
    uint64_t x, y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x == y) continue;
    if constexpr (std::endian::native == std::endian::little)
      return i + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
    break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = FirstDifference(a.data(), b.data(), n); i < n; ++i) {
    unsigned char x = FoldAscii(static_cast<unsigned char>(a[i]));
    unsigned char y = FoldAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

TextPrefix TextPrefixIgnoreCase(std::string_view text) {
  // The folded bytes, big-endian, the missing ones zero: a text that ends
  // within the prefix then sorts before every longer text it begins.
  TextPrefix prefix;
  for (size_t i = 0; i < 16; ++i) {
    uint64_t byte = i < text.size() ? FoldAscii(static_cast<unsigned char>(text[i])) : 0;
    uint64_t& half = i < 8 ? prefix.High : prefix.Low;
    half = half << 8 | byte;
  }
  return prefix;
}
