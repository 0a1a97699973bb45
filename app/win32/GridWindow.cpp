/*
 * Turns the messages of one child window into calls on its GridController, and carries out what
 * the controller asks back through GridSurface: the viewport size, the scroll bars and repaints.
 * Repaint only marks the window as dirty; the later WM_PAINT fetches the paint plan for the dirty
 * rectangle and draws it cell by cell into an off-screen bitmap. Create has to run before
 * FitToScreen, which measures with the window's device context and the font that Create stored.
 */
#include "app/win32/GridWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/FormMetrics.h"
#include "app/win32/WindowProc.h"
#include "platform/Encoding.h"

namespace {

// Right and bottom are exclusive: a cell with Left 10 and Width 20 gives right 30, the pixel
// column where PaintCell draws its grid line.
RECT ToRect(const CellArea& cell) {
  return {cell.Left, cell.Top, cell.Left + cell.Width, cell.Top + cell.Height};
}

// The brush belongs to the system, so it is not deleted here.
void FillWith(HDC dc, const RECT& rect, int colorIndex) {
  FillRect(dc, &rect, GetSysColorBrush(colorIndex));
}

// A one-pixel line from (x0, y0) to (x1, y1), both ends included.
void Line(HDC dc, int x0, int y0, int x1, int y1, int colorIndex) {
  // FillRect leaves out the right and bottom edges, hence the + 1: (5, 3) to (9, 3) becomes {5, 3,
  // 10, 4}, five pixels wide and one high. Taking the minimum and maximum lets the ends come in
  // either order.
  RECT line{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
  FillWith(dc, line, colorIndex);
}

// A memory device context over one rectangle of a window, copied to the
// window when it goes, so that a paint never flickers.
class BufferedPaint {
 public:
  // The bitmap is made compatible with the target because a new memory context holds a monochrome
  // bitmap and would yield another one. The members are initialised in the order of their
  // declaration, so dc_ and bitmap_ have to stay ahead of oldBitmap_.
  BufferedPaint(HDC target, const RECT& area)
      : target_(target),
        area_(area),
        dc_(CreateCompatibleDC(target)),
        bitmap_(CreateCompatibleBitmap(target, std::max<LONG>(1, area.right - area.left),
                                       std::max<LONG>(1, area.bottom - area.top))),
        oldBitmap_(SelectObject(dc_, bitmap_)) {
    // Callers draw in window coordinates: with area.left at 40, x = 40 lands in column 0 of the
    // bitmap.
    SetWindowOrgEx(dc_, area.left, area.top, nullptr);
  }
  ~BufferedPaint() {
    // The source position is in the shifted coordinates too, so it equals the target position.
    BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, dc_,
           area_.left, area_.top, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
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
  // The 3 stands if the system call fails. It also replaces the "one page per notch" setting,
  // whose value would turn into -1 as an int.
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return lines == WHEEL_PAGESCROLL ? 3 : static_cast<int>(lines);
}

std::optional<GridKey> KeyOf(WPARAM key) {
  switch (key) {
    case VK_LEFT:
      return GridKey::Left;
    case VK_RIGHT:
      return GridKey::Right;
    case VK_UP:
      return GridKey::Up;
    case VK_DOWN:
      return GridKey::Down;
    case VK_PRIOR:
      return GridKey::PageUp;
    case VK_NEXT:
      return GridKey::PageDown;
    default:
      return std::nullopt;
  }
}

// One switch serves both bars, since the system gives the left and right codes the same values as
// the up and down ones. SB_ENDSCROLL ends in the default case, and Scroll then does nothing.
std::optional<ScrollRequest> RequestOf(WORD request) {
  switch (request) {
    case SB_LINEUP:
      return ScrollRequest::LineBack;
    case SB_LINEDOWN:
      return ScrollRequest::LineForward;
    case SB_PAGEUP:
      return ScrollRequest::PageBack;
    case SB_PAGEDOWN:
      return ScrollRequest::PageForward;
    case SB_TOP:
      return ScrollRequest::ToFirst;
    case SB_BOTTOM:
      return ScrollRequest::ToLast;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      return ScrollRequest::ToPosition;
    default:
      return std::nullopt;
  }
}

int SystemBar(GridBar bar) {
  return bar == GridBar::Vertical ? SB_VERT : SB_HORZ;
}

}  // namespace

GridWindow::GridWindow(TStringGrid& grid, PressHandler onPress)
    : controller_(grid, *this, std::move(onPress)) {}

// The result of CreateWindowExW is not used: this travels along as the creation parameter for
// WindowProcOf, and hwnd_ is what the caller gets.
HWND GridWindow::Create(HWND parent, HFONT font) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  WNDCLASSEXW windowClass{};
  if (!GetClassInfoExW(instance, kClassName, &windowClass)) {
    windowClass.cbSize = sizeof windowClass;
    // Without this style the system sends no double-click messages, and the second click would
    // arrive as a plain press.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProcOf<GridWindow>;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
  }
  // Stored first, because messages reach HandleMessage before CreateWindowExW returns.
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
      // The X button messages, unlike the other buttons' ones, are to return TRUE when handled.
      return message == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
      Press(TMouseButton::mbMiddle, true, wParam, lParam);
      return message == WM_XBUTTONDBLCLK ? TRUE : 0;
    case WM_MOUSEMOVE:
      // While the mouse is captured the pointer may be left of or above the window; these macros
      // keep the negative sign, which LOWORD and HIWORD would lose.
      controller_.Drag(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (wParam & MK_LBUTTON) != 0);
      return 0;
    case WM_LBUTTONUP:
      // ReleaseCapture sends WM_CAPTURECHANGED at once, so EndDrag can run twice for one release
      // and has to bear that.
      if (GetCapture() == hwnd_) ReleaseCapture();
      controller_.EndDrag();
      return 0;
    // Another window can take the capture during a drag, and the button-up then never arrives
    // here.
    case WM_CAPTURECHANGED:
      controller_.EndDrag();
      return 0;
    case WM_KEYDOWN:
      if (std::optional<GridKey> key = KeyOf(wParam))
        controller_.Key(*key, GetKeyState(VK_SHIFT) < 0);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_VSCROLL:
      Scroll(GridBar::Vertical, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      Scroll(GridBar::Horizontal, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      controller_.Wheel(GridBar::Vertical, GET_WHEEL_DELTA_WPARAM(wParam), WheelLines());
      return 0;
    case WM_MOUSEHWHEEL:
      // Tilting to the right is positive here, and moves toward the last column.
      controller_.Wheel(GridBar::Horizontal, -GET_WHEEL_DELTA_WPARAM(wParam), WheelLines());
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

// The client area leaves out the scroll bars and the border, so the result changes when a bar
// comes or goes.
int GridWindow::ViewportWidth() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return client.right;
}

int GridWindow::ViewportHeight() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return client.bottom;
}

// With First 1, Last 10 and Page 5, nMax is 14 and the largest position 14 - 5 + 1 = 10. When Last
// equals First, the page fills the whole range and the system hides the bar.
void GridWindow::SetScrollBar(GridBar bar, const ScrollBarState& state) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = state.First;
  // The system's largest position is nMax - nPage + 1: Last is that position.
  info.nMax = state.Last + state.Page - 1;
  info.nPage = static_cast<UINT>(state.Page);
  info.nPos = state.Position;
  // Showing or hiding a bar changes the client area, so WM_SIZE can arrive within this call and
  // enter the controller again through Resized.
  SetScrollInfo(hwnd_, SystemBar(bar), &info, TRUE);
}

void GridWindow::Repaint() {
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridWindow::Scroll(GridBar bar, WORD request) {
  std::optional<ScrollRequest> asked = RequestOf(request);
  if (!asked) return;
  int position = 0;
  if (*asked == ScrollRequest::ToPosition) {
    // The 32-bit position of the thumb; the message carries only 16 bits.
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(hwnd_, SystemBar(bar), &info);
    position = info.nTrackPos;
  }
  controller_.Scroll(bar, *asked, position);
}

void GridWindow::Resized() {
  // The outer height: the scroll bars lie inside it, so a bar coming or
  // going leaves it as it is.
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  // IsWindowVisible is also false while the parent is hidden, as when the main window places the
  // grid in its WM_CREATE.
  controller_.Resized(outer.bottom - outer.top, IsWindowVisible(hwnd_) != 0);
}

// The capture is taken only when the controller answers true; moves outside the window then still
// reach Drag, and the button-up reaches EndDrag.
void GridWindow::Press(TMouseButton button, bool doubleClick, WPARAM keys, LPARAM at) {
  SetFocus(hwnd_);
  if (controller_.Press(button, (keys & MK_SHIFT) != 0, doubleClick, GET_X_LPARAM(at),
                        GET_Y_LPARAM(at))) {
    SetCapture(hwnd_);
  }
}

// Uses the same font fallback and the same lossy conversion as painting does, so that the measured
// widths match the drawn text. The font stays selected until LedgerGridScreen has finished calling
// textWidth.
void GridWindow::FitToScreen(int pixelsPerInch) {
  HDC dc = GetDC(hwnd_);
  HGDIOBJ oldFont = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  auto textWidth = [dc](std::string_view cp932) {
    std::wstring text = Cp932ToWideLossy(cp932);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  GridScreen screen = LedgerGridScreen(pixelsPerInch, textWidth, metrics.tmHeight);
  SelectObject(dc, oldFont);
  ReleaseDC(hwnd_, dc);
  controller_.ScreenChanged(std::move(screen));
}

// BeginPaint and EndPaint run even for an empty rectangle, because they validate the window;
// otherwise WM_PAINT would keep coming.
void GridWindow::Paint() {
  PAINTSTRUCT ps;
  HDC windowDc = BeginPaint(hwnd_, &ps);
  RECT dirty = ps.rcPaint;
  if (dirty.right > dirty.left && dirty.bottom > dirty.top) {
    // The inner block matters: the buffer's destructor copies the picture to the window, which has
    // to happen before EndPaint gives up windowDc.
    BufferedPaint buffer(windowDc, dirty);
    HDC dc = buffer.Get();
    // Covers the parts that no cell reaches, since WM_ERASEBKGND erases nothing.
    FillWith(dc, dirty, COLOR_WINDOW);
    HGDIOBJ oldFont = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (const CellPaint& cell : controller_.PaintPlan(
             {dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top})) {
      PaintCell(dc, cell);
    }
    SelectObject(dc, oldFont);
  }
  EndPaint(hwnd_, &ps);
}

void GridWindow::PaintCell(HDC dc, const CellPaint& cell) {
  RECT area = ToRect(cell.Area);
  bool fixed = cell.Role == CellRole::Fixed;
  bool selected = cell.Role == CellRole::Selected;

  // A Current cell takes the plain window colours and differs only by the focus frame drawn last.
  int fill = fixed ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  int ink = fixed ? COLOR_BTNTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  FillWith(dc, area, fill);

  // The grid lines right of and below the cell.
  int lineColor = fixed ? COLOR_BTNSHADOW : COLOR_BTNFACE;
  // These lines lie just outside the cell's area, at the exclusive right and bottom edges, so the
  // fill does not touch them.
  Line(dc, area.right, area.top, area.right, area.bottom, lineColor);
  Line(dc, area.left, area.bottom, area.right, area.bottom, lineColor);
  if (fixed) {
    // A header cell stands out from the surface.
    Line(dc, area.left, area.top, area.right - 1, area.top, COLOR_BTNHIGHLIGHT);
    Line(dc, area.left, area.top, area.left, area.bottom - 1, COLOR_BTNHIGHLIGHT);
  }

  // DT_NOPREFIX keeps an ampersand in the text as it is, and DT_VCENTER works only together with
  // DT_SINGLELINE.
  if (!cell.Text.empty()) {
    std::wstring text = Cp932ToWideLossy(cell.Shown());
    RECT room = ToRect(cell.TextArea);
    SetTextColor(dc, GetSysColor(ink));
    // A text wider than its column (only a merchant or a text read from the
    // ledger file can be) ends in an ellipsis, so that it never reads as
    // another, shorter text.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }

  if (cell.Role == CellRole::Current) {
    RECT frame{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(fill));
    // DrawFocusRect inverts pixels, so a second call on the same place would remove the frame; the
    // fill above gives every paint a fresh ground.
    DrawFocusRect(dc, &frame);
  }
}
