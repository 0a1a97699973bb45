/*
 * Converts the system's native configuration folder to byte text, no folder becoming empty.
 */
#include "platform/ConfigDir.h"

#include "platform/NativePath.h"
#include "platform/System.h"

std::string GetConfigDir() {
  std::optional<os::NativeString> native = os::ConfigFolder();
  return native ? FromNativePath(*native) : std::string();
}
