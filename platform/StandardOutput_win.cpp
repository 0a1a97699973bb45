// The standard output on Windows. A windowed program gets a standard output
// only when its starter hands it one (a command prompt redirecting it to a
// file or a pipe, or Wine started from a terminal); else the text goes to the
// console of the command prompt it was started from, if any.
#include <windows.h>

#include <string>

#include "platform/StandardOutput.h"
#include "platform/System.h"

namespace {

bool IsHandle(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void WriteStandardOutput(std::string_view text) {
  std::string lines;
  for (char byte : text) {
    if (byte == '\n') lines.push_back('\r');
    lines.push_back(byte);
  }
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  os::File console;
  if (!IsHandle(output)) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    console = os::File(CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
    if (!console.IsOpen()) return;
    output = console.Get();
  }
  DWORD written = 0;
  WriteFile(output, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}
