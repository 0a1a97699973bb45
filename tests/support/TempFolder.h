// A fresh folder under the system's temporary folder (TMPDIR on Linux),
// removed with its content when the test ends.
#pragma once

#include <filesystem>
#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as the program's byte text, with "\" separators.
  std::string Bytes() const;

 private:
  std::filesystem::path path_;
};
