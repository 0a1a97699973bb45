#include "ledger/RowStore.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <limits>
#include <stdexcept>

namespace {

// Room left after a row whenever it is stored, so that a cell that grows a
// little later is written in place: the longest balance, -2,147,483,648,
// takes 14 bytes more than the empty cell before it.
constexpr size_t kRowSlack = 14;

// A packed row: for each cell, its length as a base-128 varint, then its bytes.
// Cells beyond the last stored one are empty.

size_t ReadLength(std::string_view packed, size_t& pos) {
  size_t length = 0;
  for (int shift = 0;; shift += 7) {
    auto byte = static_cast<unsigned char>(packed[pos++]);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return length;
  }
}

void AppendLength(std::string& packed, size_t length) {
  while (length >= 0x80) {
    packed.push_back(static_cast<char>((length & 0x7F) | 0x80));
    length >>= 7;
  }
  packed.push_back(static_cast<char>(length));
}

size_t LengthBytes(size_t length) {
  size_t bytes = 1;
  for (; length >= 0x80; length >>= 7) ++bytes;
  return bytes;
}

char* WriteLength(char* out, size_t length) {
  for (; length >= 0x80; length >>= 7) *out++ = static_cast<char>((length & 0x7F) | 0x80);
  *out++ = static_cast<char>(length);
  return out;
}

// Finds cell col: its bytes [begin, begin + length) and the offset of its
// length prefix. False when the row stores fewer cells.
bool LocateCell(std::string_view packed, size_t col, size_t& prefix, size_t& begin,
                size_t& length) {
  size_t pos = 0;
  for (size_t c = 0; pos < packed.size(); ++c) {
    prefix = pos;
    length = ReadLength(packed, pos);
    if (c == col) {
      begin = pos;
      return true;
    }
    pos += length;
  }
  prefix = pos;
  return false;
}

size_t CountCells(std::string_view packed) {
  size_t cells = 0;
  for (size_t pos = 0; pos < packed.size(); ++cells) pos += ReadLength(packed, pos);
  return cells;
}

// The bytes of the first cols cells.
size_t TruncatedSize(std::string_view packed, size_t cols) {
  size_t prefix = 0, begin = 0, length = 0;
  return LocateCell(packed, cols, prefix, begin, length) ? prefix : packed.size();
}

// Stable-sorts a run of rows by copies of their keys laid side by side, so
// that the comparisons read a small text in order rather than rows spread
// over the store. Each copy carries its key's prefix, which orders most
// pairs without the texts, and its row's place, which orders equal keys as
// they came: with both, every pair has one order and the quicker unstable
// sort gives the stable order. The room for the copies is taken where the
// sorter is made; Sort takes no memory, so that it may run on another
// thread without leaving room behind in that thread's heap.
template <typename It, typename Key>
class KeyCopySort {
 public:
  KeyCopySort(It begin, It end, Key key, const TextOrder& order)
      : begin_(begin), key_(key), order_(order), keyed_(static_cast<size_t>(end - begin)) {
    size_t bytes = 0;
    for (It it = begin; it != end; ++it) bytes += key(*it).size();
    copies_.resize(bytes);
  }

  void Sort() {
    size_t offset = 0;
    for (size_t i = 0; i < keyed_.size(); ++i) {
      std::string_view text = key_(begin_[static_cast<std::ptrdiff_t>(i)]);
      keyed_[i] = {order_.Prefix(text), offset, static_cast<uint32_t>(i),
                   static_cast<uint32_t>(text.size())};
      text.copy(copies_.data() + offset, text.size());
      offset += text.size();
    }
    const char* base = copies_.data();
    const TextOrder& order = order_;
    std::sort(keyed_.begin(), keyed_.end(), [base, &order](const Keyed& a, const Keyed& b) {
      if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
      int sign = order.Compare(std::string_view(base + a.Offset, a.Length),
                               std::string_view(base + b.Offset, b.Length));
      return sign != 0 ? sign < 0 : a.Index < b.Index;
    });
    // Row i takes the row keyed_[i] names, cycle by cycle in place; a
    // place put in order names itself.
    for (uint32_t i = 0; i < keyed_.size(); ++i) {
      if (keyed_[i].Index == i) continue;
      auto held = begin_[i];
      uint32_t at = i;
      for (uint32_t from = keyed_[at].Index; from != i; from = keyed_[at].Index) {
        begin_[at] = begin_[from];
        keyed_[at].Index = at;
        at = from;
      }
      begin_[at] = held;
      keyed_[at].Index = at;
    }
  }

