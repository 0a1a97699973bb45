// Small routines on byte texts that more than one layer needs: the ASCII
// test, ASCII letters compared without case, and the trim of blanks and
// control bytes. They work on the bytes alone; a byte of 0x80 or more is
// never a letter, a blank or a control byte here.
#pragma once

#include <algorithm>
#include <string_view>
#include <type_traits>

// True when every unit of the text is below 0x80. Templated on the character
// type so that the system's native names (bytes or UTF-16 units) take the
// same test.
template <typename Char>
bool IsAscii(std::basic_string_view<Char> text) {
  return std::all_of(text.begin(), text.end(), [](Char c) {
    return static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(c)) < 0x80;
  });
}
inline bool IsAscii(std::string_view text) {
  return IsAscii<char>(text);
}

// The letter A-Z as a-z; every other unit as it is.
template <typename Char>
constexpr Char FoldAscii(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

// True when text ends in suffix, ASCII letters compared without case.
template <typename Char>
bool EndsWithIgnoringAsciiCase(std::basic_string_view<Char> text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  return std::equal(text.begin(), text.end(), suffix.begin(),
                    [](Char a, char b) { return FoldAscii(a) == static_cast<Char>(FoldAscii(b)); });
}
inline bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  return EndsWithIgnoringAsciiCase<char>(text, suffix);
}

// The text without the blanks and control bytes (0x00 to 0x20) at its ends.
std::string_view TrimBlanksAndControls(std::string_view text);
