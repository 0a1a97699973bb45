#include "ledger/KeyIndex.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

constexpr size_t kMinSlots = 64;
// HomeOf scales a 32-bit half of the hash by the slots in 64 bits.
constexpr size_t kMaxSlots = size_t{1} << 32;

}  // namespace

void KeyIndex::Clear() {
  std::vector<uint32_t>().swap(slots_);
  rowMask_ = 0;
  count_ = 0;
}

bool KeyIndex::Fits(size_t keys, size_t rows) const {
  return keys * 4 <= slots_.size() * 3 && rows <= rowMask_;
}

void KeyIndex::Reset(size_t keys, size_t rows) {
  Clear();
  // Three eighths of the slots used: full, and built again, at three
  // quarters, with twice the keys. The mails of a start are appended to the
  // ledger's entries, so a start that adds as many as the ledger holds
  // builds the index once, not again from every row midway.
  slots_.resize(std::clamp(keys * 8 / 3, kMinSlots, kMaxSlots));
  // Room for twice the rows asked for; a row number plus one must fit, and
  // the grid numbers its rows with an int, so 32 bits always do.
  uint64_t rowLimit =
      std::min<uint64_t>(uint64_t{rows} * 2 + 1, std::numeric_limits<uint32_t>::max());
  rowMask_ = static_cast<uint32_t>((uint64_t{1} << std::bit_width(rowLimit)) - 1);
}

bool KeyIndex::Insert(uint32_t row, uint64_t hash) {
  if (!Fits(count_ + 1, size_t{row} + 1)) return false;
  size_t slot = HomeOf(hash);
  while (slots_[slot] != 0) slot = NextSlot(slot);
  slots_[slot] = TagOf(hash) | (row + 1);
  ++count_;
  return true;
}
