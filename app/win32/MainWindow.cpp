#include "app/win32/MainWindow.h"

#include <utility>

#include "app/FormMetrics.h"
#include "app/win32/Resources.h"
#include "app/win32/WindowProc.h"
#include "platform/Encoding.h"

namespace {

// The form's font family ("ＭＳ Ｐゴシック") with the Shift-JIS character set, so
// that a system without it takes a Japanese font in its place.
HFONT CreateFormFont(int characterHeight) {
  std::wstring face = Cp932ToWide(kFormFontName);
  // A negative height asks for the character height, without the internal leading.
  return CreateFontW(-characterHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     VARIABLE_PITCH | FF_SWISS, face.c_str());
}

// The window's one timer: the save soon after a toggle.
constexpr UINT_PTR kSaveTimer = 1;

// The program's icon in the size the system asks for (the caption and the
// task bar take the small one); the system's own where the running module
// has none, as a test program has not.
HICON ProgramIcon(HINSTANCE instance, int sizeMetric) {
  int size = GetSystemMetrics(sizeMetric);
  auto* icon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(DUNVEL_PROGRAM_ICON), IMAGE_ICON, size, size, 0));
  return icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

// The primary screen without the task bar, where the window opens.
ScreenArea WorkArea() {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return {};
  return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

bool StartsMinimised(int showCommand) {
  return showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE ||
         showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_FORCEMINIMIZE;
}

}  // namespace

MainWindow::MainWindow(TForm1& form, ErrorBox errorBox)
    : host_(form, *this),
      errorBox_(std::move(errorBox)),
      grid_(form.StringGrid1, [this](const GridPress& press) { host_.PressGrid(press); }) {}

MainWindow::~MainWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (formFont_) DeleteObject(formFont_);
  if (gridFont_) DeleteObject(gridFont_);
}

bool MainWindow::Create(HINSTANCE instance, int pixelsPerInch) {
  WNDCLASSEXW windowClass{};
  if (!GetClassInfoExW(instance, kClassName, &windowClass)) {
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcOf<MainWindow>;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = ProgramIcon(instance, SM_CXICON);
    windowClass.hIconSm = ProgramIcon(instance, SM_CXSMICON);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass)) return false;
  }
  FormMetrics metrics = FormMetricsFor(pixelsPerInch, WorkArea());
  formFont_ = CreateFormFont(metrics.FormFontHeight);
  gridFont_ = CreateFormFont(metrics.GridFontHeight);
  std::wstring caption = Cp932ToWide(kFormCaption);
  CreateWindowExW(0, kClassName, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                  metrics.Left, metrics.Top, metrics.Width, metrics.Height, nullptr, nullptr,
                  instance, this);
  if (hwnd_ == nullptr || grid_.Handle() == nullptr) return false;
  grid_.FitToScreen(pixelsPerInch);
  return true;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (!grid_.Create(hwnd_, gridFont_)) return -1;
      // The grid has its size before the start-up sequence sets the top row.
      RECT client{};
      GetClientRect(hwnd_, &client);
      MoveWindow(grid_.Handle(), 0, 0, client.right, client.bottom, FALSE);
      return 0;
    }
    case WM_SIZE:
      MoveWindow(grid_.Handle(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      // A window started minimised runs the start-up sequence when first restored.
      if ((wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) && IsWindowVisible(hwnd_))
        host_.WindowShown();
      return 0;
    case WM_SETFOCUS:
      SetFocus(grid_.Handle());
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(formFont_);
    case WM_CLOSE:
      if (host_.CloseRequested()) DestroyWindow(hwnd_);
      return 0;
    case WM_TIMER:
      if (wParam != kSaveTimer) return DefWindowProcW(hwnd_, message, wParam, lParam);
      KillTimer(hwnd_, kSaveTimer);  // one-shot
      host_.SaveTimerFired();
      return 0;
    case WM_QUERYENDSESSION: {
      // Logging off or shutting down ends the program without WM_CLOSE; the
      // ledger is saved now, so that no check mark is lost. A failed save is
      // shown and asks to keep the session, unless the system will not wait.
      bool critical = (lParam & ENDSESSION_CRITICAL) != 0;
      return host_.SaveNow([critical] { return !critical; }) || critical ? TRUE : FALSE;
    }
    case WM_ENDSESSION:
      // No box can be shown any more; a failed save leaves the ledger file as it was.
      if (wParam) host_.SaveNow([] { return false; });
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

void MainWindow::Show(int showCommand) {
  // Before the window appears, so that an error box of the start-up sequence comes first.
  if (!StartsMinimised(showCommand)) host_.WindowShown();
  ShowWindow(hwnd_, showCommand);
  UpdateWindow(hwnd_);
}

void MainWindow::GridChanged() {
  grid_.GridChanged();
}

void MainWindow::StartSaveTimer(int milliseconds) {
  SetTimer(hwnd_, kSaveTimer, static_cast<UINT>(milliseconds), nullptr);
}

void MainWindow::ShowErrorBox(std::string_view caption, std::string_view text) {
  // A box before the window appears has no owner to sit on.
  HWND owner = hwnd_ && IsWindowVisible(hwnd_) ? hwnd_ : nullptr;
  errorBox_(owner, Cp932ToWideLossy(caption), Cp932ToWideLossy(text));
}

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  int pixelsPerInch = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignPixelsPerInch;
  if (screen) ReleaseDC(nullptr, screen);
  return pixelsPerInch;
}
