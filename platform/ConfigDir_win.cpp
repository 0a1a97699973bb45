// No configuration folder on Windows: the settings file lies beside the
// program, as it always has.
#include "platform/System.h"

namespace os {

std::optional<NativeString> ConfigFolder() {
  return std::nullopt;
}

}  // namespace os