 private:
  struct Keyed {
    TextPrefix Prefix;
    size_t Offset;    // of its key in the copies
    uint32_t Index;   // the row's place in the run
    uint32_t Length;  // of its key
  };
  It begin_;
  Key key_;
  const TextOrder& order_;
  std::vector<Keyed> keyed_;
  std::string copies_;
};

// Runs first and second and returns once both are done, first on a thread
// of its own where the system starts one, else after second; what either
// throws is thrown here.
template <typename First, typename Second>
void OnTwoThreads(First first, Second second) {
  std::future<void> other = std::async(std::launch::async | std::launch::deferred, first);
  second();
  other.get();
}

// How a sort reads its rows: a row's key, which stays valid through the
// sort, a hint that a row's key is to be read soon, and the keys' order.
template <typename KeyOf, typename Prefetch>
struct SortKeys {
  KeyOf Of;
  Prefetch Ask;
  const TextOrder& Order;

  template <typename Row>
  bool Less(const Row& a, const Row& b) const {
    return Order.Compare(Of(a), Of(b)) < 0;
  }
};

// How far down a run a row is asked for before its key is read.
constexpr std::ptrdiff_t kRowsAhead = 4;

// Reads a sorted run's keys in turn, each once, asking for the rows ahead:
// from the front (step 1, the first row at at) or from the back (step -1,
// the first row just before at), until stop.
template <typename It, typename Keys>
class RunReader {
 public:
  RunReader(It at, It stop, std::ptrdiff_t step, const Keys& keys)
      : at_(at), stop_(stop), step_(step), keys_(&keys) {
    for (std::ptrdiff_t ahead = 0; ahead <= kRowsAhead && !AtEnd(ahead); ++ahead)
      keys_->Ask(Row(ahead));
    if (!AtEnd()) key_ = keys_->Of(Row());
  }
  // True when fewer than ahead + 1 rows are left.
  bool AtEnd(std::ptrdiff_t ahead = 0) const { return (stop_ - at_) * step_ <= ahead; }
  // The next row's key.
  std::string_view Key() const { return key_; }
  // The next row, the reader moving on past it.
  auto Take() {
    auto row = Row();
    at_ += step_;
    if (!AtEnd(kRowsAhead)) keys_->Ask(Row(kRowsAhead));
    if (!AtEnd()) key_ = keys_->Of(Row());
    return row;
  }
  It At() const { return at_; }

 private:
  auto& Row(std::ptrdiff_t ahead = 0) const { return at_[step_ > 0 ? ahead : -1 - ahead]; }

  It at_, stop_;
  std::ptrdiff_t step_;
  const Keys* keys_;
  std::string_view key_;
};

// Takes the rows of sorted slices in the order of one stable merge of them:
// by key, and among equal keys the earlier slice's rows first. The taker
// reads each slice with its next key's prefix, the slice whose row is next
// on top of a heap, so that each row's key is read from the store once. It
// takes from the front, the first row in that order first, or from the
// back, the last first; two takers, one from each end, may take the two
// parts of one merge side by side.
template <typename Row, typename Keys>
class SliceTaker {
 public:
  // The slices of [first, last), each slice rows long but the last.
  SliceTaker(Row* first, Row* last, std::ptrdiff_t slice, bool fromBack, const Keys& keys)
      : fromBack_(fromBack), order_(keys.Order) {
    for (Row* begin = first; begin < last; begin += std::min(slice, last - begin)) {
      Row* end = begin + std::min(slice, last - begin);
      Reader reader = fromBack ? Reader(end, begin, -1, keys) : Reader(begin, end, 1, keys);
      heads_.push_back({reader, order_.Prefix(reader.Key()), heads_.size()});
    }
    for (size_t i = heads_.size() / 2; i-- > 0;) SiftDown(i);
  }

