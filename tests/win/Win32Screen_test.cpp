// The Win32 window at display scales: for screens of 96, 120, 144 and 192
// pixels per inch and for the system's own resolution, every visible cell's
// text fits within its cell, measured with the grid's font as the window
// paints it, and the window lies within the work area. Raw ISO-2022-JP
// merchants paint as their names and reach the ledger file as they are.
// With DUNVEL_SCREENSHOTS set, the window at the system's resolution is
// saved there as win32-<pixels per inch>.bmp (its grid, which fills it).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "ledger/MerchantName.h"
#include "platform/Encoding.h"
#include "tests/support/ScreenLedger.h"
#include "tests/win/WinMainWindow.h"

namespace {

// The pixels of a window's client area, top row first, as 32-bit BGRX.
struct Capture {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;

  // The pixels of a rectangle of it.
  std::vector<uint32_t> Part(const CellArea& area) const {
    std::vector<uint32_t> part;
    for (int y = area.Top; y < area.Top + area.Height; ++y)
      for (int x = area.Left; x < area.Left + area.Width; ++x)
        part.push_back(Pixels[y * Width + x]);
    return part;
  }
};

// The client area, or with whole the window with its frame and scroll bars.
Capture CaptureWindow(HWND window, bool whole = false) {
  UpdateWindow(window);
  RECT area{};
  if (whole) {
    GetWindowRect(window, &area);
    OffsetRect(&area, -area.left, -area.top);
  } else {
    GetClientRect(window, &area);
  }
  Capture capture{area.right, area.bottom, {}};
  capture.Pixels.resize(static_cast<size_t>(capture.Width) * capture.Height);
  HDC windowDc = whole ? GetWindowDC(window) : GetDC(window);
  HDC memory = CreateCompatibleDC(windowDc);
  HBITMAP bitmap = CreateCompatibleBitmap(windowDc, capture.Width, capture.Height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, capture.Width, capture.Height, windowDc, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = capture.Width;
  info.bmiHeader.biHeight = -capture.Height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  GetDIBits(memory, bitmap, 0, capture.Height, capture.Pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, windowDc);
  return capture;
}

// A capture as a 32-bit BMP file, every pixel opaque.
void SaveBmp(Capture capture, const std::string& path) {
  for (uint32_t& pixel : capture.Pixels) pixel |= 0xFF000000u;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = capture.Width;
  header.biHeight = -capture.Height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  DWORD bytes = static_cast<DWORD>(capture.Pixels.size() * 4);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + bytes;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(capture.Pixels.data()), bytes);
}

// Every visible cell's text within its cell, as GetTextExtentPoint32W
// measures it in the grid's font; the window within the work area.
void ExpectEveryTextWhole(Window& window, int pixelsPerInch) {
  SCOPED_TRACE(std::to_string(pixelsPerInch) + " pixels per inch");
  const TStringGrid& cells = window.Cells();
  ASSERT_EQ(cells.RowCount(), kScreenLedgerRowCount);
  const GridView& view = cells.View();
  for (int col = 0; col < cells.ColCount(); ++col)
    EXPECT_GE(view.ColWidth(col), ScaleToScreen(view.DesignedColWidth(col), pixelsPerInch));

  GridGeometry geometry = window.Geometry();
  ASSERT_EQ(geometry.VisibleRows(), (GridSpan{1, cells.RowCount() - 1}));
  ASSERT_EQ(geometry.VisibleCols(), (GridSpan{1, 4}));
  HDC dc = GetDC(window.Grid());
  HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window.Grid(), WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  bool widestAmountShown = false;
  for (int row = 0; row < cells.RowCount(); ++row) {
    for (int col = 0; col < 5; ++col) {
      std::string text = ShownText(cells, col, row);
      std::wstring wide = Cp932ToWideLossy(text);
      SIZE size{};
      GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
      CellArea room = geometry.TextRect(col, row);
      EXPECT_LE(size.cx, room.Width) << "(" << col << "," << row << ") " << text;
      EXPECT_LE(metrics.tmHeight, room.Height) << "(" << col << "," << row << ")";
      widestAmountShown |= text == "-2,147,483,648";
    }
  }
  SelectObject(dc, old);
  ReleaseDC(window.Grid(), dc);
  EXPECT_TRUE(widestAmountShown);

  RECT work{};
  RECT outer{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  GetWindowRect(window.Main().Handle(), &outer);
  EXPECT_TRUE(outer.left >= work.left && outer.top >= work.top && outer.right <= work.right &&
              outer.bottom <= work.bottom)
      << "the window within the work area";
}

// The main window for a screen of pixelsPerInch, shown on the screen ledger
// written into folder; null when the system refused it.
std::unique_ptr<Window> ShownOnScreenLedger(const ProgramFolder& folder, int pixelsPerInch = 96) {
  WriteScreenLedger(folder);
  auto window = std::make_unique<Window>(folder, pixelsPerInch);
  if (!window->Created()) {
    ADD_FAILURE() << "the system made no window, error " << window->CreateError();
    return nullptr;
  }
  window->Main().Show(SW_SHOWNORMAL);
  return window;
}

// The window for a screen of pixelsPerInch on the screen ledger; with
// screenshots, its grid saved there as win32-<pixelsPerInch>.bmp.
void ExpectEveryTextWholeAt(int pixelsPerInch, const char* screenshots = nullptr) {
  ProgramFolder folder;
  std::unique_ptr<Window> window = ShownOnScreenLedger(folder, pixelsPerInch);
  ASSERT_TRUE(window);
  ExpectEveryTextWhole(*window, pixelsPerInch);
  EXPECT_TRUE(window->Boxes().empty());
  if (screenshots) {
    SaveBmp(CaptureWindow(window->Grid(), true),
            std::string(screenshots) + "/win32-" + std::to_string(pixelsPerInch) + ".bmp");
  }
}

TEST(Win32Screen, EveryVisibleCellHoldsItsTextWholeAtEveryScale) {
  for (int pixelsPerInch : {96, 120, 144, 192}) ExpectEveryTextWholeAt(pixelsPerInch);
}

TEST(Win32Screen, AtTheSystemsResolutionEveryVisibleCellHoldsItsTextWhole) {
  ExpectEveryTextWholeAt(ScreenPixelsPerInch(), std::getenv("DUNVEL_SCREENSHOTS"));
}

TEST(Win32Screen, ATextWiderThanItsColumnEndsInAnEllipsis) {
  ProgramFolder folder;
  std::unique_ptr<Window> shown = ShownOnScreenLedger(folder);
  ASSERT_TRUE(shown);
  Window& window = *shown;
  TStringGrid& cells = window.Cells();
  const int row = 2;
  cells.SetCell(kMerchantCol, row, std::string(120, 'W'));
  InvalidateRect(window.Grid(), nullptr, FALSE);
  CellArea area = window.Geometry().CellRect(kMerchantCol, row);
  std::vector<uint32_t> painted = CaptureWindow(window.Grid()).Part(area);

  // The same cell holding the text as the system's ellipsis cuts it paints alike.
  CellArea room = window.Geometry().TextRect(kMerchantCol, row);
  std::wstring elided(120, L'W');
  elided.resize(elided.size() + 4);  // DT_MODIFYSTRING writes up to four more
  RECT rect{0, 0, room.Width, room.Height};
  HDC dc = GetDC(window.Grid());
  HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window.Grid(), WM_GETFONT, 0, 0)));
  DrawTextW(dc, elided.data(), 120, &rect,
            DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(window.Grid(), dc);
  elided.resize(wcslen(elided.c_str()));
  ASSERT_TRUE(elided.ends_with(L"...")) << "cut with the system's ellipsis";
  char cp932[256] = {};
  ASSERT_GT(WideCharToMultiByte(932, 0, elided.c_str(), -1, cp932, sizeof cp932, nullptr, nullptr),
            0);
  cells.SetCell(kMerchantCol, row, cp932);
  InvalidateRect(window.Grid(), nullptr, FALSE);
  EXPECT_EQ(CaptureWindow(window.Grid()).Part(area), painted);
}

TEST(Win32Screen, RawIso2022JpMerchantsPaintAsTheirNamesAndAreSavedAsTheyAre) {
  const std::string alone = ScreenLedgerAsTheFormWritesIt();
  ProgramFolder folder;
  std::unique_ptr<Window> window = ShownOnScreenLedger(folder);
  ASSERT_TRUE(window);
  int decoded = ExpectRawMerchantsPaintAsTheirNames(window->Cells(), [&](int row) {
    InvalidateRect(window->Grid(), nullptr, FALSE);
    return CaptureWindow(window->Grid()).Part(window->Geometry().CellRect(kMerchantCol, row));
  });
  EXPECT_EQ(decoded, 4)
      << "さくら珈琲 of the example mail, 山田書店, ＡＢＣマート　渋谷店, Tovanカード年会費";

  SendMessageW(window->Main().Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(folder.LedgerBytes(), alone) << "the ledger as the form alone writes it";
  EXPECT_NE(folder.LedgerBytes().find("&$4MxMQ2CLAE9!'$5$/$i`]`j\x1B(B"), std::string::npos);
}

}  // namespace
