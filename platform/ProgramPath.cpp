#include "platform/ProgramPath.h"

#include <filesystem>
#include <system_error>

#include "platform/NativePath.h"

std::string GetProgramPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : FromNativePath(self);
}
