#include "app/win32/GridWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "app/win32/WindowProc.h"
#include "ledger/StringGrid.h"
#include "platform/Cp932Wide.h"

namespace {

bool InRect(const TGridRect& rect, int col, int row) {
  return col >= rect.TopLeft.X && col <= rect.BottomRight.X && row >= rect.TopLeft.Y &&
         row <= rect.BottomRight.Y;
}

RECT ToRect(const CellArea& cell) {
  return {cell.Left, cell.Top, cell.Left + cell.Width, cell.Top + cell.Height};
}

void FillWith(HDC dc, const RECT& rect, int colorIndex) {
  FillRect(dc, &rect, GetSysColorBrush(colorIndex));
}

// A one-pixel line from (x0, y0) to (x1, y1), both ends included.
void Line(HDC dc, int x0, int y0, int x1, int y1, int colorIndex) {
  RECT line{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
  FillWith(dc, line, colorIndex);
}

// Restores a flag when a scope ends, also when it ends early.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = saved_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

// A memory device context over one rectangle of a window, copied to the
// window when it goes, so that a paint never flickers.
class BufferedPaint {
 public:
  BufferedPaint(HDC target, const RECT& area)
      : target_(target),
        area_(area),
        dc_(CreateCompatibleDC(target)),
        bitmap_(CreateCompatibleBitmap(target, std::max<LONG>(1, area.right - area.left),
                                       std::max<LONG>(1, area.bottom - area.top))),
        oldBitmap_(SelectObject(dc_, bitmap_)) {
    SetWindowOrgEx(dc_, area.left, area.top, nullptr);
  }
  ~BufferedPaint() {
    BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, dc_,
           area_.left, area_.top, SRCCOPY);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  BufferedPaint(const BufferedPaint&) = delete;
  BufferedPaint& operator=(const BufferedPaint&) = delete;

  HDC Get() const { return dc_; }

 private:
  HDC target_;
  RECT area_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ oldBitmap_;
};

// The lines one wheel notch scrolls, as the user set it.
int WheelLines() {
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return lines == WHEEL_PAGESCROLL ? 3 : static_cast<int>(lines);
}

}  // namespace

GridWindow::GridWindow(TStringGrid& grid, PressHandler onPress)
    : grid_(grid), onPress_(std::move(onPress)) {}

HWND GridWindow::Create(HWND parent, HFONT font) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  WNDCLASSEXW windowClass{};
  if (!GetClassInfoExW(instance, kClassName, &windowClass)) {
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProcOf<GridWindow>;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
  }
  font_ = font;
  CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, 0, 0, 0, 0, parent,
                  nullptr, instance, this);
  return hwnd_;
}

