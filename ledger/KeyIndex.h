// The index behind the duplicate test: which rows hold a key text, found in
// constant time. It keeps each row's number in four bytes, beside as many
// bits of the text's hash as the row number leaves free, and not the texts
// themselves: a probe reads a row's text only where those bits agree,
// through the function the caller gives. Holding only part of each hash, it
// cannot rehash itself; when it outgrows its room the caller builds it
// afresh from the rows (Reset, then every row again). The caller chooses the
// hash; the slot comes from its low half, the kept bits from its high one.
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
  // True when keys rows in all, each numbered below rows, fit without a Reset.
  bool Fits(size_t keys, size_t rows) const;
  // Forgets every row and makes room for keys rows numbered below rows, with
  // room to grow: as many keys again, and twice the row numbers.
  void Reset(size_t keys, size_t rows);
  // Adds a row whose text has this hash; a row may be added once. False,
  // adding nothing, when the row does not fit (see Fits).
  bool Insert(uint32_t row, uint64_t hash);
  // Asks for the slot a text with this hash is first looked for in to be
  // fetched from memory.
  void Prefetch(uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[HomeOf(hash)]);
  }
  // True when some row added with this hash has this text, as textOf(row) gives it.
  template <typename TextOf>
  bool Contains(std::string_view text, uint64_t hash, TextOf textOf) const;

 private:
  // Open addressing with linear probing, at most three quarters of the
  // slots used. A slot holds the row's number plus one in the bits of
  // rowMask_ (0 marks a free slot) and the high bits of the hash above them.
  uint32_t TagOf(uint64_t hash) const { return static_cast<uint32_t>(hash >> 32) & ~rowMask_; }
  // The first slot to try: the low half of the hash scaled to the slots.
  size_t HomeOf(uint64_t hash) const {
    return static_cast<size_t>((hash & 0xFFFFFFFFu) * slots_.size() >> 32);
  }
  size_t NextSlot(size_t slot) const { return slot + 1 == slots_.size() ? 0 : slot + 1; }

  std::vector<uint32_t> slots_;  // at most 2^32 of them
  uint32_t rowMask_ = 0;         // the low bits that hold a row's number plus one
  size_t count_ = 0;
};

template <typename TextOf>
bool KeyIndex::Contains(std::string_view text, uint64_t hash, TextOf textOf) const {
  if (slots_.empty()) return false;
  uint32_t tag = TagOf(hash);
  for (size_t slot = HomeOf(hash); slots_[slot] != 0; slot = NextSlot(slot)) {
    uint32_t entry = slots_[slot];
    if ((entry & ~rowMask_) == tag && textOf((entry & rowMask_) - 1) == text) return true;
  }
  return false;
}
