// A fresh folder under the system's temporary folder, removed with its
// content when the test ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "NativePath.h"

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dunvel-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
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
