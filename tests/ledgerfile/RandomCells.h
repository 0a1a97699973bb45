// Random cell texts for the round-trip tests: every byte value, the bytes the
// file format treats specially, texts the plain form carries, and long ones.
#pragma once

#include <cstdint>
#include <random>
#include <string>

class RandomCells {
 public:
  explicit RandomCells(uint32_t seed) : rng_(seed) {}

  // A number from 0 to n - 1.
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  // A time stamp of the form YYYY/MM/DD HH:MM:SS with random digits.
  std::string TimeStamp() {
    std::string stamp = "2000/00/00 00:00:00";
    for (char& c : stamp)
      if (c == '0') c = static_cast<char>('0' + Below(10));
    return stamp;
  }

  // Any cell text, of one of several kinds.
  std::string Cell() {
    switch (Below(8)) {
      case 0:
        return "";
      case 1:
        return TimeStamp();
      case 2:
        return FromAlphabet("abc XYZ,.-*", 1 + Below(20));
      case 3:
        return DoubleByteText(1 + Below(10));
      case 4:
        return FromAlphabet(std::string("\"\"\",,,\r\n\x1a%% \t\x7f"
                                        "a",
                                        15) +
                                '\0',
                            Below(12));
      case 5:
        return Bytes(Below(100));
      case 6:
        return Bytes(Below(4096));
      default:
        return PlainSafeCell(12);
    }
  }

  // A cell the plain form carries when its line is short: no double quote,
  // no CR or 0x1A, and no blank or control byte at its start.
  std::string PlainSafeCell(size_t maxLength) {
    std::string text;
    size_t length = Below(maxLength + 1);
    while (text.size() < length) {
      auto b = static_cast<char>(Below(256));
      if (b == '"' || b == '\r' || b == '\x1a') continue;
      if (text.empty() && static_cast<unsigned char>(b) <= 0x20) continue;
      text.push_back(b);
    }
    return text;
  }

  // Random bytes of every value.
  std::string Bytes(size_t length) {
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(Below(256));
    return text;
  }

 private:
  std::string FromAlphabet(const std::string& alphabet, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(alphabet[Below(alphabet.size())]);
    return text;
  }

  // Shift-JIS characters: a lead byte 0x81-0x9F, a trail byte 0x40-0xFC.
  std::string DoubleByteText(size_t characters) {
    std::string text;
    for (size_t i = 0; i < characters; ++i) {
      text.push_back(static_cast<char>(0x81 + Below(0x1F)));
      text.push_back(static_cast<char>(0x40 + Below(0xBD)));
    }
    return text;
  }

  std::mt19937 rng_;
};
