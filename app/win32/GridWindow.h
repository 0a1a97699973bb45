// The ledger grid on screen, a Win32 child window over a GridController. It
// hands the controller its presses, moves, keys, wheel turns, scroll bar
// requests and new sizes, and paints the controller's paint plan. The fixed
// row and column paint as headers; the user cannot edit, resize or move
// anything. A press is handed on whole (the grid's own handling and the press
// handler run in the form), so the window never changes a cell itself.
#pragma once

#include <windows.h>

#include "ledger/GridController.h"

class TStringGrid;

class GridWindow : private GridSurface {
 public:
  using PressHandler = GridController::PressHandler;

  static constexpr const wchar_t* kClassName = L"DunvelStringGrid";

  GridWindow(TStringGrid& grid, PressHandler onPress);
  GridWindow(const GridWindow&) = delete;
  GridWindow& operator=(const GridWindow&) = delete;

  // Creates the window as a child of parent, painting in font (which the
  // caller keeps alive). The parent places and sizes it.
  HWND Create(HWND parent, HFONT font);
  HWND Handle() const { return hwnd_; }

  // The cells or the extent of the grid changed, or its view was set from
  // outside: updates the scroll bars and repaints.
  void GridChanged() { controller_.GridChanged(); }

  // Lays the ledger grid out for a screen of pixelsPerInch, its texts
  // measured in the window's font as the window paints them.
  void FitToScreen(int pixelsPerInch);

 private:
  template <typename T>
  friend LRESULT CALLBACK WindowProcOf(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  int ViewportWidth() const override;
  int ViewportHeight() const override;
  void SetScrollBar(GridBar bar, const ScrollBarState& state) override;
  void Repaint() override;

  void Paint();
  void PaintCell(HDC dc, const CellPaint& cell);
  void Press(TMouseButton button, bool doubleClick, WPARAM keys, LPARAM at);
  void Scroll(GridBar bar, WORD request);
  void Resized();

  GridController controller_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
};
