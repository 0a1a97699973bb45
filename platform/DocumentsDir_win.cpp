// The user's documents folder on Windows: the shell's special folder for
// personal documents, asked for in its wide form and given as CP932.
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "platform/Cp932Wide.h"
#include "platform/FileName.h"
#include "settings/Settings.h"

namespace {

// The longest path the lookup returns, as a 260-byte buffer holds it.
constexpr std::size_t kMaxDocumentsDirBytes = MAX_PATH - 1;

// An item identifier list of the shell, freed on every way out.
class ItemIdList {
 public:
  ItemIdList() = default;
  ~ItemIdList() { CoTaskMemFree(list_); }
  ItemIdList(const ItemIdList&) = delete;
  ItemIdList& operator=(const ItemIdList&) = delete;

  LPITEMIDLIST* Out() { return &list_; }
  LPCITEMIDLIST Get() const { return list_; }

 private:
  LPITEMIDLIST list_ = nullptr;
};

}  // namespace

std::string GetDocumentsDir() {
  ItemIdList documents;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, documents.Out())) ||
      documents.Get() == nullptr)
    return "Error!";
  wchar_t path[MAX_PATH] = {};
  if (!SHGetPathFromIDListW(documents.Get(), path)) return "Error!";
  std::string bytes = WideToCp932(path);
  // Wine ends the folder in "\", Windows does not; a drive's root keeps it.
  while (bytes.size() > 3 && LastDelimiter("\\", bytes) == bytes.size() - 1) bytes.pop_back();
  if (bytes.empty() || bytes.size() > kMaxDocumentsDirBytes) return "Error!";
  return bytes;
}
