#include "DirectorySearch.h"

#include <algorithm>
#include <system_error>

#include "NativePath.h"

namespace {

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWithIgnoringAsciiCase(std::string_view name, std::string_view suffix) {
  if (suffix.size() > name.size()) return false;
  name.remove_prefix(name.size() - suffix.size());
  return std::equal(name.begin(), name.end(), suffix.begin(),
                    [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
}

}  // namespace

std::vector<FoundFile> FindPlainFiles(std::string_view folderBytePath, std::string_view extension) {
  std::vector<FoundFile> found;
  std::filesystem::path folder = ToNativePath(folderBytePath);
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string native = it->path().filename().native();
    if (native.empty() || native[0] == '.') continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = FromNativePath(it->path().filename());
    if (!EndsWithIgnoringAsciiCase(name, extension)) continue;
    found.push_back({std::move(name), it->path()});
  }
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) {
    return a.NativePath.filename().native() < b.NativePath.filename().native();
  });
  return found;
}
