#include "platform/ProfileFile.h"

#include <algorithm>
#include <optional>

#include "platform/FileName.h"
#include "platform/InOutError.h"
#include "platform/StrToInt.h"
#include "platform/TextFile.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char FoldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Names compared without case for ASCII letters; the two bytes of a
// double-byte character must be equal as they are.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(a[i]))) {
      if (a[i] != b[i]) return false;
      if (++i < a.size() && a[i] != b[i]) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// Spreads every bit of a hash over the low bits that pick a slot.
uint64_t MixBits(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// FNV-1a over the name as SameName sees it, so that equal names hash alike.
uint64_t HashName(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (IsCp932LeadByte(static_cast<unsigned char>(c))) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
      if (++i == name.size()) break;
      c = name[i];
    } else {
      c = FoldAscii(c);
    }
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return MixBits(hash);
}

// The low bits of the hash of a section's name, as slots keep them.
uint32_t SectionHash(std::string_view name) {
  return static_cast<uint32_t>(HashName(name));
}

uint32_t KeyHash(uint32_t section, std::string_view key) {
  return static_cast<uint32_t>(MixBits(HashName(key) ^ section));
}

template <class Slot>
bool IsFree(const Slot& slot) {
  if constexpr (requires { slot.line; })
    return slot.line == 0;
  else
    return slot.index == 0;
}

// The slot of an open-addressing table (a power of two in size, never full)
// for which isWanted is true, or the first free slot on the way. Slots carry
// the hash that placed them, so that isWanted only sees likely matches.
template <class Slots, class IsWanted>
auto& ProbeSlot(Slots& slots, uint32_t hash, IsWanted isWanted) {
  std::size_t mask = slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask)
    if (IsFree(slots[i]) || (slots[i].hash == hash && isWanted(slots[i]))) return slots[i];
}

// The free slot where an entry with this hash goes.
template <class Slot>
Slot& FreeSlot(std::vector<Slot>& slots, uint32_t hash) {
  return ProbeSlot(slots, hash, [](const Slot&) { return false; });
}

// Doubles a table that would be more than three quarters full with one entry
// more, placing every entry anew.
template <class Slot>
void GrowSlots(std::vector<Slot>& slots, std::size_t count) {
  if ((count + 1) * 4 <= slots.size() * 3) return;
  std::vector<Slot> old = std::move(slots);
  slots.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
  for (const Slot& entry : old)
    if (!IsFree(entry)) FreeSlot(slots, entry.hash) = entry;
}

// Splits text into lines at CR LF, LF or CR.
class ProfileLines {
 public:
  explicit ProfileLines(std::string_view text) : text_(text) {}

