// A profile (INI) file: "[section]" lines, then "key=value" lines. The file is
// read once and indexed in one pass (the first line of every key of the first
// section of every name); a value is then found by section and key as the
// Windows profile reader gives it, byte for byte:
// - a file that begins with a byte order mark is UTF-8 or UTF-16 (little- or
//   big-endian) text, and so is, without a mark, a file that is well-formed
//   UTF-8 and holds a byte of 0x80 or above (a CP932 text with Japanese in it
//   practically never is); such a text is read as CP932, each character
//   without a CP932 form as "?". Any other file is CP932 as it is;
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
#include <unordered_map>

// The longest value the reader returns, in bytes.
inline constexpr std::size_t kMaxProfileValueBytes = 2047;

class ProfileFile {
 public:
  ProfileFile() = default;                  // a missing file: every key gives its default
  explicit ProfileFile(std::string bytes);  // the file's bytes as saved

  // The value of key in the first section named section, or defaultValue
  // (with its trailing spaces removed) when there is no such key.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;

  // The value as an integer: a text longer than two bytes that begins with
  // "0x" or "0X" is read as "$" and the rest; then TryStrToInt. A missing key
  // or a text that does not convert whole gives defaultValue.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;

 private:
  void IndexLines();
  std::string_view ValueOfLine(std::size_t lineBegin) const;

  // The keys of one section: each name as it compares (ASCII letters in
  // upper case) and where its first line begins in text_. Positions rather
  // than views, so that a moved object keeps them.
  using KeyLines = std::unordered_map<std::string, std::size_t>;

  std::string text_;                                    // the whole file, in CP932
  std::unordered_map<std::string, KeyLines> sections_;  // the first section of each name
};

// Reads the profile file at a byte-text path. A file that does not exist, or
// that exists but cannot be read, gives an empty profile: the Windows reader
// reports neither.
ProfileFile ReadProfileFile(std::string_view bytePath);

// A settings file's bytes as the reader reads them: CP932 text, converted
// from UTF-8 or UTF-16 as described above.
std::string ProfileText(std::string bytes);
