// Paths on Windows: the byte text is decoded from CP932 into the wide path the
// system calls take; separators stay "\".
#include <algorithm>

#include "platform/Cp932Wide.h"
#include "platform/NativePath.h"

std::filesystem::path ToNativePath(std::string_view bytePath) {
  bytePath = bytePath.substr(0, std::min(bytePath.size(), kMaxPathBytes));
  return std::filesystem::path(Cp932ToWide(bytePath));
}

std::string FromNativePath(const std::filesystem::path& nativePath) {
  std::string bytes = WideToCp932(nativePath.native());
  // "/" never occurs inside a CP932 character, so this cannot touch a trail byte.
  std::replace(bytes.begin(), bytes.end(), '/', '\\');
  return bytes;
}
