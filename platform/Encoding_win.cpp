// The CP932 conversions on Windows go through the system's own tables for
// code page 932 (by way of UTF-16), not through iconv.
#include <string>

#include "platform/Cp932Wide.h"
#include "platform/Encoding.h"

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  return WideToUtf8(Cp932ToWideLossy(cp932));
}

bool Cp932ToUtf8(std::string_view cp932, std::string& utf8) {
  std::wstring wide;
  if (!Cp932ToWideStrict(cp932, wide)) return false;
  utf8 = WideToUtf8(wide);
  return true;
}

bool Utf8ToCp932(std::string_view utf8, std::string& cp932) {
  std::wstring wide;
  return Utf8ToWide(utf8, wide) && WideToCp932Strict(wide, cp932);
}