  // Takes the next count rows: the first to out[0], the next to out[1] from
  // the front, or to out[-1] from the back, and so on.
  void Take(Row* out, size_t count) {
    const std::ptrdiff_t step = fromBack_ ? -1 : 1;
    for (size_t taken = 0; taken < count; ++taken, out += step) {
      Head& top = heads_.front();
      *out = top.Slice.Take();
      if (top.Slice.AtEnd()) {
        top = heads_.back();
        heads_.pop_back();
        if (heads_.empty()) return;
      } else {
        top.Prefix = order_.Prefix(top.Slice.Key());
      }
      SiftDown(0);
    }
  }

 private:
  using Reader = RunReader<Row*, Keys>;
  struct Head {
    Reader Slice;
    TextPrefix Prefix;  // of the slice's next key
    size_t Place;       // the slice's place among the slices
  };

  // True when a's next row comes before b's in the merge.
  bool Before(const Head& a, const Head& b) const {
    if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
    int sign = order_.Compare(a.Slice.Key(), b.Slice.Key());
    return sign != 0 ? sign < 0 : a.Place < b.Place;
  }
  bool TakenFirst(const Head& a, const Head& b) const {
    return fromBack_ ? Before(b, a) : Before(a, b);
  }
  void SiftDown(size_t at) {
    Head moving = heads_[at];
    for (size_t child; (child = 2 * at + 1) < heads_.size(); at = child) {
      if (child + 1 < heads_.size() && TakenFirst(heads_[child + 1], heads_[child])) ++child;
      if (!TakenFirst(heads_[child], moving)) break;
      heads_[at] = heads_[child];
    }
    heads_[at] = moving;
  }

  bool fromBack_;
  const TextOrder& order_;
  std::vector<Head> heads_;
};

// Fewer rows than this are sorted and merged on one thread: a thread would
// cost more than it saves.
constexpr std::ptrdiff_t kRowsForTwoThreads = std::ptrdiff_t{1} << 14;

// Merges the sorted runs [first, middle) and [middle, last), the earlier
// run's rows first among equal keys, with the shorter run moved aside into
// room, which holds as many rows.
template <typename It, typename Row, typename Keys>
void MergeAside(It first, It middle, It last, Row* room, const Keys& keys) {
  if (first == middle || middle == last) return;
  const auto& order = keys.Order;
  if (middle - first <= last - middle) {
    // The earlier run aside, the place filled from the front.
    Row* aEnd = std::copy(first, middle, room);
    RunReader<Row*, Keys> a(room, aEnd, 1, keys);
    RunReader<It, Keys> b(middle, last, 1, keys);
    It out = first;
    while (!a.AtEnd() && !b.AtEnd())
      *out++ = order.Compare(b.Key(), a.Key()) < 0 ? b.Take() : a.Take();
    std::copy(a.At(), aEnd, out);
  } else {
    // The later run aside, the place filled from the back; among equal
    // keys the later run's row goes last.
    RunReader<It, Keys> a(middle, first, -1, keys);
    RunReader<Row*, Keys> b(std::copy(middle, last, room), room, -1, keys);
    It out = last;
    while (!a.AtEnd() && !b.AtEnd())
      *--out = order.Compare(b.Key(), a.Key()) < 0 ? a.Take() : b.Take();
    std::copy(room, b.At(), first);
  }
}

// Merges the sorted runs [first, middle) and [middle, last) as
// std::inplace_merge does, the earlier run's rows first among equal keys.
// A long merge is cut in two at the middle of the longer run, the rows
// between the cuts swapped round, and the two halves merged on two threads,
// in room taken here.
template <typename It, typename Keys>
void MergeRuns(It first, It middle, It last, const Keys& keys) {
  if (first == middle || middle == last) return;
  auto less = [&keys](const auto& a, const auto& b) { return keys.Less(a, b); };
  if (last - first < kRowsForTwoThreads) {
    std::inplace_merge(first, middle, last, less);
    return;
  }
  It cut1 = first, cut2 = middle;
  if (middle - first >= last - middle) {
    // The later run's rows whose keys come before the cut's go before it.
    cut1 = first + (middle - first) / 2;
    cut2 = std::lower_bound(middle, last, *cut1, less);
  } else {
    // The earlier run's rows whose keys do not come after the cut's go before it.
    cut2 = middle + (last - middle) / 2;
    cut1 = std::upper_bound(first, middle, *cut2, less);
  }
  It halfway = std::rotate(cut1, middle, cut2);
  const std::ptrdiff_t firstRoom = std::min(cut1 - first, halfway - cut1);
  std::vector<typename std::iterator_traits<It>::value_type> room(
      static_cast<size_t>(firstRoom + std::min(cut2 - halfway, last - cut2)));
  OnTwoThreads([&] { MergeAside(first, cut1, halfway, room.data(), keys); },
               [&] { MergeAside(halfway, cut2, last, room.data() + firstRoom, keys); });
}

}  // namespace

