// The locale comparison that orders the ledger's rows: case-insensitive, the
// empty text first. It stands in for the system's locale-aware comparison; for
// the ledger's time stamps it gives chronological order.
#pragma once

#include <cstdint>
#include <string_view>

// Negative, zero or positive as a sorts before, equal to or after b. ASCII
// letters compare without case; every other byte by its unsigned value, and
// a text sorts after every text it begins with.
int CompareTextIgnoreCase(std::string_view a, std::string_view b);

// The first sixteen bytes of a text as a number for a sort: where two texts'
// prefixes differ, the texts order as their prefixes do; where they are equal
// only the comparison tells. Every text has the same prefix where the
// system's comparison offers none.
struct TextPrefix {
  uint64_t High = 0;
  uint64_t Low = 0;
  bool operator==(const TextPrefix&) const = default;
  bool operator<(const TextPrefix& other) const {
    return High != other.High ? High < other.High : Low < other.Low;
  }
};
TextPrefix TextPrefixIgnoreCase(std::string_view text);

// A comparison with its prefix, as a sort takes them.
struct TextOrder {
  int (*Compare)(std::string_view a, std::string_view b);
  TextPrefix (*Prefix)(std::string_view text);
};
inline constexpr TextOrder kTextIgnoreCase{CompareTextIgnoreCase, TextPrefixIgnoreCase};
