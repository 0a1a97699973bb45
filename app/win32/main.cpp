// The program entry on Windows: the form and its one window, shown as the
// program was started, and the message loop until the window is closed. No
// command-line argument is read.
#include <windows.h>

#include "app/Unit1.h"
#include "app/win32/MainWindow.h"
#include "platform/ProgramPath.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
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
