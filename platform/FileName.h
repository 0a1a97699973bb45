// File-name helpers for byte-text paths (CP932, "\" separators): the folder
// part of a path and a path with another extension. They read a path as
// CP932 characters, so the second byte of a double-byte character (which may
// be 0x5C, the byte of "\") is never taken for a separator.
#pragma once

#include <string>
#include <string_view>

// True for a byte that opens a double-byte CP932 character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsCp932LeadByte(unsigned char value) {
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

// The position of the last single-byte character of text that is one of
// delimiters, or npos. Trail bytes of double-byte characters never count.
std::size_t LastDelimiter(std::string_view delimiters, std::string_view text);

// The path with its extension replaced by extension. The extension is the
// part from the last "." that stands after the last "\" or ":"; a name
// without one gets extension appended.
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);

// The folder part of a path up to and including its last "\" or ":"; empty
// when the path holds neither.
std::string ExtractFilePath(std::string_view fileName);
