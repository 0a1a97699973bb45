/*
 * Turns the system's native program path into byte text, empty when unknown.
 */
#include "platform/ProgramPath.h"

#include "platform/NativePath.h"
#include "platform/System.h"

std::string GetProgramPath() {
  std::optional<os::NativeString> program = os::ProgramFile();
  return program ? FromNativePath(*program) : std::string();
}
