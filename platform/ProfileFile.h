// A profile (INI) file: "[section]" lines, then "key=value" lines. The file is
// read once into memory and queried by section and key, giving what the
// Windows profile reader gives, byte for byte:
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

// The longest value the reader returns, in bytes.
inline constexpr std::size_t kMaxProfileValueBytes = 2047;

// The lines of one section of a profile. It views the bytes of the
// ProfileFile it came from and is valid as long as that object is.
class ProfileSection {
 public:
  ProfileSection() = default;  // a missing section: every key gives its default
  explicit ProfileSection(std::string_view body) : body_(body) {}

  // The value of the first line of key, or defaultValue (with its trailing
  // blanks removed) when the section has no such key.
  std::string ReadString(std::string_view key, std::string_view defaultValue) const;

  // The value as an integer: a text longer than two bytes that begins with
  // "0x" or "0X" is read as "$" and the rest; then TryStrToInt. A missing key
  // or a text that does not convert whole gives defaultValue.
  int32_t ReadInteger(std::string_view key, int32_t defaultValue) const;

 private:
  // The raw value (blanks removed, quotes kept) of the first line of key.
  bool FindValue(std::string_view key, std::string_view& value) const;

  std::string_view body_;  // the lines after the section's header, up to the next header
};

class ProfileFile {
 public:
  ProfileFile() = default;  // a missing file: every key gives its default
  explicit ProfileFile(std::string bytes) : bytes_(std::move(bytes)) {}

  // The first section named name; an empty section when there is none. Each
  // call walks the file's lines up to that section, so a caller reading
  // several keys of one section asks for the section once.
  ProfileSection Section(std::string_view name) const;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const {
    return Section(section).ReadString(key, defaultValue);
  }
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
    return Section(section).ReadInteger(key, defaultValue);
  }

 private:
  std::string bytes_;  // the whole file
};

// Reads the profile file at a byte-text path. A file that does not exist, or
// that exists but cannot be read, gives an empty profile: the Windows reader
// reports neither.
ProfileFile ReadProfileFile(std::string_view bytePath);