  // Takes the next line; false at the end of the text.
  bool Next(std::string_view& line) {
    const std::size_t size = text_.size();
    if (pos_ >= size) return false;
    std::size_t end = pos_;
    while (end < size && text_[end] != '\r' && text_[end] != '\n') ++end;
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (end < size && text_[end] == '\r' && pos_ < size && text_[pos_] == '\n') ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The name of a section header line ("[name]", blanks removed inside and
// out); nullopt for any other line. The name ends at the line's last "]"
// that is not the trail byte of a double-byte character.
std::optional<std::string_view> HeaderName(std::string_view line) {
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::size_t close = LastDelimiter("]", line);
  if (close == npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

std::string_view RemoveQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// A value as the caller receives it: up to its first NUL byte, at most
// kMaxProfileValueBytes long.
std::string CutValue(std::string_view value) {
  value = value.substr(0, value.find('\0'));
  return std::string(value.substr(0, std::min(value.size(), kMaxProfileValueBytes)));
}

}  // namespace

ProfileFile::ProfileFile(std::string bytes) : bytes_(std::move(bytes)) {
  IndexLines();
}

void ProfileFile::IndexLines() {
  const std::string_view text = bytes_;
  ProfileLines lines(text);
  std::size_t current = npos;  // none before the first header and in a repeated section
  std::string_view line;
  while (lines.Next(line)) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() == ';') continue;
    if (std::optional<std::string_view> name = HeaderName(line)) {
      uint32_t hash = SectionHash(*name);
      bool first = FindSection(*name, hash) == npos;
      current = first && AddSection(*name, hash) ? sections_.size() - 1 : npos;
      continue;
    }
    if (current == npos) continue;
    std::size_t equals = line.find('=');  // 0x3D is never a trail byte
    if (equals == npos) continue;
    AddKeyLine(static_cast<uint32_t>(current), static_cast<std::size_t>(line.data() - text.data()),
               TrimBlanks(line.substr(0, equals)));
  }
}

bool ProfileFile::AddSection(std::string_view name, uint32_t hash) {
  // A slot holds a section's index + 1 in 32 bits; a file with more sections
  // (at least 12 GB of them) keeps its first ones.
  if (sections_.size() >= UINT32_MAX - 1) return false;
  GrowSlots(sectionSlots_, sections_.size());
  sections_.push_back({static_cast<std::size_t>(name.data() - bytes_.data()), name.size()});
  FreeSlot(sectionSlots_, hash) = SectionSlot{static_cast<uint32_t>(sections_.size()), hash};
  return true;
}

void ProfileFile::AddKeyLine(uint32_t section, std::size_t lineBegin, std::string_view key) {
  uint32_t hash = KeyHash(section, key);
  if (!keySlots_.empty() && !IsFree(FindKeySlot(section, key, hash))) return;  // the first counts
  GrowSlots(keySlots_, keyCount_);
  FreeSlot(keySlots_, hash) = KeySlot{lineBegin + 1, section, hash};
  ++keyCount_;
}

std::size_t ProfileFile::FindSection(std::string_view name, uint32_t hash) const {
  if (sectionSlots_.empty()) return npos;
  const SectionSlot& slot = ProbeSlot(sectionSlots_, hash, [&](const SectionSlot& s) {
    return SameName(NameOf(sections_[s.index - 1]), name);
  });
  return IsFree(slot) ? npos : slot.index - 1;
}

const ProfileFile::KeySlot& ProfileFile::FindKeySlot(uint32_t section, std::string_view key,
                                                     uint32_t hash) const {
  return ProbeSlot(keySlots_, hash, [&](const KeySlot& slot) {
    return slot.section == section && SameName(KeyOfLine(slot.line - 1), key);
  });
}

std::string_view ProfileFile::NameOf(const SectionName& section) const {
  return std::string_view(bytes_).substr(section.begin, section.size);
}

std::string_view ProfileFile::KeyOfLine(std::size_t lineBegin) const {
  std::string_view text = std::string_view(bytes_).substr(lineBegin);
  return TrimBlanks(text.substr(0, text.find('=')));
}

std::string_view ProfileFile::ValueOfLine(std::size_t lineBegin) const {
  std::string_view text = std::string_view(bytes_).substr(lineBegin);
  text.remove_prefix(text.find('=') + 1);
  return TrimBlanks(text.substr(0, text.find_first_of("\r\n")));
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  std::size_t index = FindSection(section, SectionHash(section));
  if (index != npos && !keySlots_.empty()) {
    uint32_t at = static_cast<uint32_t>(index);
    const KeySlot& slot = FindKeySlot(at, key, KeyHash(at, key));
    if (!IsFree(slot)) return CutValue(RemoveQuotes(ValueOfLine(slot.line - 1)));
  }
  // The Windows reader drops the default's trailing spaces.
  while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
  return CutValue(defaultValue);
}

int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
  std::string text = ReadString(section, key, "");
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.replace(0, 2, "$");
  return TryStrToInt(text).value_or(defaultValue);
}

ProfileFile ReadProfileFile(std::string_view bytePath) {
  if (!PlainFileExists(bytePath)) return ProfileFile();
  try {
    return ProfileFile(ReadFileBytes(bytePath));
  } catch (const EInOutError&) {
    return ProfileFile();  // the Windows reader gives the defaults and reports nothing
  }
}
