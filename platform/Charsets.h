// Texts written in charsets other than the program's: UTF-8, UTF-16 and
// EUC-JP, as mail programs and editors save them, taken into CP932 byte
// text so that the rest of the program sees one charset, and ISO-2022-JP,
// which the readers keep raw, decoded for showing. The conversions are
// the same on every system: the one step a system does (a character of
// Unicode to CP932) goes through Utf8ToCp932 of Encoding.h.
#pragma once

#include <string>
#include <string_view>

// True when text is well-formed UTF-8 (shortest forms, no surrogates, nothing
// past U+10FFFF).
bool IsUtf8(std::string_view text);

// True when some byte of text is 0x80 or above.
bool HasNonAscii(std::string_view text);

// UTF-8 to CP932. A character without a CP932 form becomes "?", and so do
// bytes that form no UTF-8 character: one "?" for the lead byte and the
// continuation bytes that fit it, one for each byte that begins nothing. The
// characters that Japanese texts written on other systems take from JIS X
// 0208's own mapping (the wave dash U+301C, the minus sign U+2212 and their
// kin) become the CP932 characters that Windows shows for the same codes.
std::string Utf8ToCp932Lossy(std::string_view utf8);

// UTF-16 (little- or big-endian bytes, no byte order mark) to UTF-8. An
// unpaired surrogate becomes U+FFFD; an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// True when text is well-formed EUC-JP: ASCII, two bytes of JIS X 0208
// (0xA1-0xFE each), 0x8E and a half-width katakana, or 0x8F and two bytes of
// JIS X 0212.
bool IsEucJp(std::string_view text);

// EUC-JP to CP932: JIS X 0208 characters to their Shift-JIS codes,
// half-width katakana to their single bytes; a JIS X 0212 character, which
// has no Shift-JIS code, and each byte that is no EUC-JP becomes "?".
std::string EucJpToCp932(std::string_view eucJp);

// ISO-2022-JP (the raw 7-bit form of Japanese mails) to CP932: runs of JIS X
// 0208 after ESC $ B (or ESC $ @) to their Shift-JIS codes, ASCII after ESC
// ( B (or ESC ( J) and at the start as it stands. True only for a clean text:
// no other escape, no byte of 0x80 or more, every run whole pairs of 0x21 to
// 0x7E that are CP932 characters, and the text ending in ASCII; cp932 is left
// as it was otherwise.
bool Iso2022JpToCp932(std::string_view text, std::string& cp932);
