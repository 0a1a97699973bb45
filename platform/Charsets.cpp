#include "platform/Charsets.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/Encoding.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

unsigned char Byte(char c) {
  return static_cast<unsigned char>(c);
}

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The code point of the well-formed UTF-8 character at text[at], and its
// length in bytes; a length of 0 when the bytes there form none.
struct Utf8Char {
  char32_t Code = 0;
  std::size_t Size = 0;
};

Utf8Char DecodeUtf8(std::string_view text, std::size_t at) {
  unsigned char b0 = Byte(text[at]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t size = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2;
    code = b0 & 0x1F;
    least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3;
    code = b0 & 0x0F;
    least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4;
    code = b0 & 0x07;
    least = 0x10000;
  } else {
    return {};
  }
  if (text.size() - at < size) return {};
  for (std::size_t i = 1; i < size; ++i) {
    unsigned char b = Byte(text[at + i]);
    if (!IsContinuation(b)) return {};
    code = (code << 6) | (b & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, size};
}

// The length of the bytes at text[at] that form no UTF-8 character but
// begin one (its lead byte and the continuation bytes that fit it so far),
// at least 1: they stand for one character that is missing, as Windows
// reads them.
std::size_t BrokenCharSize(std::string_view text, std::size_t at) {
  unsigned char b0 = Byte(text[at]);
  std::size_t size = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  std::size_t n = 1;
  if (at + n < text.size() && Byte(text[at + n]) >= low && Byte(text[at + n]) <= high) ++n;
  while (n > 1 && n < size && at + n < text.size() && IsContinuation(Byte(text[at + n]))) ++n;
  return n;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// JIS X 0208's own mapping to Unicode, which Japanese texts from other systems
// use, differs from CP932's in a few codes; such a character is taken as the
// one Windows maps the same code to.
char32_t WindowsFormOf(char32_t code) {
  struct Pair {
    char32_t Jis;
    char32_t Windows;
  };
  static constexpr std::array<Pair, 7> kPairs = {{
      {0x00A2, 0xFFE0},  // cent sign
      {0x00A3, 0xFFE1},  // pound sign
      {0x00AC, 0xFFE2},  // not sign
      {0x2014, 0x2015},  // em dash
      {0x2016, 0x2225},  // double vertical line
      {0x2212, 0xFF0D},  // minus sign
      {0x301C, 0xFF5E},  // wave dash
  }};
  for (const Pair& pair : kPairs)
    if (pair.Jis == code) return pair.Windows;
  return code;
}

// Converts well-formed UTF-8 to CP932, each character without a CP932 form
// as "?". The whole text in one conversion first; only a text that holds
// such a character is taken character by character.
void AppendAsCp932(std::string& out, std::string_view utf8) {
  std::string converted;
  if (Utf8ToCp932(utf8, converted)) {
    out += converted;
    return;
  }
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t size = DecodeUtf8(utf8, at).Size;
    if (Utf8ToCp932(utf8.substr(at, size), converted))
      out += converted;
    else
      out.push_back('?');
    at += size;
  }
}

// A JIS X 0208 character, its row and cell (1 to 94 each), as its Shift-JIS
// pair: two rows share a lead byte, the odd row taking the lower trail bytes.
void AppendJisX0208AsShiftJis(std::string& out, unsigned row, unsigned cell) {
  unsigned lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
  unsigned trail = row % 2 == 1 ? cell + (cell <= 63 ? 0x3F : 0x40) : cell + 0x9E;
  out.push_back(static_cast<char>(lead));
  out.push_back(static_cast<char>(trail));
}

bool IsJisByte(unsigned char b) {
  return b >= 0x21 && b <= 0x7E;
}

bool IsEucJpByte(unsigned char b) {
  return b >= 0xA1 && b <= 0xFE;
}

// The length of the well-formed EUC-JP character at text[at], or 0.
std::size_t EucJpCharSize(std::string_view text, std::size_t at) {
  unsigned char b0 = Byte(text[at]);
  std::size_t left = text.size() - at;
  if (b0 < 0x80) return 1;
  if (IsEucJpByte(b0)) return left >= 2 && IsEucJpByte(Byte(text[at + 1])) ? 2 : 0;
  if (b0 == 0x8E)
    return left >= 2 && Byte(text[at + 1]) >= 0xA1 && Byte(text[at + 1]) <= 0xDF ? 2 : 0;
  if (b0 == 0x8F)
    return left >= 3 && IsEucJpByte(Byte(text[at + 1])) && IsEucJpByte(Byte(text[at + 2])) ? 3 : 0;
  return 0;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t size = DecodeUtf8(text, at).Size;
    if (size == 0) return false;
    at += size;
  }
  return true;
}

bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (Byte(c) >= 0x80) return true;
  return false;
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
  if (!HasNonAscii(utf8)) return std::string(utf8);
  // Runs of well-formed characters, the variants replaced, are converted
  // whole; bytes that form none are one "?" for each character they begin.
  std::string out;
  std::string run;
  for (std::size_t at = 0; at < utf8.size();) {
    Utf8Char c = DecodeUtf8(utf8, at);
    if (c.Size == 0) {
      AppendAsCp932(out, run);
      run.clear();
      out.push_back('?');
      at += BrokenCharSize(utf8, at);
      continue;
    }
    AppendUtf8(run, WindowsFormOf(c.Code));
    at += c.Size;
  }
  AppendAsCp932(out, run);
  return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char32_t {
    unsigned char a = Byte(bytes[2 * i]);
    unsigned char b = Byte(bytes[2 * i + 1]);
    return bigEndian ? (a << 8) | b : (b << 8) | a;
  };
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      char32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
  return out;
}

bool IsEucJp(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t size = EucJpCharSize(text, at);
    if (size == 0) return false;
    at += size;
  }
  return true;
}

std::string EucJpToCp932(std::string_view eucJp) {
  std::string out;
  out.reserve(eucJp.size());
  for (std::size_t at = 0; at < eucJp.size();) {
    std::size_t size = EucJpCharSize(eucJp, at);
    unsigned char b0 = Byte(eucJp[at]);
    if (size == 1) {
      out.push_back(static_cast<char>(b0));
    } else if (size == 2 && b0 == 0x8E) {
      out.push_back(eucJp[at + 1]);
    } else if (size == 2) {
      AppendJisX0208AsShiftJis(out, b0 - 0xA0, Byte(eucJp[at + 1]) - 0xA0);
    } else {
      out.push_back('?');
    }
    at += size == 0 ? 1 : size;
  }
  return out;
}

bool Iso2022JpToCp932(std::string_view text, std::string& cp932) {
  std::string out;
  out.reserve(text.size());
  bool jis = false;  // in a run of JIS X 0208, else in ASCII
  for (std::size_t at = 0; at < text.size();) {
    unsigned char b0 = Byte(text[at]);
    if (b0 == 0x1B) {
      std::string_view escape = text.substr(at, 3);
      if (escape == "\x1B$B" || escape == "\x1B$@") {
        jis = true;
      } else if (escape == "\x1B(B" || escape == "\x1B(J") {
        jis = false;
      } else {
        return false;
      }
      at += 3;
    } else if (!jis) {
      if (b0 >= 0x80) return false;
      out.push_back(static_cast<char>(b0));
      ++at;
    } else {
      if (at + 1 >= text.size() || !IsJisByte(b0) || !IsJisByte(Byte(text[at + 1]))) return false;
      AppendJisX0208AsShiftJis(out, b0 - 0x20, Byte(text[at + 1]) - 0x20);
      at += 2;
    }
  }
  // A text that ends in a run, or that holds a code CP932 has no character
  // for, is not clean ISO-2022-JP.
  std::string utf8;
  if (jis || !Cp932ToUtf8(out, utf8)) return false;
  cp932 = std::move(out);
  return true;
}
