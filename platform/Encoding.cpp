// The conversions of Encoding.h, the same on every system: an ASCII text is
// its own CP932 and UTF-8 form and never reaches the system's tables.
#include "platform/Encoding.h"

#include "platform/ByteText.h"
#include "platform/System.h"

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  return os::DecodeCp932Lossy(cp932);
}

bool Cp932ToUtf8(std::string_view cp932, std::string& utf8) {
  if (IsAscii(cp932)) {
    utf8.assign(cp932);
    return true;
  }
  return os::DecodeCp932(cp932, utf8);
}

bool Utf8ToCp932(std::string_view utf8, std::string& cp932) {
  if (IsAscii(utf8)) {
    cp932.assign(utf8);
    return true;
  }
  return os::EncodeCp932(utf8, cp932);
}
