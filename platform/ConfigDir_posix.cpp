// The user's configuration folder on Linux, as the XDG base directories name
// it: $XDG_CONFIG_HOME when it is an absolute path (a relative one is to be
// ignored), else ".config" in the home folder.
#include <cstdlib>
#include <string>

#include "platform/System.h"

namespace os {

std::optional<NativeString> ConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  NativeString folder;
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::nullopt;
    folder = std::string(home) + "/.config";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace os
