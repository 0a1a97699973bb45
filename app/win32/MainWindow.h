// The program's one window on Windows: it owns the form, shows the ledger
// grid over its whole client area and forwards the window's messages to the
// form. It is also the top-level error handler: an error that leaves the form
// at any entry from the message loop is caught here and shown in the error
// box, and the program goes on.
//
// The start-up sequence runs once, before the window first appears (a window
// started minimised runs it at its first restore). The close action runs on
// WM_CLOSE and when the session ends; while it fails, the window stays open.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "app/Unit1.h"
#include "app/win32/ErrorBox.h"
#include "app/win32/GridWindow.h"

class MainWindow {
 public:
  static constexpr const wchar_t* kClassName = L"TForm1";

  // programPath: the program file's full path as a byte text, beside which
  // the settings file lies. errorBox shows every error that reaches the window.
  explicit MainWindow(std::string programPath, ErrorBox errorBox = ShowStopBox);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window, not yet shown, for a screen of pixelsPerInch; false
  // when the system refused it.
  bool Create(HINSTANCE instance, int pixelsPerInch);

  // Shows the window as the program was started (the showCommand it got);
  // the start-up sequence runs first unless that is minimised.
  void Show(int showCommand);

  // The close action; false when it failed (the error box has shown why).
  bool RunCloseAction();

  HWND Handle() const { return hwnd_; }
  TForm1& Form() { return form_; }
  GridWindow& Grid() { return grid_; }

 private:
  template <typename T>
  friend LRESULT CALLBACK WindowProcOf(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void RunStartUp();
  bool SaveAtSessionEnd(bool mayShowError);
  // Runs one entry into the form; an error it raises goes to the error box.
  bool RunGuarded(const std::function<void()>& action);
  void ShowError(std::string_view message);

  TForm1 form_;
  ErrorBox errorBox_;
  GridWindow grid_;
  HWND hwnd_ = nullptr;
  HFONT formFont_ = nullptr;  // the window's own font, which it gives on WM_GETFONT
  HFONT gridFont_ = nullptr;  // the grid's font
};

// The resolution of the screen, in pixels per inch.
int ScreenPixelsPerInch();