LRESULT GridWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything
    case WM_SIZE:
      Resized();
      return 0;
    case WM_LBUTTONDOWN:
      Press(TMouseButton::mbLeft, false, wParam, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      Press(TMouseButton::mbLeft, true, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      Press(TMouseButton::mbRight, false, wParam, lParam);
      return 0;
    case WM_RBUTTONDBLCLK:
      Press(TMouseButton::mbRight, true, wParam, lParam);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      Press(TMouseButton::mbMiddle, false, wParam, lParam);
      return message == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
      Press(TMouseButton::mbMiddle, true, wParam, lParam);
      return message == WM_XBUTTONDBLCLK ? TRUE : 0;
    case WM_MOUSEMOVE:
      Drag(wParam, lParam);
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) ReleaseCapture();
      dragging_ = false;
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;
      return 0;
    case WM_KEYDOWN:
      MoveByKey(wParam);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_VSCROLL:
      Scroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      Scroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      Wheel(SB_VERT, GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_MOUSEHWHEEL:
      Wheel(SB_HORZ, static_cast<short>(-GET_WHEEL_DELTA_WPARAM(wParam)));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

GridGeometry GridWindow::Geometry() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return {grid_.View(), grid_.Shape(), client.right, client.bottom};
}

void GridWindow::GridChanged() {
  grid_.View().Clamp(grid_.Shape());
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridWindow::SetScrollBar(int bar, int first, int last, int page, int position) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = first;
  // The system's largest position is nMax - nPage + 1: last is that position.
  info.nMax = last + page - 1;
  info.nPage = static_cast<UINT>(page);
  info.nPos = position;
  SetScrollInfo(hwnd_, bar, &info, TRUE);
}

void GridWindow::UpdateScrollBars() {
  if (settingScrollBars_) return;  // a bar that came or went resized the window
  FlagScope setting(settingScrollBars_);
  // A bar coming or going changes the client area and so the other bar's
  // range: a few passes settle it.
  for (int pass = 0; pass < 3; ++pass) {
    RECT before{};
    GetClientRect(hwnd_, &before);
    const GridView& view = grid_.View();
    GridGeometry rows = Geometry();
    // A top row set past the last full page (after start-up) stays reachable
    // until the user scrolls back.
    SetScrollBar(SB_VERT, grid_.FixedRows(), std::max(rows.MaxTopRow(), view.TopRow()),
                 rows.WholeRowsInView(), view.TopRow());
    GridGeometry cols = Geometry();
    SetScrollBar(SB_HORZ, grid_.FixedCols(), std::max(cols.MaxLeftCol(), view.LeftCol()), 1,
                 view.LeftCol());
    RECT after{};
    GetClientRect(hwnd_, &after);
    if (after.right == before.right && after.bottom == before.bottom) break;
  }
}

void GridWindow::ScrollTo(int topRow, int leftCol) {
  GridView& view = grid_.View();
  GridGeometry geometry = Geometry();
  topRow = std::clamp(topRow, grid_.FixedRows(), std::max(geometry.MaxTopRow(), view.TopRow()));
  leftCol = std::clamp(leftCol, grid_.FixedCols(), std::max(geometry.MaxLeftCol(), view.LeftCol()));
  if (topRow == view.TopRow() && leftCol == view.LeftCol()) return;
  view.SetTopRow(topRow);
  view.SetLeftCol(leftCol);
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridWindow::Scroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(hwnd_, bar, &info);
  int position = info.nPos;
  int page = static_cast<int>(std::max<UINT>(1, info.nPage));
  switch (request) {
    case SB_LINEUP:
      --position;
      break;
    case SB_LINEDOWN:
      ++position;
      break;
    case SB_PAGEUP:
      position -= page;
      break;
    case SB_PAGEDOWN:
      position += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  const GridView& view = grid_.View();
  if (bar == SB_VERT)
    ScrollTo(position, view.LeftCol());
  else
    ScrollTo(view.TopRow(), position);
}

void GridWindow::Wheel(int bar, short delta) {
  int& rest = wheelRest_[bar == SB_VERT ? 0 : 1];
  rest += delta;
  int notches = rest / WHEEL_DELTA;
  rest -= notches * WHEEL_DELTA;
  if (notches == 0) return;
  int lines = -notches * WheelLines();
  const GridView& view = grid_.View();
  if (bar == SB_VERT)
    ScrollTo(view.TopRow() + lines, view.LeftCol());
  else
    ScrollTo(view.TopRow(), view.LeftCol() + lines);
}

void GridWindow::ClampScrollPosition() {
  GridView& view = grid_.View();
  GridGeometry geometry = Geometry();
  view.SetTopRow(std::min(view.TopRow(), geometry.MaxTopRow()));
  view.SetLeftCol(std::min(view.LeftCol(), geometry.MaxLeftCol()));
}

void GridWindow::Resized() {
  if (settingScrollBars_) return;  // UpdateScrollBars settles the size itself
  // A new window height ends the blank space a top row set past the last
  // page leaves; a scroll bar coming or going changes only the client area.
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  int height = outer.bottom - outer.top;
  if (height != lastHeight_) {
    // Sizing before the window appears is its layout, not the user's resize.
    if (lastHeight_ >= 0 && IsWindowVisible(hwnd_)) ClampScrollPosition();
    lastHeight_ = height;
  }
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridWindow::ShowCurrentCell() {
  GridView& view = grid_.View();
  GridGeometry geometry = Geometry();
  view.SetTopRow(geometry.TopRowShowing(view.Row()));
  view.SetLeftCol(geometry.LeftColShowing(view.Col()));
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridWindow::Press(TMouseButton button, bool doubleClick, WPARAM keys, LPARAM at) {
  SetFocus(hwnd_);
  GridPress press;
  press.Button = button;
  press.Shift = (keys & MK_SHIFT) != 0;
  press.DoubleClick = doubleClick;
  if (std::optional<TGridCoord> cell = Geometry().CellAt(GET_X_LPARAM(at), GET_Y_LPARAM(at))) {
    press.OnCell = true;
    press.Cell = *cell;
  }
  dragging_ = button == TMouseButton::mbLeft && !doubleClick && press.OnCell;
  if (dragging_) SetCapture(hwnd_);
  TGridCoord before = grid_.View().Current();
  onPress_(press);
  if (grid_.View().Current() != before) ShowCurrentCell();
  GridChanged();
}

void GridWindow::Drag(WPARAM keys, LPARAM at) {
  if (!dragging_ || (keys & MK_LBUTTON) == 0) return;
  std::optional<TGridCoord> cell = Geometry().CellAt(GET_X_LPARAM(at), GET_Y_LPARAM(at));
  if (!cell) return;
  // Dragging moves the selection's far corner as a press with Shift does;
  // it is no press, so the press handler does not run.
  GridPress drag;
  drag.Shift = true;
  drag.OnCell = true;
  drag.Cell = *cell;
  TGridRect before = grid_.View().Selection();
  grid_.View().HandlePress(drag, grid_.Shape());
  if (grid_.View().Selection() != before) InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridWindow::MoveByKey(WPARAM key) {
  int dCol = 0;
  int dRow = 0;
  switch (key) {
    case VK_LEFT:
      dCol = -1;
      break;
    case VK_RIGHT:
      dCol = 1;
      break;
    case VK_UP:
      dRow = -1;
      break;
    case VK_DOWN:
      dRow = 1;
      break;
    default:
      return;
  }
  grid_.View().MoveCurrent(dCol, dRow, GetKeyState(VK_SHIFT) < 0, grid_.Shape());
  ShowCurrentCell();
}

void GridWindow::Paint() {
  PAINTSTRUCT ps;
  HDC windowDc = BeginPaint(hwnd_, &ps);
  RECT dirty = ps.rcPaint;
  if (dirty.right > dirty.left && dirty.bottom > dirty.top) {
    BufferedPaint buffer(windowDc, dirty);
    HDC dc = buffer.Get();
    FillWith(dc, dirty, COLOR_WINDOW);
    HGDIOBJ oldFont = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);

    GridGeometry geometry = Geometry();
    GridSpan rows = geometry.VisibleRows();
    GridSpan cols = geometry.VisibleCols();
    int pitch = geometry.RowPitch();
    // Only the rows the dirty rectangle crosses: every row has the same height.
    int firstSlot = std::max<LONG>(0, dirty.top / pitch);
    int lastSlot = std::max<LONG>(0, (dirty.bottom - 1) / pitch);
    for (int slot = firstSlot; slot <= lastSlot; ++slot) {
      int row = slot < grid_.FixedRows() ? slot : rows.First + (slot - grid_.FixedRows());
      if (slot >= grid_.FixedRows() && (rows.Empty() || row > rows.Last)) break;
      if (row >= grid_.RowCount()) break;
      for (int col = 0; col < grid_.FixedCols() && col < grid_.ColCount(); ++col)
        PaintCell(dc, geometry, col, row);
      for (int col = cols.First; !cols.Empty() && col <= cols.Last; ++col) {
        CellArea cell = geometry.CellRect(col, row);
        if (cell.Left >= dirty.right) break;
        if (cell.Left + cell.Width + GridGeometry::kLineWidth <= dirty.left) continue;
        PaintCell(dc, geometry, col, row);
      }
    }
    SelectObject(dc, oldFont);
  }
  EndPaint(hwnd_, &ps);
}

void GridWindow::PaintCell(HDC dc, const GridGeometry& geometry, int col, int row) {
  const GridView& view = grid_.View();
  RECT cell = ToRect(geometry.CellRect(col, row));
  bool fixed = col < grid_.FixedCols() || row < grid_.FixedRows();
  bool current = col == view.Col() && row == view.Row();
  bool selected = !fixed && !current && InRect(view.Selection(), col, row);

  int fill = fixed ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  int ink = fixed ? COLOR_BTNTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  FillWith(dc, cell, fill);

  // The grid lines right of and below the cell.
  int lineColor = fixed ? COLOR_BTNSHADOW : COLOR_BTNFACE;
  Line(dc, cell.right, cell.top, cell.right, cell.bottom, lineColor);
  Line(dc, cell.left, cell.bottom, cell.right, cell.bottom, lineColor);
  if (fixed) {
    // A header cell stands out from the surface.
    Line(dc, cell.left, cell.top, cell.right - 1, cell.top, COLOR_BTNHIGHLIGHT);
    Line(dc, cell.left, cell.top, cell.left, cell.bottom - 1, COLOR_BTNHIGHLIGHT);
  }

  std::string_view bytes = grid_.Cell(col, row);
  if (!bytes.empty()) {
    std::wstring text = Cp932ToWideLossy(bytes);
    RECT room{cell.left + 2, cell.top, cell.right - 2, cell.bottom};
    SetTextColor(dc, GetSysColor(ink));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  if (current) {
    RECT frame{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(fill));
    DrawFocusRect(dc, &frame);
  }
}
