// The Win32 front end under a real window system (Wine on a virtual display
// in CI): the main window's looks and scaling, presses, keys, wheel and
// scroll bars reaching the form, painting, error boxes, the close action, the
// save soon after a toggle and the session's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/FormMetrics.h"
#include "app/win32/GridWindow.h"
#include "app/win32/MainWindow.h"
#include "ledger/GridGeometry.h"
#include "ledger/StringGrid.h"
#include "platform/Encoding.h"
#include "platform/TextFile.h"
#include "tests/win/WinMainWindow.h"
#include "tests/win/WinProgramFolder.h"

namespace {

// Entries with times 10:00:10, 10:00:11, ... for a ledger longer than a screen.
std::string Mails(int count) {
  // Minutes and seconds both start at 10, so each has two digits without padding. The seconds run
  // from 10 to 59 and then carry into the minute: mail 49 is at 10:10:59 and mail 50 at 10:11:10.
  // Times stay valid and distinct up to 2500 mails, where the minute reaches 59.
  std::string mails;
  for (int i = 0; i < count; ++i)
    mails += Mail("Thu, 1 May 2008 10:" + std::to_string(10 + i / 50) + ":" +
                      std::to_string(10 + i % 50) + " +0900",
                  "1", "s");
  return mails;
}

// The caption the error boxes must carry. It differs from the main window's own caption, which the
// first test below checks.
const std::wstring kTitle = L"Paldor\u30c0\u30a6\u30f3\u30ed\u30fc\u30c9\u96c6\u8a08\u8868";

TEST(Win32MainWindow, HasTheDesignedLooksAndTheGridFillsIt) {
  ProgramFolder folder;
  folder.WriteSettings();
  Window window(folder);
  ASSERT_TRUE(window.Created());
  HWND main = window.Main().Handle();
  window.Main().Show(SW_SHOWNORMAL);

  wchar_t caption[64] = {};
  GetWindowTextW(main, caption, 64);
  EXPECT_STREQ(caption, L"Dunvel\u6b8b\u9ad8\u8868");
  RECT outer{};
  GetWindowRect(main, &outer);
  // The four numbers are compared as one vector, so a failure prints the whole rectangle and not
  // just the first side that is off.
  EXPECT_EQ((std::vector<LONG>{outer.left, outer.top, outer.right - outer.left,
                               outer.bottom - outer.top}),
            (std::vector<LONG>{179, 128, 928, 480}));
  // A window class may name a system colour in place of a brush, as the colour's index plus one;
  // the class is expected to hold that number and no brush handle.
  EXPECT_EQ(GetClassLongPtrW(main, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

  RECT client{};
  RECT grid{};
  GetClientRect(main, &client);
  GetWindowRect(window.Grid(), &grid);
  // GetWindowRect answers in screen coordinates. The rectangle is taken as two points and moved
  // into the main window's client coordinates, where a grid that fills it starts at 0, 0.
  MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&grid), 2);
  EXPECT_EQ((std::vector<LONG>{grid.left, grid.top, grid.right, grid.bottom}),
            (std::vector<LONG>{0, 0, client.right, client.bottom}));

  LOGFONTW form{};
  ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(main, WM_GETFONT, 0, 0)), sizeof form,
                         &form));
  // A negative lfHeight asks for a character height in pixels, without the internal leading. 12
  // pixels at 96 per inch are 9 points.
  EXPECT_EQ(form.lfHeight, -12);
  EXPECT_EQ(form.lfCharSet, SHIFTJIS_CHARSET);
  EXPECT_STREQ(form.lfFaceName, L"\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af");
  LOGFONTW gridFont{};
  ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window.Grid(), WM_GETFONT, 0, 0)),
                         sizeof gridFont, &gridFont));
  EXPECT_EQ(gridFont.lfHeight, -13);
  EXPECT_STREQ(gridFont.lfFaceName, form.lfFaceName);

  // The window grows and the grid with it.
  SetWindowPos(main, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
  // This time the grid's rectangle stays in screen coordinates, so its width and height are
  // compared, not its corners.
  GetClientRect(main, &client);
  GetWindowRect(window.Grid(), &grid);
  EXPECT_EQ(grid.right - grid.left, client.right);
  EXPECT_EQ(grid.bottom - grid.top, client.bottom);
}

