// A fresh folder under the system's temporary folder, removed with its
// content when the test ends.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "platform/NativePath.h"

// Creates a folder of a name no other holds.
inline std::filesystem::path MakeTempFolder() {
  std::filesystem::path base = std::filesystem::temp_directory_path();
#ifdef _WIN32
  // No mkdtemp here: the process's id and a counter, the first name that is free.
  std::wstring stem = L"dunvel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (unsigned n = 0;; ++n)
    if (std::filesystem::create_directory(base / (stem + std::to_wstring(n))))
      return base / (stem + std::to_wstring(n));
#else
  std::string pattern = (base / "dunvel-test-XXXXXX").string();
  return ::mkdtemp(pattern.data());
#endif
}

class TempFolder {
 public:
  TempFolder() : path_(MakeTempFolder()) {}
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as the program's byte text, with "\" separators.
  std::string Bytes() const { return FromNativePath(path_); }

 private:
  std::filesystem::path path_;
};
