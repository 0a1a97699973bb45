// What the fuzz targets share: the check that stops a run when a property of
// a parser does not hold, and a reader that takes structured values (bytes,
// numbers in a range, texts of a length) off the front of a fuzz input, so
// that one input can describe a grid, a mail header or a settings query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Reports the broken property and aborts: libFuzzer keeps the input as a
// crash, and the corpus replay fails.
[[noreturn]] inline void PropertyBroken(const char* file, int line, const char* property) {
  std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, property);
  std::abort();
}

#define FUZZ_CHECK(property) \
  ((property) ? static_cast<void>(0) : PropertyBroken(__FILE__, __LINE__, #property))

// The input as a text of bytes.
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

class FuzzInput {
 public:
  explicit FuzzInput(std::string_view bytes) : rest_(bytes) {}

  bool Empty() const { return rest_.empty(); }

  // The next byte; 0 once the input is used up, so that every input decodes.
  uint8_t Byte() {
    if (rest_.empty()) return 0;
    auto b = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }

  // A number from 0 to n - 1 (n at most 65,536).
  size_t Below(size_t n) {
    size_t value = Byte();
    if (n > 256) value = value << 8 | Byte();
    return value % n;
  }

  // A length: one byte, or after the byte 0xFF two more, so that most texts
  // cost one byte and long ones (up to 65,535 bytes) stay reachable.
  size_t Length() {
    size_t length = Byte();
    if (length == 0xFF) length = static_cast<size_t>(Byte()) << 8 | Byte();
    return length;
  }

  // Up to count bytes.
  std::string Bytes(size_t count) {
    std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return std::string(taken);
  }

  // A text preceded by its length.
  std::string Text() { return Bytes(Length()); }

  // Everything not taken yet.
  std::string Rest() { return Bytes(rest_.size()); }

 private:
  std::string_view rest_;
};
