// The CP932 tables on Windows: the system's own for code page 932, by way of
// UTF-16, not iconv.
#include <string>

#include "platform/Cp932Wide.h"
#include "platform/System.h"

namespace os {

bool DecodeCp932(std::string_view cp932, std::string& utf8) {
  std::wstring wide;
  if (!Cp932ToWideStrict(cp932, wide)) return false;
  utf8 = WideToUtf8(wide);
  return true;
}

std::string DecodeCp932Lossy(std::string_view cp932) {
  return WideToUtf8(Cp932ToWideLossy(cp932));
}

bool EncodeCp932(std::string_view utf8, std::string& cp932) {
  std::wstring wide;
  return Utf8ToWide(utf8, wide) && WideToCp932Strict(wide, cp932);
}

}  // namespace os
