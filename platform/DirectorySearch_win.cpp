// The folder search on Windows: FindFirstFileW and FindNextFileW over every
// name in the folder. The extension is compared here rather than in the
// search pattern, so that the system's short 8.3 names never make a file
// match that does not end in the extension.
#include <windows.h>

#include <algorithm>

#include "Cp932Wide.h"
#include "DirectorySearch.h"
#include "NativePath.h"
#include "TextFile.h"

namespace {

// A search handle closed on every way out.
class SearchHandle {
 public:
  explicit SearchHandle(HANDLE handle) : handle_(handle) {}
  ~SearchHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  SearchHandle(const SearchHandle&) = delete;
  SearchHandle& operator=(const SearchHandle&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWithIgnoringAsciiCase(std::string_view name, std::string_view suffix) {
  if (suffix.size() > name.size()) return false;
  name.remove_prefix(name.size() - suffix.size());
  return std::equal(name.begin(), name.end(), suffix.begin(),
                    [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
}

// Folders (also "." and ".."), hidden and system files are no mail files.
bool IsPlainFile(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

struct Listed {
  FoundFile File;
  std::string SortKey;  // the name in UTF-8, whose byte order is the order of its characters
};

}  // namespace

std::vector<FoundFile> FindPlainFiles(std::string_view folderBytePath, std::string_view extension) {
  std::wstring folder = ToNativePath(folderBytePath).native();
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/' && folder.back() != L':')
    folder += L'\\';

  std::vector<Listed> listed;
  WIN32_FIND_DATAW data;
  SearchHandle search(FindFirstFileW((folder + L"*").c_str(), &data));
  for (bool more = search.IsOpen(); more; more = FindNextFileW(search.Get(), &data) != 0) {
    if (!IsPlainFile(data)) continue;
    std::wstring_view wideName = data.cFileName;
    std::string name = WideToCp932(wideName);
    if (!EndsWithIgnoringAsciiCase(name, extension)) continue;
    listed.push_back({{std::move(name), std::filesystem::path(folder + std::wstring(wideName))},
                      WideToUtf8(wideName)});
  }
  std::sort(listed.begin(), listed.end(),
            [](const Listed& a, const Listed& b) { return a.SortKey < b.SortKey; });

  std::vector<FoundFile> found;
  found.reserve(listed.size());
  for (Listed& entry : listed) found.push_back(std::move(entry.File));
  return found;
}

void ReadPlainFiles(std::string_view folderBytePath, std::string_view extension,
                    const std::function<void(std::string_view bytes)>& read) {
  for (const FoundFile& file : FindPlainFiles(folderBytePath, extension))
    read(ReadNativeFileBytes(file.NativePath));
}
