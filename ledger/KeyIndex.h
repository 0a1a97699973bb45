// The index behind the duplicate test: which rows hold a key text, found in
// constant time. It keeps each row's number beside the hash of its text and
// not the texts themselves, so that neither a probe past another text nor a
// rehash reads the rows; a probe reads a row's text only where the hashes
// agree, through the function the caller gives. The caller chooses the hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class KeyIndex {
 public:
  size_t Size() const { return count_; }
  // Forgets every row and gives back the memory.
  void Clear();
  // Room for keys rows in all, taken at once rather than by doubling on the
  // way: a rehash moves every row to a new place.
  void Reserve(size_t keys);
  // Adds a row whose text has this hash; a row may be added once.
  void Insert(uint32_t row, uint32_t hash);
  // True when some row added with this hash has this text, as textOf(row) gives it.
  template <typename TextOf>
  bool Contains(std::string_view text, uint32_t hash, TextOf textOf) const;

 private:
  // Open addressing with linear probing, at most half the slots used.
  struct Slot {
    uint32_t RowPlusOne = 0;  // 0 marks a free slot
    uint32_t Hash = 0;        // the low bits of the text's hash
  };

  void Rehash(size_t slots);
  void Place(uint32_t row, uint32_t hash);

  std::vector<Slot> slots_;  // a power of two of them, or none
  size_t count_ = 0;
};

template <typename TextOf>
bool KeyIndex::Contains(std::string_view text, uint32_t hash, TextOf textOf) const {
  if (slots_.empty()) return false;
  size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask; slots_[slot].RowPlusOne != 0; slot = (slot + 1) & mask) {
    const Slot& entry = slots_[slot];
    if (entry.Hash == hash && textOf(entry.RowPlusOne - 1) == text) return true;
  }
  return false;
}