TEST(Win32MainWindow, ScalesItsSizeAndFontsOnAFinerScreen) {
  ProgramFolder folder;
  folder.WriteSettings();
  // 120 pixels per inch: on the virtual screen of 1280 by 1024 the window
  // moves left as far as it must to lie on the screen.
  Window window(folder, 120);
  ASSERT_TRUE(window.Created());
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  RECT outer{};
  GetWindowRect(window.Main().Handle(), &outer);
  // The size grows by 120 / 96: 928 becomes 1160 and 480 becomes 600. The designed position is not
  // scaled. On a work area 1280 wide the left edge is min(179, 1280 - 1160) = 120.
  EXPECT_EQ((std::vector<LONG>{outer.left, outer.top, outer.right - outer.left,
                               outer.bottom - outer.top}),
            (std::vector<LONG>{std::min<LONG>(179, work.right - 1160), 128, 1160, 600}));
  LOGFONTW form{};
  ASSERT_TRUE(
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window.Main().Handle(), WM_GETFONT, 0, 0)),
                 sizeof form, &form));
  // The form's 12 pixels become exactly 15 at this scale; the grid's 13 become 16.25, expected
  // below as 16.
  EXPECT_EQ(form.lfHeight, -15);
  LOGFONTW gridFont{};
  ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window.Grid(), WM_GETFONT, 0, 0)),
                         sizeof gridFont, &gridFont));
  EXPECT_EQ(gridFont.lfHeight, -16);
  window.Main().Show(SW_SHOWNORMAL);
  const GridView& view = window.Cells().View();
  // The designed width stays in unscaled pixels, while ColWidth is in those of the screen: 130 *
  // 1.25 = 162.5, so at least 163. In the same way column 1 goes from 30 to 37.5, at least 38, and
  // a row from 24 to 30. These are lower bounds, as a column may be wider than designed.
  EXPECT_EQ(view.DesignedColWidth(0), 130);
  EXPECT_GE(view.ColWidth(0), 163) << "column widths scale";
  EXPECT_GE(view.ColWidth(1), 38);
  EXPECT_GE(view.DefaultRowHeight(), 30) << "the row height scales";
}

TEST(Win32MainWindow, PressesReachTheFormAndToggleAsInTheQtBuild) {
  ProgramFolder folder;
  folder.WriteSettings();
  WriteNativeFile(folder.MailPath(L"m.txt"), Mails(2));
  Window window(folder);
  ASSERT_TRUE(window.Created());
  window.Main().Show(SW_SHOWNORMAL);
  TStringGrid& cells = window.Cells();
  // The grid has two rows more than there are mails: the header, and row 1, which stands before
  // the first mail's entry in row 2.
  ASSERT_EQ(cells.RowCount(), 4);

  // A right press does not move the current cell. It toggles the one that is current at the start,
  // in row 1, and not the cell under the pointer.
  window.Press(WM_RBUTTONDOWN, 3, 3);
  EXPECT_EQ(cells.Cell(1, 1), "**") << "a press before any click toggles row 1";
  window.Click(1, 2);
  EXPECT_EQ(cells.Cell(1, 2), "**");
  EXPECT_EQ(GetFocus(), window.Grid()) << "a press takes the focus";
  // Row 2 is still current from the click before, and a header cell cannot become current, so the
  // mark in row 2 goes away again.
  window.Click(1, 0);
  EXPECT_EQ(cells.Cell(1, 2), "") << "a press on the header toggles the current row";
  // Windows sends a double-click message in place of the second button-down, so the grid must
  // treat both as presses: the first sets the mark and the second clears it.
  window.Press(WM_LBUTTONDOWN, 1, 3);
  window.Press(WM_LBUTTONDBLCLK, 1, 3);
  EXPECT_EQ(cells.Cell(1, 3), "") << "a double-click toggles twice";
  window.Click(2, 3);
  EXPECT_EQ(cells.Cell(1, 3), "") << "column 2 is not the check column";
  // The pointer is over the check column, but a middle press leaves the current cell at (2,3), and
  // that decides whether anything is toggled.
  window.Press(WM_MBUTTONDOWN, 1, 3);
  EXPECT_EQ(cells.Cell(1, 3), "") << "the current column is 2 now";

  // Below the last row: no cell, the current one stays and is toggled.
  window.Click(1, 3);
  EXPECT_EQ(cells.Cell(1, 3), "**");
  // x = 145 lies in the check column, which starts at 131. The four rows, 25 pixels each, end at y
  // = 100, so y = 400 hits no row.
  SendMessageW(window.Grid(), WM_LBUTTONDOWN, 0, MAKELPARAM(145, 400));
  EXPECT_EQ(cells.Cell(1, 3), "");
  EXPECT_EQ(cells.View().Current(), (TGridCoord{1, 3}));

  // Shift moves the selection's far corner only.
  window.Press(WM_LBUTTONDOWN, 3, 2, MK_SHIFT);
  EXPECT_EQ(cells.View().Current(), (TGridCoord{1, 3}));
  // The rectangle is kept ordered, top left corner first: the anchor (1,3) and the pressed cell
  // (3,2) give (1,2) to (3,3).
  EXPECT_EQ(cells.View().Selection(), (TGridRect{{1, 2}, {3, 3}}));
}

