#include "platform/DocumentsDir.h"

#include "platform/NativePath.h"
#include "platform/System.h"

namespace {

// The longest path the lookup returns, as the shell's 260-byte buffer holds it.
constexpr std::size_t kMaxDocumentsDirBytes = 259;

}  // namespace

std::string GetDocumentsDir() {
  std::optional<os::NativeString> native = os::DocumentsFolder();
  if (!native) return "Error!";
  std::string bytes = FromNativePath(*native);
  if (bytes.empty() || bytes.size() > kMaxDocumentsDirBytes) return "Error!";
  return bytes;
}
