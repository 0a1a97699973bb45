#include "platform/DirectorySearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/NativePath.h"
#include "platform/ReadWholeFile.h"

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
// one text, each ended by a NUL byte (which no name holds), and where each
// begins.
class NameList {
 public:
  void Add(std::string_view name) {
    entries_.push_back({0, names_.size()});
    names_.append(name);
    names_.push_back('\0');
  }

  // Sorts the names, and gives back the room that growing left spare. Most
  // comparisons are settled by the eight bytes after the prefix that every
  // name shares, held in the entry, so that they do not read the names.
  void Sort() {
    names_.shrink_to_fit();
    entries_.shrink_to_fit();
    const char* names = names_.data();
    size_t common = CommonPrefix();
    for (NameEntry& entry : entries_) entry.Key = KeyAfter(names + entry.Start, common);
    std::sort(entries_.begin(), entries_.end(), [names](const NameEntry& a, const NameEntry& b) {
      if (a.Key != b.Key) return a.Key < b.Key;
      return std::strcmp(names + a.Start, names + b.Start) < 0;
    });
  }

  size_t Size() const { return entries_.size(); }
  std::string_view Name(size_t i) const { return names_.data() + entries_[i].Start; }
  // Asks for name i to be brought near before it is read: in sorted order the
  // names lie scattered over the list.
  void Prefetch(size_t i) const {
    if (i < entries_.size()) __builtin_prefetch(names_.data() + entries_[i].Start);
  }

 private:
  struct NameEntry {
    uint64_t Key;  // eight bytes after the common prefix, the first the highest; NUL past the end
    size_t Start;  // of the name in names_
  };

  // The length of the prefix all names share, read in the order they were added.
  size_t CommonPrefix() const {
    if (entries_.empty()) return 0;
    std::string_view first = Name(0);
    size_t common = first.size();
    for (const NameEntry& entry : entries_) {
      const char* name = names_.data() + entry.Start;
      size_t i = 0;
      while (i < common && name[i] == first[i]) ++i;
      common = i;
    }
    return common;
  }

  // A name that ends within the eight bytes gets NUL bytes after its end, so
  // it orders before every longer name that shares its bytes, as by strcmp.
  static uint64_t KeyAfter(const char* name, size_t common) {
    uint64_t key = 0;
    const char* p = name + common;
    for (int i = 0; i < 8; ++i) {
      unsigned char c = *p == '\0' ? 0 : static_cast<unsigned char>(*p++);
      key = (key << 8) | c;
    }
    return key;
  }

  std::string names_;
  std::vector<NameEntry> entries_;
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
NameList ListPlainFiles(const std::string& folder, std::string_view extension) {
  NameList names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view native = entry->d_name;
    if (native.empty() || native[0] == '.') continue;
    // An ASCII name is its own byte text: no copy to convert it.
    bool matches = IsAscii(native) ? EndsWithIgnoringAsciiCase(native, extension)
                                   : EndsWithIgnoringAsciiCase(ByteName(native), extension);
    if (!matches) continue;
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
  NameList names = ListPlainFiles(folder, extension);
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
  NameList names = ListPlainFiles(folder, extension);
  if (folder.back() != '/') folder.push_back('/');
  std::string path;
  std::string buffer;
  for (size_t i = 0; i < names.Size(); ++i) {
    // A few files ahead, so that the name is at hand when its turn comes.
    names.Prefetch(i + 4);
    path.assign(folder).append(names.Name(i));
    read(ReadWholeNativeFile(path, buffer));
  }
}
