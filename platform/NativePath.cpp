#include "platform/NativePath.h"

#include <algorithm>

#include "platform/Encoding.h"

std::filesystem::path ToNativePath(std::string_view bytePath) {
  bytePath = bytePath.substr(0, std::min(bytePath.size(), kMaxPathBytes));
  std::string native;
  if (!Cp932ToUtf8(bytePath, native)) native.assign(bytePath);
  std::replace(native.begin(), native.end(), '\\', '/');
  return std::filesystem::path(native);
}

std::string FromNativePath(const std::filesystem::path& nativePath) {
  const std::string& native = nativePath.native();
  std::string bytes;
  if (!Utf8ToCp932(native, bytes)) bytes = native;
  // A "/" never occurs inside a CP932 character, so this cannot touch a trail byte.
  std::replace(bytes.begin(), bytes.end(), '/', '\\');
  return bytes;
}
