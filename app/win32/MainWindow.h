// The program's one window on Windows: it shows a form's ledger grid over its
// whole client area and hands the window's messages to the form's FormHost,
// which also guards every entry into the form and shows an error that leaves
// it in the error box, and the program goes on.
//
// The start-up sequence runs once, before the window first appears (a window
// started minimised runs it at its first restore). The close action runs on
// WM_CLOSE, soon after a check mark is toggled (on the window's save timer)
// and when the session ends; while it fails, the window stays open.
#pragma once

#include <windows.h>

#include <string_view>

#include "app/FormHost.h"
#include "app/win32/ErrorBox.h"
#include "app/win32/GridWindow.h"

class MainWindow : private FormWindow {
 public:
  static constexpr const wchar_t* kClassName = L"TForm1";

  // form: the form the window shows, which outlives it. errorBox shows every
  // error that reaches the window.
  explicit MainWindow(TForm1& form, ErrorBox errorBox = ShowStopBox);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window, not yet shown, for a screen of pixelsPerInch; false
  // when the system refused it.
  bool Create(HINSTANCE instance, int pixelsPerInch);

  // Shows the window as the program was started (the showCommand it got);
  // the start-up sequence runs first unless that is minimised.
  void Show(int showCommand);

  HWND Handle() const { return hwnd_; }

 private:
  template <typename T>
  friend LRESULT CALLBACK WindowProcOf(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void ShowErrorBox(std::string_view caption, std::string_view text) override;
  void GridChanged() override;
  void StartSaveTimer(int milliseconds) override;

  FormHost host_;
  ErrorBox errorBox_;
  GridWindow grid_;
  HWND hwnd_ = nullptr;
  HFONT formFont_ = nullptr;  // the window's own font, which it gives on WM_GETFONT
  HFONT gridFont_ = nullptr;  // the grid's font
};

// The resolution of the screen, in pixels per inch.
int ScreenPixelsPerInch();
