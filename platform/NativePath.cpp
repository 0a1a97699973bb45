#include "platform/NativePath.h"

#include <algorithm>

#include "platform/System.h"

std::filesystem::path ToNativePath(std::string_view bytePath) {
  bytePath = bytePath.substr(0, std::min(bytePath.size(), kMaxPathBytes));
  return std::filesystem::path(os::NativeText(bytePath));
}

std::string FromNativePath(const std::filesystem::path& nativePath) {
  std::string bytes = os::ByteText(nativePath.native());
  // A "/" never occurs inside a CP932 character, so this cannot touch a trail byte.
  std::replace(bytes.begin(), bytes.end(), '/', '\\');
  return bytes;
}
