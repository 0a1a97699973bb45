#include "tests/support/TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <stdexcept>
#include <system_error>

#include "platform/NativePath.h"

namespace {

// Creates a folder of a name no other holds.
std::filesystem::path MakeTempFolder() {
  std::filesystem::path base = std::filesystem::temp_directory_path();
#ifdef _WIN32
  // No mkdtemp here: the process's id and a counter, the first name that is free.
  std::wstring stem = L"dunvel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (unsigned n = 0;; ++n)
    if (std::filesystem::create_directory(base / (stem + std::to_wstring(n))))
      return base / (stem + std::to_wstring(n));
#else
  std::string pattern = (base / "dunvel-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder " + pattern);
  return pattern;
#endif
}

}  // namespace

TempFolder::TempFolder() : path_(MakeTempFolder()) {}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::Bytes() const {
  return FromNativePath(path_);
}