std::string_view RowStore::Packed(const RowRef& ref) const {
  if (ref.Size == 0) return {};
  return std::string_view(blocks_[ref.Block].data() + ref.Offset(), ref.Size);
}

std::string_view RowStore::CellOf(const RowRef& ref, size_t col) const {
  std::string_view packed = Packed(ref);
  size_t prefix = 0, begin = 0, length = 0;
  if (!LocateCell(packed, col, prefix, begin, length)) return {};
  return packed.substr(begin, length);
}

RowStore::RowRef RowStore::AppendToStore(std::string_view packed) {
  if (packed.size() > std::numeric_limits<uint32_t>::max() - kRowSlack)
    throw std::length_error("a grid row is too long");
  size_t capacity = packed.size() + kRowSlack;
  // A row starts within the first kBlockBytes of a block; a longer row has a block of its own.
  if (blocks_.empty() || blocks_.back().size() >= kBlockBytes ||
      blocks_.back().size() + capacity > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlockBytes, capacity));
  }
  std::string& block = blocks_.back();
  RowRef ref;
  ref.Block = static_cast<uint32_t>(blocks_.size() - 1);
  ref.Place = static_cast<uint32_t>(block.size());
  Place(ref, packed.size(), capacity);
  block.resize(block.size() + capacity);
  std::memcpy(block.data() + ref.Offset(), packed.data(), packed.size());
  storeBytes_ += capacity;
  return ref;
}

void RowStore::Place(RowRef& ref, size_t size, size_t capacity) {
  size_t room = capacity - size;
  if (room > kMaxRoom) {
    freeBytes_ += room - kMaxRoom;
    room = kMaxRoom;
  }
  ref.Size = static_cast<uint32_t>(size);
  ref.Place = static_cast<uint32_t>(ref.Offset() | room << kOffsetBits);
}

bool RowStore::FitsInPlace(RowRef& ref, size_t size) {
  if (ref.Capacity() == 0 || size > ref.Capacity()) return false;
  Place(ref, size, ref.Capacity());
  return true;
}

bool RowStore::GrowInPlace(RowRef& ref, size_t size) {
  if (FitsInPlace(ref, size)) return true;
  size_t held = ref.Capacity();
  if (held == 0) return false;
  // The row last stored grows where it is: the readers fill a row cell by cell.
  if (ref.Block + 1 != blocks_.size()) return false;
  std::string& block = blocks_.back();
  size_t capacity = size + kRowSlack;
  if (ref.Offset() + held != block.size() || ref.Offset() + capacity > block.capacity() ||
      capacity > std::numeric_limits<uint32_t>::max())
    return false;
  block.resize(ref.Offset() + capacity);
  storeBytes_ += capacity - held;
  Place(ref, size, capacity);
  return true;
}

void RowStore::StoreRow(RowRef& ref, std::string_view packed) {
  if (GrowInPlace(ref, packed.size())) {
    std::memcpy(blocks_[ref.Block].data() + ref.Offset(), packed.data(), packed.size());
    return;
  }
  RowRef moved = AppendToStore(packed);
  ReleaseRow(ref);
  ref = moved;
  CompactIfSparse();
}

