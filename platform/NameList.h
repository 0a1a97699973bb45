// The names a folder search found, held compactly: all in one text, each
// ended by a NUL (which no name holds), with a small entry per name, so that
// a folder of a million files costs a few bytes per name. Templated on the
// system's character type: bytes on Linux, UTF-16 units on Windows. Private
// to the platform layer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The place of a unit in the order of the characters: bytes by their value
// (UTF-8 in byte order is in character order); UTF-16 units moved so that
// surrogates (U+D800..U+DFFF, the halves of characters past U+FFFF) come
// after every other unit.
constexpr uint32_t CharacterOrder(char unit) {
  return static_cast<unsigned char>(unit);
}
constexpr uint32_t CharacterOrder(char16_t unit) {
  uint32_t u = unit;
  if (u >= 0xD800 && u <= 0xDFFF) return u + 0x2000;
  if (u >= 0xE000) return u - 0x800;
  return u;
}
#ifdef _WIN32
constexpr uint32_t CharacterOrder(wchar_t unit) {
  return CharacterOrder(static_cast<char16_t>(unit));
}
#endif

template <typename Char>
class NameList {
 public:
  using View = std::basic_string_view<Char>;

  void Add(View name) {
    entries_.push_back({0, names_.size()});
    names_.append(name);
    names_.push_back(Char());
  }

  // Sorts the names in the order of their characters, and gives back the
  // room that growing left spare. Most comparisons are settled by the units
  // after the prefix that every name shares, packed into the entry's key, so
  // that they do not read the names.
  void Sort() {
    names_.shrink_to_fit();
    entries_.shrink_to_fit();
    const Char* names = names_.data();
    size_t common = CommonPrefix();
    for (Entry& entry : entries_) entry.Key = KeyAfter(names + entry.Start, common);
    std::sort(entries_.begin(), entries_.end(), [names](const Entry& a, const Entry& b) {
      if (a.Key != b.Key) return a.Key < b.Key;
      const Char* x = names + a.Start;
      const Char* y = names + b.Start;
      while (*x != Char() && *x == *y) ++x, ++y;
      return CharacterOrder(*x) < CharacterOrder(*y);
    });
  }

  size_t Size() const { return entries_.size(); }
  View Name(size_t i) const { return names_.data() + entries_[i].Start; }

 private:
  static constexpr int kUnitBits = sizeof(Char) * 8;
  static constexpr int kKeyUnits = 64 / kUnitBits;

  struct Entry {
    uint64_t Key;  // the units after the common prefix, the first the highest; 0 past the end
    size_t Start;  // of the name in names_
  };

  // The length of the prefix all names share.
  size_t CommonPrefix() const {
    if (entries_.empty()) return 0;
    View first = Name(0);
    size_t common = first.size();
    for (const Entry& entry : entries_) {
      const Char* name = names_.data() + entry.Start;
      size_t i = 0;
      while (i < common && name[i] == first[i]) ++i;
      common = i;
    }
    return common;
  }

  // A name that ends within the key's units gets zeros after its end, so it
  // orders before every longer name that shares its units.
  static uint64_t KeyAfter(const Char* name, size_t common) {
    uint64_t key = 0;
    const Char* p = name + common;
    for (int i = 0; i < kKeyUnits; ++i) {
      uint64_t unit = *p == Char() ? 0 : CharacterOrder(*p++);
      key = (key << kUnitBits) | unit;
    }
    return key;
  }

  std::basic_string<Char> names_;
  std::vector<Entry> entries_;
};
