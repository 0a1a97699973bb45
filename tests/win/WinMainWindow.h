// Test support for the Win32 front end: a form on a program folder and its
// main window, created for a screen of a given resolution, with the window's
// error boxes recorded instead of shown, and presses sent to its grid's cells
// where they are on screen.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/win32/GridWindow.h"
#include "app/win32/MainWindow.h"
#include "ledger/GridGeometry.h"
#include "ledger/StringGrid.h"
#include "tests/support/ProgramFolder.h"

// One error box as the window asked for it.
struct ShownBox {
  std::wstring Caption;
  std::wstring Text;
  bool WindowVisible;  // whether the main window was on screen then
};

// A form on a program folder and its main window, the window's error boxes
// recorded instead of shown.
class Window {
 public:
  explicit Window(const ProgramFolder& folder, int pixelsPerInch = 96)
      : form_(folder.ProgramPath()),
        window_(form_, [this](HWND, const std::wstring& caption, const std::wstring& text) {
          boxes_.push_back({caption, text, IsWindowVisible(window_.Handle()) != 0});
        }) {
    created_ = window_.Create(GetModuleHandleW(nullptr), pixelsPerInch);
    if (!created_) createError_ = GetLastError();
  }

  bool Created() const { return created_; }
  // The system's error code of a window it did not make.
  DWORD CreateError() const { return createError_; }
  MainWindow& Main() { return window_; }
  TForm1& Form() { return form_; }
  HWND Grid() { return FindWindowExW(window_.Handle(), nullptr, GridWindow::kClassName, nullptr); }
  TStringGrid& Cells() { return form_.StringGrid1; }
  const std::vector<ShownBox>& Boxes() const { return boxes_; }

  // Where the grid's cells are on screen now.
  GridGeometry Geometry() {
    RECT client{};
    GetClientRect(Grid(), &client);
    return {Cells().View(), Cells().Shape(), client.right, client.bottom};
  }

  // A press at the middle of a cell of the grid as it is on screen now.
  void Press(UINT message, int col, int row, WPARAM keys = 0) {
    CellArea cell = Geometry().CellRect(col, row);
    SendMessageW(Grid(), message, keys,
                 MAKELPARAM(cell.Left + cell.Width / 2, cell.Top + cell.Height / 2));
  }
  void Click(int col, int row) {
    Press(WM_LBUTTONDOWN, col, row);
    SendMessageW(Grid(), WM_LBUTTONUP, 0, 0);
  }

 private:
  std::vector<ShownBox> boxes_;
  TForm1 form_;
  MainWindow window_;
  bool created_ = false;
  DWORD createError_ = 0;
};
