// A profile (INI) file: "[section]" lines, then "key=value" lines. The file is
// read once and indexed in one pass (the first line of every key of the first
// section of every name); a value is then found by section and key in
// constant time, as the Windows profile reader gives it, byte for byte:
// - lines end at CR LF, LF or CR; blanks (space, TAB, VT, FF) around a line,
//   a key and a value are removed; a line whose first byte is ";" is a comment;
// - section and key names match without case (ASCII letters only; the bytes
//   of double-byte CP932 characters are compared as they are);
// - the first section of a name is the one read (later sections of the same
//   name are not), and in it the first line of a key;
// - a value wholly enclosed in matching double or single quotes loses them;
// - a value ends at a NUL byte and is cut to 2,047 bytes;
// - a missing file, section or key gives the default.
// Every other byte, CP932 characters and TABs inside a value too, is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The longest value the reader returns, in bytes.
inline constexpr std::size_t kMaxProfileValueBytes = 2047;

class ProfileFile {
 public:
  ProfileFile() = default;  // a missing file: every key gives its default
  explicit ProfileFile(std::string bytes);

  // The value of key in the first section named section, or defaultValue
  // (with its trailing spaces removed) when there is no such key.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;

  // The value as an integer: a text longer than two bytes that begins with
  // "0x" or "0X" is read as "$" and the rest; then TryStrToInt. A missing key
  // or a text that does not convert whole gives defaultValue.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;

 private:
  // The name of the first section of that name, as a position in bytes_.
  struct SectionName {
    std::size_t begin = 0;
    std::size_t size = 0;
  };
  // A slot of the section table. Slots keep the low bits of the name's hash,
  // so that growing the table and passing other names read no file bytes.
  struct SectionSlot {
    uint32_t index = 0;  // the section's index in sections_ + 1; 0 marks a free slot
    uint32_t hash = 0;
  };
  // A slot of the key table: the first line of a key in a section.
  struct KeySlot {
    uint64_t line = 0;  // the line's position in bytes_ + 1; 0 marks a free slot
    uint32_t section = 0;
    uint32_t hash = 0;  // of the section and the key
  };

  void IndexLines();
  // Adds the first section of a name; false when its index would not fit a slot.
  bool AddSection(std::string_view name, uint32_t hash);
  void AddKeyLine(uint32_t section, std::size_t lineBegin, std::string_view key);
  // The section's index in sections_, or npos.
  std::size_t FindSection(std::string_view name, uint32_t hash) const;
  // The slot holding key of the section, or the free slot where it belongs.
  const KeySlot& FindKeySlot(uint32_t section, std::string_view key, uint32_t hash) const;
  std::string_view NameOf(const SectionName& section) const;
  std::string_view KeyOfLine(std::size_t lineBegin) const;
  std::string_view ValueOfLine(std::size_t lineBegin) const;

  // Positions rather than views, so that a moved object keeps them.
  std::string bytes_;                      // the whole file
  std::vector<SectionName> sections_;      // in the order of the file
  std::vector<SectionSlot> sectionSlots_;  // open addressing by the name
  std::vector<KeySlot> keySlots_;          // open addressing by the section and the key
  std::size_t keyCount_ = 0;
};

// Reads the profile file at a byte-text path. A file that does not exist, or
// that exists but cannot be read, gives an empty profile: the Windows reader
// reports neither.
ProfileFile ReadProfileFile(std::string_view bytePath);
