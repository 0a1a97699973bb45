// The program entry on Windows: the form and its one window, shown as the
// program was started, and the message loop until the window is closed. Of
// the command line only --version and --help are read, before any window.
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "app/win32/MainWindow.h"
#include "platform/NativePath.h"
#include "platform/ProgramPath.h"

namespace {

// The arguments after the program's name, as byte texts.
std::vector<std::string> CommandLineArguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(FromNativePath(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  if (AnswerCommandLine(CommandLineArguments())) return 0;
  TForm1 form(GetProgramPath());
  MainWindow window(form);
  if (!window.Create(instance, ScreenPixelsPerInch())) return 1;
  window.Show(showCommand);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
