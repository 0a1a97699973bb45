#include "ledger/KeyIndex.h"

#include <algorithm>
#include <bit>

namespace {

constexpr size_t kMinSlots = 64;

}  // namespace

void KeyIndex::Clear() {
  std::vector<Slot>().swap(slots_);
  count_ = 0;
}

void KeyIndex::Reserve(size_t keys) {
  if (keys * 2 > slots_.size()) Rehash(std::max(kMinSlots, std::bit_ceil(keys * 2)));
}

void KeyIndex::Insert(uint32_t row, uint32_t hash) {
  if ((count_ + 1) * 2 > slots_.size()) Rehash(std::max(kMinSlots, slots_.size() * 2));
  Place(row, hash);
}

void KeyIndex::Rehash(size_t slots) {
  std::vector<Slot> old(slots);
  old.swap(slots_);
  count_ = 0;
  for (const Slot& entry : old)
    if (entry.RowPlusOne != 0) Place(entry.RowPlusOne - 1, entry.Hash);
}

void KeyIndex::Place(uint32_t row, uint32_t hash) {
  size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot].RowPlusOne == 0) {
      slots_[slot] = {row + 1, hash};
      ++count_;
      return;
    }
  }
}
