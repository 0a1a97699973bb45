// The program's path on Windows: the module file name of the .exe, asked for
// in its wide form so that a folder name outside the system code page is kept.
#include <windows.h>

#include <string>

#include "platform/Cp932Wide.h"
#include "platform/ProgramPath.h"

std::string GetProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return WideToCp932(path);
    }
    path.resize(path.size() * 2);  // cut short: ask again with room to spare
  }
}
