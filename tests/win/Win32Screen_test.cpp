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

// The text a cell shows: a raw ISO-2022-JP merchant as its name.
std::string ShownText(const TStringGrid& grid, int col, int row) {
  std::string_view text = grid.Cell(col, row);
  if (col == kMerchantCol && row > 0) return ReadableMerchantName(text).value_or(std::string(text));
  return std::string(text);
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

TEST(Win32Screen, EveryVisibleCellHoldsItsTextWholeAtEveryScale) {
  for (int pixelsPerInch : {96, 120, 144, 192}) {
    ProgramFolder folder;
    WriteScreenLedger(folder);
    Window window(folder, pixelsPerInch);
    ASSERT_TRUE(window.Created());
    window.Main().Show(SW_SHOWNORMAL);
    ExpectEveryTextWhole(window, pixelsPerInch);
    EXPECT_TRUE(window.Boxes().empty());
  }
}

TEST(Win32Screen, AtTheSystemsResolutionEveryVisibleCellHoldsItsTextWhole) {
  int pixelsPerInch = ScreenPixelsPerInch();
  ProgramFolder folder;
  WriteScreenLedger(folder);
  Window window(folder, pixelsPerInch);
  ASSERT_TRUE(window.Created());
  window.Main().Show(SW_SHOWNORMAL);
  ExpectEveryTextWhole(window, pixelsPerInch);
  if (const char* shots = std::getenv("DUNVEL_SCREENSHOTS")) {
    SaveBmp(CaptureWindow(window.Grid(), true),
            std::string(shots) + "/win32-" + std::to_string(pixelsPerInch) + ".bmp");
  }
}

TEST(Win32Screen, ATextWiderThanItsColumnEndsInAnEllipsis) {
  ProgramFolder folder;
  WriteScreenLedger(folder);
  Window window(folder);
  ASSERT_TRUE(window.Created());
  window.Main().Show(SW_SHOWNORMAL);
  TStringGrid& cells = window.Cells();
  const int row = 2;
  cells.SetCell(kMerchantCol, row, std::string(120, 'W'));
  InvalidateRect(window.Grid(), nullptr, FALSE);
  CellArea area = window.Geometry().CellRect(kMerchantCol, row);
  std::vector<uint32_t> shown = CaptureWindow(window.Grid()).Part(area);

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
  EXPECT_EQ(CaptureWindow(window.Grid()).Part(area), shown);
}

TEST(Win32Screen, RawIso2022JpMerchantsPaintAsTheirNamesAndAreSavedAsTheyAre) {
  ProgramFolder folder;
  WriteScreenLedger(folder);
  ProgramFolder headless;
  WriteScreenLedger(headless);
  {
    TForm1 form(headless.ProgramPath());
    form.FormShow();
    form.FormClose();
  }

  Window window(folder);
  ASSERT_TRUE(window.Created());
  window.Main().Show(SW_SHOWNORMAL);
  TStringGrid& cells = window.Cells();
  int decoded = 0;
  for (int row = 2; row < cells.RowCount(); ++row) {
    std::string raw(cells.Cell(kMerchantCol, row));
    std::optional<std::string> name = ReadableMerchantName(raw);
    if (!name) continue;
    ++decoded;
    CellArea area = window.Geometry().CellRect(kMerchantCol, row);
    std::vector<uint32_t> shown = CaptureWindow(window.Grid()).Part(area);
    cells.SetCell(kMerchantCol, row, *name);
    InvalidateRect(window.Grid(), nullptr, FALSE);
    EXPECT_EQ(CaptureWindow(window.Grid()).Part(area), shown) << "row " << row;
    cells.SetCell(kMerchantCol, row, raw);
    InvalidateRect(window.Grid(), nullptr, FALSE);
  }
  EXPECT_EQ(decoded, 4)
      << "さくら珈琲 of the example mail, 山田書店, ＡＢＣマート　渋谷店, Tovanカード年会費";

  SendMessageW(window.Main().Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(folder.LedgerBytes(), headless.LedgerBytes())
      << "the ledger as the form alone writes it";
  EXPECT_NE(folder.LedgerBytes().find("&$4MxMQ2CLAE9!'$5$/$i`]`j\x1B(B"), std::string::npos);
}

}  // namespace
