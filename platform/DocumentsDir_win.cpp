// The user's documents folder on Windows: the shell's special folder for
// personal documents, asked for in its wide form.
#include <shlobj.h>
#include <windows.h>

#include "platform/System.h"
#include "platform/UniqueHandle.h"

namespace {

// An item identifier list of the shell, freed on every way out.
struct ItemIdListTraits {
  using Native = LPITEMIDLIST;
  static Native Invalid() { return nullptr; }
  static bool Close(Native list) {
    CoTaskMemFree(list);
    return true;
  }
};

}  // namespace

namespace os {

std::optional<NativeString> DocumentsFolder() {
  LPITEMIDLIST list = nullptr;
  HRESULT found = SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list);
  UniqueHandle<ItemIdListTraits> documents(list);
  if (FAILED(found) || !documents.IsOpen()) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  if (!SHGetPathFromIDListW(documents.Get(), path)) return std::nullopt;
  std::wstring folder = path;
  // Wine ends the folder in "\", Windows does not; a drive's root keeps it.
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return folder;
}

}  // namespace os
