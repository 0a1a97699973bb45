// The names a folder search found, held compactly: as they are found, in
// large blocks of text, each ended by a NUL (which no name holds), so that
// no name is copied to make room for the next; while they are sorted, with a
// small entry per name; then in their order, a few thousand to a text with
// four bytes per name to find each, so that a folder of a million files
// costs little more than its names and the names already read can be given
// back. The names, the sort's entries and the places of the sorted names lie
// in pages of their own outside the heap (PageAllocator), so that a list made
// on a thread of its own and read on another leaves no room behind in the
// first thread's heap; only the short lists of the blocks and groups are in
// the heap.
// Templated on the system's character type: bytes on Linux, UTF-16 units on
// Windows. Private to the platform layer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/System.h"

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

// Every allocation pages of its own (os::AllocatePages), given back to the
// system whole when freed, whichever thread frees it. The standard library
// names an allocator's two functions.
template <typename T>
struct PageAllocator {
  using value_type = T;
  PageAllocator() = default;
  template <typename U>
  PageAllocator(const PageAllocator<U>&) noexcept {}
  T* allocate(size_t n) {  // NOLINT(readability-identifier-naming)
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(os::AllocatePages(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept {  // NOLINT(readability-identifier-naming)
    os::FreePages(p, n * sizeof(T));
  }
  template <typename U>
  bool operator==(const PageAllocator<U>&) const noexcept {
    return true;
  }
};

// BlockBits: the blocks the names are added to hold 2^BlockBits units.
template <typename Char, int BlockBits = 20>
class NameList {
 public:
  using View = std::basic_string_view<Char>;

  // Throws std::length_error when the names would outgrow the four bytes
  // that place a name, 4 GiB of them (no file system lists that many in one
  // folder), or a name its block (no file system has names that long).
  void Add(View name) {
    if (name.size() >= kBlockUnits) throw std::length_error("a file name is too long");
    if (blocks_.empty() || blocks_.back().size() + name.size() + 1 > kBlockUnits) {
      if (blocks_.size() == kMaxBlocks) throw std::length_error("too many file names");
      blocks_.emplace_back().reserve(kBlockUnits);
    }
    blocks_.back().append(name).push_back(Char());
    ++size_;
  }

  // Sorts the names in the order of their characters: by the units after
  // the prefix that every name shares, packed into the entry's key, which
  // settles the order of most names without reading them; then the names of
  // each run of equal keys by their whole text.
  void Sort() {
    Entries entries;
    entries.reserve(size_);
    for (size_t b = 0; b < blocks_.size(); ++b)
      for (size_t at = 0; at < blocks_[b].size();) {
        auto length = static_cast<uint32_t>(std::char_traits<Char>::length(blocks_[b].data() + at));
        entries.push_back({0, static_cast<uint32_t>(b << kBlockBits | at), length});
        at += length + 1;
      }
    size_t common = CommonPrefix(entries);
    for (Entry& entry : entries) entry.Key = KeyAfter(NameAt(entry.Start), common);
    SortByKey(entries);
    auto byText = [this](const Entry& a, const Entry& b) {
      const Char* x = NameAt(a.Start);
      const Char* y = NameAt(b.Start);
      while (*x != Char() && *x == *y) ++x, ++y;
      return CharacterOrder(*x) < CharacterOrder(*y);
    };
    for (auto run = entries.begin(); run != entries.end();) {
      auto end = std::find_if(run + 1, entries.end(),
                              [key = run->Key](const Entry& e) { return e.Key != key; });
      if (end - run > 1) std::sort(run, end, byText);
      run = end;
    }
    groups_.resize((entries.size() + kGroupNames - 1) / kGroupNames);
    for (size_t first = 0; first < entries.size(); first += kGroupNames) {
      size_t end = std::min(entries.size(), first + kGroupNames);
      size_t units = 0;
      for (size_t i = first; i < end; ++i) units += entries[i].Length + 1;
      Group& group = groups_[first / kGroupNames];
      group.Names.reserve(units);
      group.Starts.reserve(end - first);
      for (size_t i = first; i < end; ++i) {
        // The names lie in the order they were listed in: asked for a few
        // ahead, so that fetching them from memory overlaps the copies.
        if (i + kNamesAhead < entries.size())
          __builtin_prefetch(NameAt(entries[i + kNamesAhead].Start));
        group.Starts.push_back(static_cast<uint32_t>(group.Names.size()));
        group.Names.append(NameAt(entries[i].Start), entries[i].Length).push_back(Char());
      }
    }
    std::vector<Text>().swap(blocks_);
  }

  // The sorted names: valid after Sort, and until forgotten.
  size_t Size() const { return size_; }
  View Name(size_t i) const {
    const Group& group = groups_[i / kGroupNames];
    return group.Names.data() + group.Starts[i % kGroupNames];
  }

  // Gives back the memory of names before this one, as far as it can; they
  // must not be asked for again.
  void ForgetBefore(size_t i) {
    for (; forgotten_ < i / kGroupNames; ++forgotten_) {
      // Swapped out: a string assigned an empty one keeps its memory.
      Text().swap(groups_[forgotten_].Names);
      StartList().swap(groups_[forgotten_].Starts);
    }
  }

 private:
  static constexpr int kUnitBits = sizeof(Char) * 8;
  static constexpr int kKeyUnits = 64 / kUnitBits;
  static constexpr int kBlockBits = BlockBits;
  static constexpr size_t kBlockUnits = size_t{1} << kBlockBits;
  static constexpr size_t kMaxBlocks = size_t{1} << (32 - kBlockBits);
  static constexpr size_t kGroupNames = 4096;  // sorted names to a text
  static constexpr size_t kNamesAhead = 16;    // names asked for ahead of their copy

  struct Entry {
    uint64_t Key;     // the units after the common prefix, the first the highest; 0 past the end
    uint32_t Start;   // of the name: its block in the high bits, its place in the low ones
    uint32_t Length;  // of the name, in units
  };
  using Text = std::basic_string<Char, std::char_traits<Char>, PageAllocator<Char>>;
  using Entries = std::vector<Entry, PageAllocator<Entry>>;
  using StartList = std::vector<uint32_t, PageAllocator<uint32_t>>;

  const Char* NameAt(uint32_t start) const {
    return blocks_[start >> kBlockBits].data() + (start & (kBlockUnits - 1));
  }

  // Sorts the entries by their keys, a byte at a time from the lowest (a
  // radix sort): two passes over the entries for each byte in which the keys
  // differ, none for a byte that all keys share.
  static void SortByKey(Entries& entries) {
    constexpr int kBytes = sizeof(uint64_t);
    uint64_t counts[kBytes][256] = {};
    for (const Entry& entry : entries)
      for (int d = 0; d < kBytes; ++d) ++counts[d][entry.Key >> (8 * d) & 0xFF];
    Entries other;
    for (int d = 0; d < kBytes; ++d) {
      uint64_t(&count)[256] = counts[d];
      if (entries.empty() || count[entries[0].Key >> (8 * d) & 0xFF] == entries.size()) continue;
      if (other.empty()) other.resize(entries.size());
      uint64_t at = 0;
      for (uint64_t& c : count) at += std::exchange(c, at);
      for (const Entry& entry : entries) other[count[entry.Key >> (8 * d) & 0xFF]++] = entry;
      entries.swap(other);
    }
  }

  // The length of the prefix all names share.
  size_t CommonPrefix(const Entries& entries) const {
    if (entries.empty()) return 0;
    View first = NameAt(entries[0].Start);
    size_t common = first.size();
    for (const Entry& entry : entries) {
      const Char* name = NameAt(entry.Start);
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

  std::vector<Text> blocks_;  // while the names are added and sorted
  // The sorted names, kGroupNames to a text, with where each starts in it.
  struct Group {
    Text Names;
    StartList Starts;
  };
  std::vector<Group> groups_;
  size_t size_ = 0;
  size_t forgotten_ = 0;  // groups given back
};
