// The ledger grid on screen, a Win32 child window: it paints the visible
// cells from the grid's cells and view state, and forwards presses, arrow
// keys, the wheel and the scroll bars to the view. The fixed row and column
// paint as headers; the user cannot edit, resize or move anything. A press is
// handed on whole (the grid's own handling and the press handler run in the
// form), so the window never changes a cell itself.
#pragma once

#include <windows.h>

#include <functional>

#include "ledger/GridGeometry.h"
#include "ledger/GridView.h"

class TStringGrid;

class GridWindow {
 public:
  // Receives every mouse press in the grid, after the window took the focus.
  using PressHandler = std::function<void(const GridPress&)>;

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
  void GridChanged();

  // Where the cells lie in the client area now.
  GridGeometry Geometry() const;

 private:
  template <typename T>
  friend LRESULT CALLBACK WindowProcOf(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void Paint();
  void PaintCell(HDC dc, const GridGeometry& geometry, int col, int row);
  void Press(TMouseButton button, bool doubleClick, WPARAM keys, LPARAM at);
  void Drag(WPARAM keys, LPARAM at);
  void MoveByKey(WPARAM key);
  void Scroll(int bar, WORD request);
  void Wheel(int bar, short delta);
  void ScrollTo(int topRow, int leftCol);
  void Resized();
  void ShowCurrentCell();
  void ClampScrollPosition();
  void UpdateScrollBars();
  void SetScrollBar(int bar, int first, int last, int page, int position);

  TStringGrid& grid_;
  PressHandler onPress_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  bool settingScrollBars_ = false;  // scroll bar changes made here, not by the user
  int lastHeight_ = -1;             // the window's outer height at the last resize
  bool dragging_ = false;           // a left press on a cell is held: moving extends the selection
  int wheelRest_[2] = {0, 0};       // wheel turns not yet a whole line, per bar
};
