// The folder search on Windows: FindFirstFileW and FindNextFileW over every
// name in the folder. The extension is compared here rather than in the
// search pattern, so that the system's short 8.3 names never make a file
// match that does not end in the extension.
#include <windows.h>

#include <algorithm>

#include "platform/Cp932Wide.h"
#include "platform/DirectorySearch.h"
#include "platform/NativePath.h"
#include "platform/TextFile.h"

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

// A UTF-16 code unit moved so that code units compare in the order of the
// characters they encode: surrogates (U+D800..U+DFFF, the characters past
// U+FFFF) after every other unit.
unsigned CharacterOrder(wchar_t unit) {
  unsigned u = static_cast<unsigned>(unit);
  if (u >= 0xD800 && u <= 0xDFFF) return u + 0x2000;
  if (u >= 0xE000) return u - 0x800;
  return u;
}

// The names of the files that match, sorted by their characters: all in one
// text, each ended by a NUL (which no name holds), and the offset at which
// each begins, so that a large folder costs a few bytes per name.
class NameList {
 public:
  void Add(std::wstring_view name) {
    starts_.push_back(names_.size());
    names_.append(name);
    names_.push_back(L'\0');
  }
  void Sort() {
    const wchar_t* names = names_.data();
    std::sort(starts_.begin(), starts_.end(), [names](std::size_t a, std::size_t b) {
      const wchar_t* x = names + a;
      const wchar_t* y = names + b;
      while (*x != L'\0' && *x == *y) ++x, ++y;
      return CharacterOrder(*x) < CharacterOrder(*y);
    });
  }
  std::size_t Size() const { return starts_.size(); }
  const wchar_t* Name(std::size_t i) const { return names_.data() + starts_[i]; }

 private:
  std::wstring names_;
  std::vector<std::size_t> starts_;
};

// The folder as the search takes it, with its trailing separator.
std::wstring NativeFolder(std::string_view folderBytePath) {
  std::wstring folder = ToNativePath(folderBytePath).native();
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/' && folder.back() != L':')
    folder += L'\\';
  return folder;
}

// Lists the folder; a folder that cannot be listed lists nothing.
NameList ListPlainFiles(const std::wstring& folder, std::string_view extension) {
  NameList names;
  WIN32_FIND_DATAW data;
  SearchHandle search(FindFirstFileW((folder + L"*").c_str(), &data));
  for (bool more = search.IsOpen(); more; more = FindNextFileW(search.Get(), &data) != 0) {
    if (!IsPlainFile(data)) continue;
    if (!EndsWithIgnoringAsciiCase(WideToCp932(data.cFileName), extension)) continue;
    names.Add(data.cFileName);
  }
  names.Sort();
  return names;
}

}  // namespace

std::vector<FoundFile> FindPlainFiles(std::string_view folderBytePath, std::string_view extension) {
  std::wstring folder = NativeFolder(folderBytePath);
  NameList names = ListPlainFiles(folder, extension);
  std::vector<FoundFile> found;
  found.reserve(names.Size());
  for (std::size_t i = 0; i < names.Size(); ++i)
    found.push_back({WideToCp932(names.Name(i)), std::filesystem::path(folder + names.Name(i))});
  return found;
}

void ReadPlainFiles(std::string_view folderBytePath, std::string_view extension,
                    const std::function<void(std::string_view bytes)>& read) {
  std::wstring folder = NativeFolder(folderBytePath);
  NameList names = ListPlainFiles(folder, extension);
  for (std::size_t i = 0; i < names.Size(); ++i)
    read(ReadNativeFileBytes(std::filesystem::path(folder + names.Name(i))));
}