void RowStore::ReleaseRow(RowRef& ref) {
  freeBytes_ += ref.Capacity();
  ref = RowRef{};
}

void RowStore::CompactIfSparse() {
  if (freeBytes_ <= kBlockBytes || freeBytes_ * 2 <= storeBytes_) return;
  std::vector<std::string> old;
  old.swap(blocks_);
  storeBytes_ = 0;
  freeBytes_ = 0;
  for (RowRef& ref : rows_) {
    if (ref.Capacity() == 0) continue;
    ref = AppendToStore(std::string_view(old[ref.Block].data() + ref.Offset(), ref.Size));
  }
}

void RowStore::Resize(size_t rows) {
  for (size_t r = rows; r < rows_.size(); ++r) ReleaseRow(rows_[r]);
  rows_.resize(rows);
  CompactIfSparse();
}

std::string_view RowStore::Cell(size_t row, size_t col) const {
  return CellOf(rows_[row], col);
}

void RowStore::PrefetchRow(size_t row) const {
  const RowRef& ref = rows_[row];
  if (ref.Size == 0) return;
  const char* packed = blocks_[ref.Block].data() + ref.Offset();
  __builtin_prefetch(packed, 1);
  __builtin_prefetch(packed + ref.Size - 1, 1);
}

void RowStore::RowCells(size_t row, std::vector<std::string_view>& cells) const {
  std::fill(cells.begin(), cells.end(), std::string_view());
  std::string_view packed = Packed(rows_[row]);
  size_t pos = 0;
  for (size_t c = 0; c < cells.size() && pos < packed.size(); ++c) {
    size_t length = ReadLength(packed, pos);
    cells[c] = packed.substr(pos, length);
    pos += length;
  }
}

void RowStore::SetCell(size_t row, size_t col, std::string_view text) {
  WriteCell(row, col, text, true);
}

bool RowStore::SetCellInPlace(size_t row, size_t col, std::string_view text) {
  return WriteCell(row, col, text, false);
}

bool RowStore::WriteCell(size_t row, size_t col, std::string_view text, bool mayMove) {
  RowRef& ref = rows_[row];
  std::string_view packed = Packed(ref);
  size_t prefix = 0, begin = 0, length = 0;
  if (LocateCell(packed, col, prefix, begin, length)) {
    char* bytes = blocks_[ref.Block].data() + ref.Offset();
    if (length == text.size()) {
      if (length > 0) std::memcpy(bytes + begin, text.data(), length);
      return true;
    }
    // Within the row's room the cells after it move up or down where they
    // lie, unless the row would give room up: that is the store's to count.
    const size_t textBegin = prefix + LengthBytes(text.size());
    const size_t size = textBegin + text.size() + packed.size() - begin - length;
    if (size <= ref.Capacity() && ref.Capacity() - size <= kMaxRoom) {
      std::memmove(bytes + textBegin + text.size(), bytes + begin + length,
                   packed.size() - begin - length);
      WriteLength(bytes + prefix, text.size());
      std::memcpy(bytes + textBegin, text.data(), text.size());
      Place(ref, size, ref.Capacity());
      return true;
    }
    if (!mayMove) return false;
    scratch_.assign(packed.substr(0, prefix));
    AppendLength(scratch_, text.size());
    scratch_.append(text);
    scratch_.append(packed.substr(begin + length));
    StoreRow(ref, scratch_);
    return true;
  }
  if (text.empty()) return true;
  size_t stored = CountCells(packed);
  size_t added = col - stored + LengthBytes(text.size()) + text.size();
  size_t size = ref.Size;
  if (mayMove ? GrowInPlace(ref, size + added) : FitsInPlace(ref, size + added)) {
    // The readers fill a row cell by cell: the new cell goes after the others.
    char* out = blocks_[ref.Block].data() + ref.Offset() + size;
    out = std::fill_n(out, col - stored, '\0');
    out = WriteLength(out, text.size());
    std::memcpy(out, text.data(), text.size());
    return true;
  }
  if (!mayMove) return false;
  scratch_.assign(packed);
  scratch_.append(col - stored, '\0');
  AppendLength(scratch_, text.size());
  scratch_.append(text);
  StoreRow(ref, scratch_);
  return true;
}

