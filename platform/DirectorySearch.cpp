#include "DirectorySearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "NativePath.h"
#include "ReadWholeFile.h"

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

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The name as the program's byte text; an ASCII name is that already.
std::string ByteName(std::string_view nativeName) {
  if (IsAscii(nativeName)) return std::string(nativeName);
  return FromNativePath(std::filesystem::path(nativeName));
}

// The native names of the files that match, sorted by their bytes: all in
// one text, each ended by a NUL byte (which no name holds), and the offset
// at which each begins.
class TNameList {
 public:
  void Add(std::string_view name) {
    starts_.push_back(names_.size());
    names_.append(name);
    names_.push_back('\0');
  }
  // Sorts the names, and gives back the room that growing left spare.
  void Sort() {
    names_.shrink_to_fit();
    starts_.shrink_to_fit();
    const char* names = names_.data();
    std::sort(starts_.begin(), starts_.end(),
              [names](size_t a, size_t b) { return std::strcmp(names + a, names + b) < 0; });
  }
  size_t Size() const { return starts_.size(); }
  std::string_view Name(size_t i) const { return names_.data() + starts_[i]; }

 private:
  std::string names_;
  std::vector<size_t> starts_;
};

// True for a plain file; a link counts as what it points to, as a folder
// entry's own test of its type does.
bool IsPlainFile(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  std::string path = folder + "/" + entry.d_name;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string NativeFolder(std::string_view folderBytePath) {
  std::string folder = ToNativePath(folderBytePath).native();
  return folder.empty() ? std::string(".") : folder;
}

// Lists the folder; a folder that cannot be opened lists nothing, and one
// that fails part way lists what came before.
TNameList ListPlainFiles(const std::string& folder, std::string_view extension) {
  TNameList names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view native = entry->d_name;
    if (native.empty() || native[0] == '.') continue;
    if (!EndsWithIgnoringAsciiCase(ByteName(native), extension)) continue;
    if (!IsPlainFile(folder, *entry)) continue;
    names.Add(native);
  }
  ::closedir(dir);
  names.Sort();
  return names;
}

}  // namespace

std::vector<FoundFile> FindPlainFiles(std::string_view folderBytePath, std::string_view extension) {
  std::string folder = NativeFolder(folderBytePath);
  TNameList names = ListPlainFiles(folder, extension);
  std::vector<FoundFile> found;
  found.reserve(names.Size());
  std::filesystem::path folderPath(folder);
  for (size_t i = 0; i < names.Size(); ++i)
    found.push_back({ByteName(names.Name(i)), folderPath / names.Name(i)});
  return found;
}

void ReadPlainFiles(std::string_view folderBytePath, std::string_view extension,
                    const std::function<void(std::string_view bytes)>& read) {
  std::string folder = NativeFolder(folderBytePath);
  TNameList names = ListPlainFiles(folder, extension);
  if (folder.back() != '/') folder.push_back('/');
  std::string path;
  std::string buffer;
  for (size_t i = 0; i < names.Size(); ++i) {
    path.assign(folder).append(names.Name(i));
    read(ReadWholeNativeFile(path, buffer));
  }
}
