// The folder search, the same on every system: the system lists the names,
// this file matches them against the extension, keeps them in one compact
// sorted list and reads the files in its order.
#include "platform/DirectorySearch.h"

#include "platform/ByteText.h"
#include "platform/InOutError.h"
#include "platform/NameList.h"
#include "platform/NativePath.h"
#include "platform/ReadWholeFile.h"
#include "platform/System.h"

namespace {

using Names = NameList<os::NativeChar>;

// True when the name, as the program's byte text, ends in the extension. An
// ASCII name is its own byte text: it is compared without a converted copy.
bool EndsInExtension(os::NativeStringView name, std::string_view extension) {
  if (IsAscii(name)) return EndsWithIgnoringAsciiCase(name, extension);
  return EndsWithIgnoringAsciiCase(os::ByteText(name), extension);
}

// The folder as the system lists it, ended by a separator.
os::NativeString NativeFolder(std::string_view folderBytePath) {
  os::NativeString folder = ToNativePath(folderBytePath).native();
  if (folder.empty()) folder.push_back('.');
  if (!os::IsSeparator(folder.back())) folder.push_back(os::kSeparator);
  return folder;
}

// The plain files that match, sorted.
Names ListPlainFiles(const os::NativeString& folder, std::string_view extension) {
  Names names;
  os::ListFolder(folder, [&](os::NativeStringView name, const os::FolderEntry& entry) {
    if (EndsInExtension(name, extension) && os::IsPlainFile(folder, name, entry)) names.Add(name);
  });
  names.Sort();
  return names;
}

}  // namespace

void ReadPlainFiles(std::string_view folderBytePath, std::string_view extension,
                    const std::function<void(std::string_view bytes)>& read) {
  os::NativeString folder =
      NamingFile(folderBytePath, [&] { return NativeFolder(folderBytePath); });
  Names names = ListPlainFiles(folder, extension);
  os::NativeString path;
  std::string buffer;
  for (size_t i = 0; i < names.Size(); ++i) {
    path.assign(folder).append(names.Name(i));
    std::string_view bytes;
    try {
      bytes = ReadWholeNativeFile(path, buffer);
    } catch (EInOutError& error) {
      // Named as the folder as the user wrote it and the name as listed.
      std::string bytePath(folderBytePath);
      if (!bytePath.empty() && bytePath.back() != '\\' && bytePath.back() != '/')
        bytePath.push_back('\\');
      error.NameFile(bytePath + os::ByteText(names.Name(i)));
      throw;
    }
    read(bytes);
  }
}