void RowStore::KeepCells(size_t cols) {
  for (RowRef& ref : rows_) Place(ref, TruncatedSize(Packed(ref), cols), ref.Capacity());
}

void RowStore::EraseRow(size_t row) {
  ReleaseRow(rows_[row]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  CompactIfSparse();
}

bool RowStore::EraseRowsWithEmptyCell(size_t col, size_t first) {
  if (first >= rows_.size()) return false;
  size_t kept = first;
  for (size_t r = first; r < rows_.size(); ++r) {
    if (CellOf(rows_[r], col).empty()) {
      ReleaseRow(rows_[r]);
      continue;
    }
    rows_[kept++] = rows_[r];
  }
  if (kept == rows_.size()) return false;
  rows_.resize(kept);
  CompactIfSparse();
  return true;
}

void RowStore::SortRows(size_t first, size_t col, const TextOrder& order) {
  if (rows_.size() <= first + 1) return;
  // The references are sorted, each key read from the store, which the sort
  // does not change; the rows themselves are never copied.
  auto key = [this, col](const RowRef& ref) { return CellOf(ref, col); };
  auto ask = [this](const RowRef& ref) { __builtin_prefetch(Packed(ref).data()); };
  const SortKeys<decltype(key), decltype(ask)> keys{key, ask, order};
  // The rows come as the ledger file's entries, already in order, followed by
  // the mails' entries: the run in order at the front is merged with the
  // rest once that is sorted by copies of its keys, which gives the same
  // order as one stable sort.
  auto begin = rows_.begin() + static_cast<std::ptrdiff_t>(first);
  auto sortedEnd = std::is_sorted_until(
      begin, rows_.end(), [&keys](const RowRef& a, const RowRef& b) { return keys.Less(a, b); });
  // The rest is sorted a slice at a time, so that the copies of its keys
  // stay small beside the store, two slices at once on two threads. The rest
  // is cut in at least two slices where it is long enough for two threads.
  constexpr std::ptrdiff_t kSlice = std::ptrdiff_t{1} << 17;
  auto end = rows_.end();
  const std::ptrdiff_t rest = end - sortedEnd;
  const std::ptrdiff_t slice = rest < kRowsForTwoThreads ? rest : std::min(kSlice, (rest + 1) / 2);
  auto upTo = [end](auto it, std::ptrdiff_t n) { return it + std::min(n, end - it); };
  using Sorter = KeyCopySort<std::vector<RowRef>::iterator, decltype(key)>;
  for (auto pair = sortedEnd; pair < end; pair = upTo(pair, 2 * slice)) {
    auto second = upTo(pair, slice), stop = upTo(second, slice);
    Sorter earlier(pair, second, key, order);
    if (second == stop) {
      earlier.Sort();
    } else {
      Sorter later(second, stop, key, order);
      OnTwoThreads([&] { earlier.Sort(); }, [&] { later.Sort(); });
    }
  }
  if (rest > slice) {
    // The slices merged in one pass, the first half of the rows taken from
    // the front and the rest from the back on another thread.
    std::vector<RowRef> merged(static_cast<size_t>(rest));
    RowRef* const slices = &*sortedEnd;
    using Taker = SliceTaker<RowRef, decltype(keys)>;
    Taker fromFront(slices, slices + rest, slice, false, keys);
    Taker fromBack(slices, slices + rest, slice, true, keys);
    const std::ptrdiff_t front = rest / 2;
    OnTwoThreads(
        [&] { fromBack.Take(merged.data() + rest - 1, static_cast<size_t>(rest - front)); },
        [&] { fromFront.Take(merged.data(), static_cast<size_t>(front)); });
    std::copy(merged.begin(), merged.end(), sortedEnd);
  }
  MergeRuns(begin, sortedEnd, end, keys);
}
