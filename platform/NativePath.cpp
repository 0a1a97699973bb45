#include "platform/NativePath.h"

#include <algorithm>

#include "platform/InOutError.h"
#include "platform/System.h"

std::filesystem::path ToNativePath(std::string_view bytePath) {
  os::NativeString native = os::NativeText(bytePath);
  // Never cut: a cut path may name another file, which a save would overwrite.
  if (native.size() > os::kMaxPathUnits) throw EInOutError(kInvalidFilenameCode);
  return std::filesystem::path(std::move(native));
}

std::string FromNativePath(const std::filesystem::path& nativePath) {
  std::string bytes = os::ByteText(nativePath.native());
  // A "/" never occurs inside a CP932 character, so this cannot touch a trail byte.
  std::replace(bytes.begin(), bytes.end(), '/', '\\');
  return bytes;
}