TEST(Win32MainWindow, KeysWheelAndScrollBarsMoveButNeverToggle) {
  ProgramFolder folder;
  folder.WriteSettings("[Position]\r\nNumberOfRow=15\r\n");
  WriteNativeFile(folder.MailPath(L"m.txt"), Mails(60));
  Window window(folder);
  ASSERT_TRUE(window.Created());
  window.Main().Show(SW_SHOWNORMAL);
  TStringGrid& cells = window.Cells();
  ASSERT_EQ(cells.RowCount(), 62);
  GridView& view = cells.View();
  // The grid opens at its end with the last NumberOfRow rows from the top on: 62 - 15 = 47, so
  // rows 47 to 61.
  EXPECT_EQ(view.TopRow(), 62 - 15);

  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_ALL;
  GetScrollInfo(window.Grid(), SB_VERT, &bar);
  EXPECT_EQ(bar.nPos, 47);
  // Scroll positions are row numbers. The header never scrolls, so the lowest position is row 1.
  EXPECT_EQ(bar.nMin, 1);

  SendMessageW(window.Grid(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(view.TopRow(), 1);
  SendMessageW(window.Grid(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view.TopRow(), 2);
  // The wheel's turn is the signed high word of wParam; a negative one is towards the user and
  // scrolls down.
  SendMessageW(window.Grid(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(view.TopRow(), 2 + 3) << "a wheel notch scrolls three rows";
  SendMessageW(window.Grid(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(view.TopRow(), 2);

  SendMessageW(window.Grid(), WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(window.Grid(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(view.Current(), (TGridCoord{2, 2}));
  SendMessageW(window.Grid(), WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(view.Current(), (TGridCoord{1, 2}));
  // The page keys scroll by a page and leave the current cell where it is.
  SendMessageW(window.Grid(), WM_KEYDOWN, VK_NEXT, 0);
  // nPage was read from the scroll bar above. It still holds here because the window has not
  // changed its size since.
  EXPECT_EQ(view.TopRow(), 2 + static_cast<int>(bar.nPage));
  SendMessageW(window.Grid(), WM_KEYDOWN, VK_PRIOR, 0);
  EXPECT_EQ(view.TopRow(), 2);
  EXPECT_EQ(view.Current(), (TGridCoord{1, 2}));
  for (int i = 0; i < 30; ++i) SendMessageW(window.Grid(), WM_KEYDOWN, VK_DOWN, 0);
  // The current cell was in row 2, and 30 steps down take it to row 32.
  EXPECT_EQ(view.Row(), 32);
  EXPECT_GT(view.TopRow(), 2) << "the current cell is scrolled into view";
  EXPECT_LE(view.TopRow(), 32);
  // Column 1 was current for most of the moves, so a key that toggled would have left a mark in
  // one of these rows.
  for (int row = 1; row < cells.RowCount(); ++row) EXPECT_EQ(cells.Cell(1, row), "") << row;
}

// The colour of a pixel of the grid as painted on screen.
COLORREF PixelAt(HWND grid, int x, int y) {
  // GetPixel reads what is on the screen, so the grid must be visible and already painted at this
  // point.
  HDC dc = GetDC(grid);
  COLORREF color = GetPixel(dc, x, y);
  ReleaseDC(grid, dc);
  return color;
}

TEST(Win32MainWindow, PaintsHeadersCellsSelectionAndGridLines) {
  ProgramFolder folder;
  folder.WriteSettings();
  WriteNativeFile(folder.MailPath(L"m.txt"), Mails(3));
  Window window(folder);
  ASSERT_TRUE(window.Created());
  window.Main().Show(SW_SHOWNORMAL);
  // The click sets the anchor at (2,2) and the shift press stretches the selection to (3,3). The
  // cell probed as selected is thus not the current one, and (4,3) lies just outside.
  window.Click(2, 2);
  window.Press(WM_LBUTTONDOWN, 3, 3, MK_SHIFT);
  // No message loop runs here. UpdateWindow has the pending paint done at once; without it the
  // pixels could be those from before the selection.
  UpdateWindow(window.Grid());
  HWND grid = window.Grid();
  // Columns start at x = 0, 131 and 162, the amount columns as wide as their
  // widest amount; rows 25 pixels apart.
  GridGeometry geometry = window.Geometry();
  CellArea selected = geometry.CellRect(3, 3);
  CellArea unselected = geometry.CellRect(4, 3);
  // Row n starts at y = 25n with its grid line at the bottom: y = 20 is in the header, 70 in row 2
  // and 95 in row 3. The line right of the fixed column is at x = 130.
  EXPECT_EQ(PixelAt(grid, 120, 20), GetSysColor(COLOR_BTNFACE)) << "the header row";
  EXPECT_EQ(PixelAt(grid, 120, 70), GetSysColor(COLOR_BTNFACE)) << "the fixed column";
  EXPECT_EQ(PixelAt(grid, 130, 70), GetSysColor(COLOR_BTNSHADOW)) << "a fixed grid line";
  EXPECT_EQ(PixelAt(grid, selected.Left + selected.Width - 6, 95), GetSysColor(COLOR_HIGHLIGHT))
      << "a selected cell (3,3)";
  EXPECT_EQ(PixelAt(grid, unselected.Left + 100, 95), GetSysColor(COLOR_WINDOW))
      << "an unselected cell (4,3)";
  EXPECT_EQ(PixelAt(grid, selected.Left - 1, 95), GetSysColor(COLOR_BTNFACE)) << "a grid line";
  // Three mails make five rows, which end at y = 125.
  EXPECT_EQ(PixelAt(grid, unselected.Left + 100, 150), GetSysColor(COLOR_WINDOW))
      << "below the last row";
}

TEST(Win32MainWindow, AStartUpErrorIsShownBeforeTheWindowAppears) {
  ProgramFolder folder;
  folder.WriteSettings();
  WriteNativeFile(folder.MailPath(L"a.txt"), Mails(1));
  WriteNativeFile(folder.MailPath(L"b.txt"), Mails(2));
  Window window(folder);
  ASSERT_TRUE(window.Created());
  {
    // The file is held open for writing while others may share it for reading only. A reader that
    // does not allow writers then gets error 32, the sharing violation expected below. Show must
    // come within this block, as it is what reads the mails.
    HeldFile writer(folder.MailPath(L"b.txt"), GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(writer.IsOpen());
    window.Main().Show(SW_SHOWNORMAL);
  }
  ASSERT_EQ(window.Boxes().size(), 1u);
  EXPECT_EQ(window.Boxes()[0].Caption, kTitle);
  std::string mail = folder.LedgerPath();
  // The 17 bytes are the length of the ledger's folder and file name at the path's end. The search
  // runs from the end, so the same words earlier in the path are not touched. The new end is the
  // mail folder's name in CP932.
  mail.replace(mail.rfind("ledger\\Dunvel.csv"), 17, "\x83\x81\x81\x5b\x83\x8b\\b.txt");
  EXPECT_EQ(window.Boxes()[0].Text, Cp932ToWideLossy("I/O error 32.\n" + mail));
  EXPECT_FALSE(window.Boxes()[0].WindowVisible);
  EXPECT_TRUE(IsWindowVisible(window.Main().Handle()));
  EXPECT_EQ(window.Cells().Cell(0, 2), "2008/05/01 10:10:10") << "the grid holds what was read";
}

TEST(Win32MainWindow, StartedMinimisedItStartsUpAtTheFirstRestore) {
  ProgramFolder folder;
  folder.WriteSettings();
  WriteNativeFile(folder.MailPath(L"m.txt"), Mails(1));
  Window window(folder);
  ASSERT_TRUE(window.Created());
  window.Main().Show(SW_SHOWMINNOACTIVE);
  EXPECT_FALSE(window.Form().StartUpRan());
  // Start-up waits for the first time the window is shown at its normal size, not for the call to
  // Show.
  ShowWindow(window.Main().Handle(), SW_RESTORE);
  EXPECT_TRUE(window.Form().StartUpRan());
  EXPECT_EQ(window.Cells().RowCount(), 3);
  ShowWindow(window.Main().Handle(), SW_MINIMIZE);
  ShowWindow(window.Main().Handle(), SW_RESTORE);
  EXPECT_EQ(window.Cells().RowCount(), 3) << "it runs once";
}

TEST(Win32MainWindow, ACloseThatFailsKeepsTheWindowOpenUntilItSucceeds) {
  ProgramFolder folder;
  folder.WriteSettings();
  WriteNativeFile(folder.NativeLedgerPath(), "saved\r\n");
  ASSERT_TRUE(SetFileAttributesW(folder.NativeLedgerPath().c_str(), FILE_ATTRIBUTE_READONLY));
  Window window(folder);
  ASSERT_TRUE(window.Created());
  window.Main().Show(SW_SHOWNORMAL);
  HWND main = window.Main().Handle();
  // Each close tries the save anew and each failure shows its own box, so two closes give two
  // boxes and the window stays.
  SendMessageW(main, WM_CLOSE, 0, 0);
  SendMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(IsWindow(main));
  ASSERT_EQ(window.Boxes().size(), 2u);
  EXPECT_EQ(window.Boxes()[1].Text,
            Cp932ToWideLossy("File access denied.\n" + folder.LedgerPath()));
  EXPECT_EQ(window.Boxes()[1].Caption, kTitle);
  EXPECT_EQ(ReadFileBytes(folder.LedgerPath()), "saved\r\n");

  ASSERT_TRUE(SetFileAttributesW(folder.NativeLedgerPath().c_str(), FILE_ATTRIBUTE_NORMAL));
  SendMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_NE(ReadSharingWriters(folder.NativeLedgerPath()), "saved\r\n");
  // The quit message is taken out of the thread's queue, not just looked at, so that it does not
  // stay there for tests that run later in the same thread.
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop ends";
}

TEST(Win32MainWindow, AToggleIsSavedSoonAfterTheClickWithoutAClose) {
  ProgramFolder folder;
  folder.WriteSettings();
  Window window(folder);
  ASSERT_TRUE(window.Created());
  window.Main().Show(SW_SHOWNORMAL);
  window.Click(1, 1);
  EXPECT_FALSE(PlainFileExists(folder.LedgerPath())) << "the click itself writes nothing";

  // The message loop, until the save timer's message has come and gone.
  for (DWORD start = GetTickCount();
       !PlainFileExists(folder.LedgerPath()) && GetTickCount() - start < 10000; Sleep(20)) {
    // Timer messages arrive only while the queue is read, so without this loop the save would
    // never run. The limit of ten seconds is an unsigned difference of ticks and stays right when
    // the counter wraps.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  const std::string saved = ReadSharingWriters(folder.NativeLedgerPath());
  // The text looked for includes the line ends on both sides, so it matches a whole line after the
  // first: row 1, with the mark in its second field and the others empty.
  EXPECT_NE(saved.find("\r\n,**,,,,\r\n"), std::string::npos) << saved;
  EXPECT_TRUE(window.Boxes().empty());
}

TEST(Win32MainWindow, TheLedgerIsSavedWhenTheSessionEnds) {
  ProgramFolder folder;
  folder.WriteSettings();
  Window window(folder);
  ASSERT_TRUE(window.Created());
  window.Main().Show(SW_SHOWNORMAL);
  window.Click(1, 1);
  HWND main = window.Main().Handle();
  // The save is done within the query itself, so the file can be read as soon as the call returns.
  EXPECT_EQ(SendMessageW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  const std::string saved = ReadSharingWriters(folder.NativeLedgerPath());
  EXPECT_NE(saved.find("\r\n,**,,,,\r\n"), std::string::npos) << saved;

  // A save that fails asks to keep the session, unless the system will not wait.
  ASSERT_TRUE(SetFileAttributesW(folder.NativeLedgerPath().c_str(), FILE_ATTRIBUTE_READONLY));
  // This clears the mark in the grid while the file still holds it, which leaves a change the
  // read-only file cannot take.
  window.Click(1, 1);
  EXPECT_EQ(SendMessageW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE);
  EXPECT_EQ(window.Boxes().size(), 1u);
  // The file is still read-only. The answer is TRUE all the same, since a critical end does not
  // wait for the user.
  EXPECT_EQ(SendMessageW(main, WM_QUERYENDSESSION, 0, ENDSESSION_CRITICAL), TRUE);
  EXPECT_EQ(window.Boxes().size(), 1u) << "no box when the system will not wait";
  ASSERT_TRUE(SetFileAttributesW(folder.NativeLedgerPath().c_str(), FILE_ATTRIBUTE_NORMAL));
  // TRUE in wParam says the session is really ending. With the file writable again this last
  // chance to save succeeds, and row 1 is written without its mark.
  SendMessageW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_NE(ReadSharingWriters(folder.NativeLedgerPath()).find("\r\n,,,,,\r\n"), std::string::npos)
      << "the session's end saves the last toggle";
}

}  // namespace
