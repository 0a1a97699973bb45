/*
 * Opens the main window over a form that reads and writes files in a program folder, then drives
 * it with mouse, key, wheel and signal input. A test writes the settings and any ledger it needs
 * into folder_, opens the window, and checks the form's cells and view, the painted pixels, the
 * error boxes gathered in boxes_ or the saved bytes. The files must be in place before the window
 * is first shown normally, because the start-up reads them then. The window works on the form held
 * in form_, so the two are built together and the window is taken down first.
 */
#include "app/qt/MainWindow.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/qt/Application.h"
#include "app/qt/EndOfRun.h"
#include "app/qt/GridWidget.h"
#include "ledger/Ledger.h"
#include "ledger/MerchantName.h"
#include "platform/NativePath.h"
#include "platform/TextFile.h"
#include "tests/qt/GridOnScreen.h"
#include "tests/qt/QtTestApplication.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScreenLedger.h"

namespace {

// What one error box showed, and whether the window was on screen then.
struct ShownBox {
  QString caption;
  QString text;
  bool windowOnScreen;
};

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override { TestApplication(); }

  // Builds the form and its window over the program folder and shows it.
  MainWindow& Open() {
    // The old window refers to the old form, which the next line destroys, so the window has to go
    // first. Calling Open a second time therefore acts as a fresh start of the program over the
    // same folder.
    window_.reset();
    form_ = std::make_unique<TForm1>(folder_.ProgramPath());
    window_ =
        std::make_unique<MainWindow>(*form_, [this](const QString& caption, const QString& text) {
          // window_ is still null while the constructor runs, and a widget has no window handle
          // until its native window is made; a box shown at either moment counts as shown without
          // a window on screen.
          QWindow* handle = window_ ? window_->windowHandle() : nullptr;
          boxes_.push_back({caption, text, handle != nullptr && handle->isVisible()});
        });
    window_->show();
    return *window_;
  }

  // Finds the grid by type among the window's children, so it is valid only after a window has
  // been built, and the reference ends with that window.
  GridWidget& Grid() { return *window_->findChild<GridWidget*>(); }
  GridGeometry Geometry() { return GeometryOf(Grid(), Cells()); }
  const TStringGrid& Cells() { return form_->StringGrid1; }
  const GridView& View() { return form_->StringGrid1.View(); }

  // The centre of a cell in the grid's viewport.
  QPoint CellCentre(int col, int row) {
    CellArea cell = Geometry().CellRect(col, row);
    return {cell.Left + cell.Width / 2, cell.Top + cell.Height / 2};
  }

  ProgramFolder folder_;
  std::vector<ShownBox> boxes_;
  // The order of these members matters: destruction runs backwards, so the window goes before the
  // form it refers to and before boxes_, which its error handler writes to.
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, ShowsTheWindowAsDesigned) {
  folder_.WriteSettings(15);
  MainWindow& window = Open();

  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Dunvel残高表"));
  EXPECT_EQ(QCoreApplication::applicationName(), QString::fromUtf8("Paldorダウンロード集計表"));
  EXPECT_EQ(QGuiApplication::desktopFileName(), "dunvel");  // the installed menu entry
  EXPECT_EQ(window.windowIconText(), QString::fromUtf8("Paldorダウンロード集計表"));
  // The program's icon, in every size it is rendered in.
  QList<QSize> iconSizes = window.windowIcon().availableSizes();
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    EXPECT_TRUE(iconSizes.contains(QSize(size, size))) << size;
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(179, 128));
  EXPECT_EQ(window.size(), QSize(928, 480));

  // QFont reports the families asked for, not the one matched, so this holds on a machine without
  // the first font; the second family checked is a fallback in the same list.
  EXPECT_EQ(window.font().families().value(0), QString::fromUtf8("ＭＳ Ｐゴシック"));
  EXPECT_TRUE(window.font().families().contains("Noto Sans CJK JP"));
  EXPECT_EQ(window.font().pixelSize(), 12);
  EXPECT_EQ(Grid().font().families().value(0), QString::fromUtf8("ＭＳ Ｐゴシック"));
  EXPECT_EQ(Grid().font().pixelSize(), 13);
  EXPECT_EQ(window.palette().color(QPalette::Window), window.palette().color(QPalette::Button));

  // The grid fills the window, and the resize shows that it follows the window's size and is not
  // just placed once.
  EXPECT_EQ(Grid().geometry(), window.rect());
  window.resize(700, 300);
  EXPECT_EQ(Grid().geometry(), QRect(0, 0, 700, 300));
}

// The room a text takes in the grid's font, as the grid paints it.
int TextWidthIn(const QWidget& grid, const QString& text) {
  // Rounded up, because a column cut to the whole pixels below a fractional advance would be too
  // narrow for its text.
  return static_cast<int>(std::ceil(QFontMetricsF(grid.font()).horizontalAdvance(text)));
}

TEST_F(MainWindowTest, StartUpSetsTheColumnWidthsThatTheGridPaints) {
  folder_.WriteSettings(15);
  folder_.WriteLedger(3);
  Open();

  // The designed widths, which hold the time stamp, the mark and the headers
  // at this resolution; the amount columns are as wide as the longest amount.
  const int designed[] = {130, 30, 64, 64, 330};
  // The longest amount is the smallest 32-bit integer with its separators, and the column needs a
  // text margin on each side of it.
  int amountWidth = TextWidthIn(Grid(), "-2,147,483,648") + 2 * GridView::kTextMargin;
  // If the amount fitted into 64 pixels, the designed and the actual widths would be equal and the
  // widening would go untested.
  ASSERT_GT(amountWidth, 64);
  const int widths[] = {130, 30, amountWidth, amountWidth, 330};
  int left = 0;
  for (int col = 0; col < 5; ++col) {
    EXPECT_EQ(View().DesignedColWidth(col), designed[col]) << "column " << col;
    EXPECT_EQ(View().ColWidth(col), widths[col]) << "column " << col;
    EXPECT_EQ(Geometry().CellRect(col, 0), (CellArea{left, 0, widths[col], 24}))
        << "column " << col;
    // Each column is followed by a line one pixel wide: column 1 starts at 130 + 1 = 131 and
    // column 2 at 131 + 31 = 162.
    left += widths[col] + 1;
  }
}

// A ledger of n entries gives n + 2 rows, the header and row 1 coming before the entries. So 20
// entries with numberOfRow 5 start at row 22 - 5 = 17, 3 entries with 15 would give -10 and are
// raised to 1, and 3 entries with -4 give 9, past the last row 4.
struct TopRowCase {
  const char* name;
  int entries;
  int numberOfRow;
  int topRow;     // RowCount - NumberOfRow, at least 1
  int lastShown;  // the last row in view, or -1 when none is
};
void PrintTo(const TopRowCase& c, std::ostream* out) {
  *out << c.name;
}

class TopRowTest : public MainWindowTest, public testing::WithParamInterface<TopRowCase> {};

TEST_P(TopRowTest, StartsWithTheNewestRowsInViewAndKeepsTheTopRowAsSet) {
  const TopRowCase& c = GetParam();
  folder_.WriteSettings(c.numberOfRow);
  folder_.WriteLedger(c.entries);
  Open();

  EXPECT_EQ(View().TopRow(), c.topRow);
  EXPECT_EQ(Grid().verticalScrollBar()->value(), c.topRow);
  // The first row under the header is the top row, or nothing at all.
  std::optional<TGridCoord> under = Geometry().CellAt(5, 30);
  // The point probed lies just under the header, which with its line ends at y 25. A top row past
  // the last row leaves nothing there, and the span of visible rows is empty too.
  if (c.lastShown < 0) {
    EXPECT_FALSE(under.has_value());
    EXPECT_TRUE(Geometry().VisibleRows().Empty());
  } else {
    ASSERT_TRUE(under.has_value());
    EXPECT_EQ(under->Y, c.topRow);
    EXPECT_EQ(Geometry().VisibleRows(), (GridSpan{c.topRow, c.lastShown}));
  }
}

// The grid shows 19 rows under the header, the last of them in part.
INSTANTIATE_TEST_SUITE_P(Ledgers, TopRowTest,
                         testing::Values(TopRowCase{"MoreRowsThanNumberOfRow", 20, 5, 17, 21},
                                         TopRowCase{"ManyRows", 100, 15, 87, 101},
                                         TopRowCase{"FewerRowsThanNumberOfRow", 3, 15, 1, 4},
                                         TopRowCase{"EmptyLedger", 0, 15, 1, 1},
                                         TopRowCase{"BlankSpaceBelowTheLastRow", 3, 2, 3, 4},
                                         TopRowCase{"NumberOfRowZero", 3, 0, 5, -1},
                                         TopRowCase{"NumberOfRowNegative", 3, -4, 9, -1}),
                         [](const testing::TestParamInfo<TopRowCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(MainWindowTest, ScrollingBackFromPastTheEndClampsAsUsual) {
  folder_.WriteSettings(0);
  folder_.WriteLedger(3);  // rows 0..4, top row 5
  Open();
  QScrollBar& bar = *Grid().verticalScrollBar();
  // Five is one past the last row, a place that only the start-up can set; the steps below show
  // that ordinary scrolling can leave it but not return to it.
  ASSERT_EQ(bar.value(), 5);

  bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(View().TopRow(), 4);
  bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(View().TopRow(), 4);  // not back past the end
  bar.triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(View().TopRow(), 1);
  bar.triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(View().TopRow(), 1);  // every row fits: nowhere to scroll
}

TEST_F(MainWindowTest, ResizingTheWindowEndsTheBlankSpace) {
  folder_.WriteSettings(2);
  folder_.WriteLedger(3);
  MainWindow& window = Open();
  ASSERT_EQ(View().TopRow(), 3);

  // At this height 11 whole rows fit under the header, more than the four there are, so the resize
  // clamps the top row from 3 back to 1.
  window.resize(928, 300);
  EXPECT_EQ(View().TopRow(), 1);
}

// One user action on the grid.
struct Action {
  // Press sends no release, which shows that a toggle comes with the press itself. Wheel and
  // KeyDown ignore the button and the modifiers.
  enum Kind { Click, DoubleClick, Press, Wheel, KeyDown } kind;
  Qt::MouseButton button = Qt::LeftButton;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  int col = 0;  // a cell, or col -1 for the blank area below the last row
  int row = 0;
};

struct ToggleCase {
  const char* name;
  std::vector<Action> actions;
  std::vector<std::string> checks;  // column 1 of rows 0..4 afterwards
  TGridCoord current;
};
void PrintTo(const ToggleCase& c, std::ostream* out) {
  *out << c.name;
}

class ToggleTest : public MainWindowTest, public testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleTest, PressesToggleTheCurrentRowsCheckMark) {
  const ToggleCase& c = GetParam();
  folder_.WriteSettings(15);
  folder_.WriteLedger(3);  // rows 2..4
  Open();
  QWidget* viewport = Grid().viewport();

  for (const Action& a : c.actions) {
    // The five rows end at y 125, so y 155 is below them. The x of 140 lies within column 1, which
    // spans 131 to 160, so it is the missing row alone that makes this a press on no cell.
    QPoint at = a.col < 0 ? QPoint(140, 5 * 25 + 30) : CellCentre(a.col, a.row);
    switch (a.kind) {
      case Action::Click:
        QTest::mouseClick(viewport, a.button, a.modifiers, at);
        break;
      case Action::DoubleClick:
        // As a real double-click arrives: a click, then the second press.
        QTest::mouseClick(viewport, a.button, a.modifiers, at);
        QTest::mouseDClick(viewport, a.button, a.modifiers, at);
        break;
      case Action::Press:
        QTest::mousePress(viewport, a.button, a.modifiers, at);
        break;
      case Action::Wheel: {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        break;
      }
      case Action::KeyDown:
        // Keys go to the grid itself, which holds the focus, while mouse and wheel events go to
        // its viewport.
        QTest::keyClick(&Grid(), Qt::Key_Down);
        break;
    }
  }

  std::vector<std::string> checks;
  // Every row is read, so a mark set in a wrong row, or in the header, fails the case as well.
  for (int row = 0; row < Cells().RowCount(); ++row) checks.emplace_back(Cells().Cell(1, row));
  EXPECT_EQ(checks, c.checks);
  EXPECT_EQ(View().Current(), c.current);
}

const std::string kHeader = "\x8a\x6d\x94\x46";  // "確認"

// A press toggles the current row if the current cell is in column 1, wherever the pointer is.
// Only a plain left press on a normal cell moves the current cell first. In the middle-press case
// the click marks row 2 and the press at (4, 4) clears row 2, not row 4; a right press on (1, 3)
// does nothing while the current cell is (2, 3).
INSTANTIATE_TEST_SUITE_P(
    Presses, ToggleTest,
    testing::Values(
        ToggleCase{"LeftClickOnACheckCell",
                   {{Action::Click, Qt::LeftButton, {}, 1, 3}},
                   {kHeader, "", "", "**", ""},
                   {1, 3}},
        ToggleCase{
            "SecondClickClears",
            {{Action::Click, Qt::LeftButton, {}, 1, 3}, {Action::Click, Qt::LeftButton, {}, 1, 3}},
            {kHeader, "", "", "", ""},
            {1, 3}},
        ToggleCase{"DoubleClickTogglesTwice",
                   {{Action::DoubleClick, Qt::LeftButton, {}, 1, 3}},
                   {kHeader, "", "", "", ""},
                   {1, 3}},
        ToggleCase{"RightPressBeforeAnyClickTogglesRow1",
                   {{Action::Press, Qt::RightButton, {}, 2, 4}},
                   {kHeader, "**", "", "", ""},
                   {1, 1}},
        ToggleCase{"MiddlePressTogglesTheCurrentRow",
                   {{Action::Click, Qt::LeftButton, {}, 1, 2},
                    {Action::Press, Qt::MiddleButton, {}, 4, 4}},
                   {kHeader, "", "", "", ""},
                   {1, 2}},
        ToggleCase{"HeaderOfColumn1TogglesTheCurrentRow",
                   {{Action::Click, Qt::LeftButton, {}, 1, 0}},
                   {kHeader, "**", "", "", ""},
                   {1, 1}},
        ToggleCase{
            "FixedColumnTogglesTheCurrentRow",
            {{Action::Click, Qt::LeftButton, {}, 1, 4}, {Action::Click, Qt::LeftButton, {}, 0, 2}},
            {kHeader, "", "", "", ""},
            {1, 4}},
        ToggleCase{"BlankAreaTogglesTheCurrentRow",
                   {{Action::Click, Qt::LeftButton, {}, -1, 0}},
                   {kHeader, "**", "", "", ""},
                   {1, 1}},
        ToggleCase{
            "ClickOutsideTheCheckColumn",
            {{Action::Click, Qt::LeftButton, {}, 2, 3}, {Action::Press, Qt::RightButton, {}, 1, 3}},
            {kHeader, "", "", "", ""},
            {2, 3}},
        ToggleCase{"ShiftClickKeepsTheCurrentCell",
                   {{Action::Click, Qt::LeftButton, {}, 1, 2},
                    {Action::Click, Qt::LeftButton, Qt::ShiftModifier, 1, 4}},
                   {kHeader, "", "", "", ""},
                   {1, 2}},
        ToggleCase{"WheelAndArrowKeysNeverToggle",
                   {{Action::Wheel, Qt::NoButton, {}, 1, 2}, {Action::KeyDown}, {Action::KeyDown}},
                   {kHeader, "", "", "", ""},
                   {1, 3}}),
    [](const testing::TestParamInfo<ToggleCase>& param) { return std::string(param.param.name); });

TEST_F(MainWindowTest, ATogglePaintsAtOnceAndAnyOtherTextIsCleared) {
  folder_.WriteSettings(15);
  folder_.WriteLedger(2, "seen");
  Open();
  QPoint at = CellCentre(1, 2);
  QImage before = Grid().viewport()->grab().toImage();

  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, at);
  // A toggle writes the mark only into an empty cell; any other text, not just the mark itself, is
  // replaced by nothing.
  EXPECT_EQ(Cells().Cell(1, 2), "");
  EXPECT_EQ(Cells().Cell(1, 3), "seen");
  QImage after = Grid().viewport()->grab().toImage();
  CellArea cell = Geometry().CellRect(1, 2);
  // Two pixels are taken off each side so that the comparison looks at the cell's inside and not
  // at its border.
  QRect inside(cell.Left + 2, cell.Top + 2, cell.Width - 4, cell.Height - 4);
  EXPECT_NE(before.copy(inside), after.copy(inside));
}

TEST_F(MainWindowTest, RawIso2022JpMerchantsPaintAsTheirNamesAndAreSavedAsTheyAre) {
  WriteScreenLedger(folder_);
  // Taken before the window opens, as the reference for the bytes saved at the close: painting
  // decoded names must not alter what is stored.
  const std::string alone = ScreenLedgerAsTheFormWritesIt();
  MainWindow& window = Open();
  int decoded = ExpectRawMerchantsPaintAsTheirNames(form_->StringGrid1, [this](int row) {
    CellArea area = Geometry().CellRect(kMerchantCol, row);
    return Grid().viewport()->grab(QRect(area.Left, area.Top, area.Width, area.Height)).toImage();
  });
  EXPECT_EQ(decoded, 4)
      << "さくら珈琲 of the example mail, 山田書店, ＡＢＣマート　渋谷店, Tovanカード年会費";

  EXPECT_TRUE(window.close());
  EXPECT_EQ(folder_.LedgerBytes(), alone) << "the ledger as the form alone writes it";
  // Checks that the reference itself still holds the raw sequence; if both sides had been decoded,
  // the comparison above would pass all the same.
  EXPECT_NE(alone.find("&$4MxMQ2CLAE9!'$5$/$i`]`j\x1B(B"), std::string::npos);
}

TEST_F(MainWindowTest, AStartUpErrorIsShownBeforeTheWindowAndTheLaterStagesDoNotRun) {
  folder_.WriteSettings(15);
  folder_.WriteLedger(3);
  FaultScope faults;
  // Only opening the ledger fails, so the settings are still read and the error comes partway
  // through the start-up.
  InjectFault(FileOp::Open, EACCES, "Dunvel.csv");
  MainWindow& window = Open();

  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, QString::fromUtf8("Paldorダウンロード集計表"));
  EXPECT_EQ(boxes_[0].text, QString::fromStdString("File access denied.\n" + folder_.LedgerPath()));
  EXPECT_FALSE(boxes_[0].windowOnScreen);

  // The window opens all the same and shows the grid as the error left it:
  // header and anchor row, no widths set (the time stamp and the amounts
  // still fit), the spare rows not removed.
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(Cells().Cell(1, 0), kHeader);
  EXPECT_EQ(Cells().RowCount(), 5);
  for (int col = 0; col < 5; ++col) EXPECT_EQ(View().DesignedColWidth(col), 64) << col;
  int stampWidth = TextWidthIn(Grid(), "2008/05/12 15:40:18") + 2 * GridView::kTextMargin;
  int amountWidth = TextWidthIn(Grid(), "-2,147,483,648") + 2 * GridView::kTextMargin;
  EXPECT_EQ(View().ColWidth(0), stampWidth);
  EXPECT_EQ(View().ColWidth(1), 64);
  // Column 4 starts after the time stamp, the mark column of 64, two amount columns and the four
  // lines that follow those columns.
  EXPECT_EQ(Geometry().CellRect(4, 0),
            (CellArea{stampWidth + 64 + 2 * amountWidth + 4, 0, 64, 24}));
}

TEST_F(MainWindowTest, AFailingCloseActionKeepsTheWindowOpenUntilItSucceeds) {
  folder_.WriteSettings(15, "missing");
  MainWindow& window = Open();
  ASSERT_TRUE(boxes_.empty());

  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, QString::fromUtf8("Paldorダウンロード集計表"));
  std::string path = folder_.LedgerPath();
  // Searching from the end changes only the last such folder in the path, even if the folder's
  // root holds the same name. The 8 is the length of the replaced piece, both separators included.
  path.replace(path.rfind("\\ledger\\"), 8, "\\missing\\");
  EXPECT_EQ(boxes_[0].text, QString::fromStdString("Invalid filename.\n" + path));

  EXPECT_FALSE(window.close());  // every attempt runs the close action again
  EXPECT_EQ(boxes_.size(), 2u);

  // With the folder in place the same window closes without being reopened: a failed save leaves
  // the form able to try again.
  std::filesystem::create_directory(folder_.Root() / "missing");
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(PlainFileExists(FromNativePath(folder_.Root() / "missing" / "Dunvel.csv")));
  EXPECT_EQ(boxes_.size(), 2u);
}

TEST_F(MainWindowTest, ClosingSavesTheMarksSetInTheWindow) {
  folder_.WriteSettings(15);
  folder_.WriteLedger(1);
  MainWindow& window = Open();
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(1, 2));

  ASSERT_TRUE(window.close());
  // Drops the closed window before the next start, so the mark checked below can only have come
  // from the file.
  window_.reset();

  // The next start reads the mark back.
  Open();
  EXPECT_EQ(Cells().Cell(0, 2), "2008/05/01 12:00:00");
  EXPECT_EQ(Cells().Cell(1, 2), "**");
}

// The ledger line of the entry WriteLedger(1) writes, marked.
constexpr std::string_view kMarkedEntry = "2008/05/01 12:00:00,**,";

TEST_F(MainWindowTest, AToggleIsSavedSoonAfterTheClickWithoutAClose) {
  folder_.WriteSettings(15);
  folder_.WriteLedger(1);
  Open();
  const std::string before = folder_.LedgerBytes();
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
  EXPECT_EQ(folder_.LedgerBytes(), before) << "the click itself writes nothing";

  // The wait runs the event loop, without which the delayed save could not fire. It ends as soon
  // as the marked line is in the file and gives up after 10 seconds.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return folder_.LedgerBytes().find(kMarkedEntry) != std::string::npos; }, 10000));
  EXPECT_TRUE(boxes_.empty());
  window_.reset();  // as the process ends, without a close
  Open();
  EXPECT_EQ(Cells().Cell(1, 2), "**");
}

TEST_F(MainWindowTest, ATerminationSignalRunsTheCloseActionAndEndsTheRun) {
  struct Case {
    int signal;
    int status;  // 128 + the signal's number
  };
  // A run ended by a signal reports 128 plus the signal's number, so SIGTERM, 15, gives 143. Each
  // pass writes the ledger afresh, which removes the mark saved by the pass before.
  for (Case c : {Case{SIGTERM, 143}, Case{SIGHUP, 129}, Case{SIGINT, 130}, Case{SIGQUIT, 131}}) {
    SCOPED_TRACE(strsignal(c.signal));
    folder_.WriteSettings(15);
    folder_.WriteLedger(1);
    Open();
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
    std::vector<int> quits;
    // Must exist before the signal is raised, since the default action of these signals would end
    // the test program. The second callback records the status in place of quitting, and quits is
    // declared earlier so that it outlives its user.
    EndOfRun end([this] { return window_->SaveAtExit(); },
                 [&](int status) { quits.push_back(status); });
    ASSERT_EQ(raise(c.signal), 0);
    // The save and the quit come from the event loop and not from within raise, so the loop has to
    // run before anything is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quits.empty(); }, 10000));
    EXPECT_EQ(quits, std::vector<int>{c.status});
    EXPECT_EQ(end.Status(), c.status);
    const std::string saved = folder_.LedgerBytes();
    EXPECT_NE(saved.find(kMarkedEntry), std::string::npos) << saved;
    // The window is still usable after the save at exit, and closing it must neither change the
    // file nor show a box.
    ASSERT_TRUE(window_->close());
    EXPECT_EQ(folder_.LedgerBytes(), saved) << "the bytes a close writes";
    EXPECT_TRUE(boxes_.empty());
  }
}

TEST_F(MainWindowTest, ASignalWhoseSaveFailsEndsTheRunWithTheFailureStatusAndSaysWhy) {
  folder_.WriteSettings(15);
  folder_.WriteLedger(1);
  Open();  // no toggle: no save timer runs into the faults
  const std::string before = folder_.LedgerBytes();
  std::vector<int> quits;
  EndOfRun end([this] { return window_->SaveAtExit(); },
               [&](int status) { quits.push_back(status); });
  FaultScope faults;
  // The disk fills while the new ledger is written beside the old one.
  InjectFault(FileOp::Write, ENOSPC, ".Dunvel.csv.", 10);
  // The failure is reported on standard error, so the capture has to start before the signal is
  // raised.
  testing::internal::CaptureStderr();
  ASSERT_EQ(raise(SIGTERM), 0);
  // The result is kept and asserted only after the captured text is fetched; an assertion here
  // would leave the test with standard error still captured.
  bool ended = QTest::qWaitFor([&] { return !quits.empty(); }, 10000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Dunvel: the ledger was not saved: Disk full.\n" + folder_.LedgerPath() + "\n");
  ASSERT_TRUE(ended);
  EXPECT_EQ(quits, std::vector<int>{EndOfRun::kSaveFailedStatus});
  // The write fails on the temporary file, before it can take the ledger's place, so the old
  // ledger keeps its bytes.
  EXPECT_EQ(folder_.LedgerBytes(), before);
  EXPECT_EQ(folder_.LedgerFolderNames(),
            (std::vector<std::string>{"Dunvel-backup.csv", "Dunvel.csv"}))
      << "the run's backup, and no temporary file";
  EXPECT_TRUE(boxes_.empty()) << "no box at the program's end";

  ASSERT_EQ(raise(SIGHUP), 0);
  // Gives the event loop time to act on the second signal, so that a second quit would be seen if
  // there were one.
  QTest::qWait(50);
  EXPECT_EQ(quits.size(), 1u) << "the run ends once";
}

TEST_F(MainWindowTest, StartedMinimisedRunsTheStartUpAtTheFirstRestoreOnly) {
  folder_.WriteSettings(15);
  folder_.WriteLedger(3);
  // Built by hand because Open shows the window at once, while this test has to set the minimised
  // state before the first show.
  form_ = std::make_unique<TForm1>(folder_.ProgramPath());
  window_ =
      std::make_unique<MainWindow>(*form_, [this](const QString& caption, const QString& text) {
        boxes_.push_back({caption, text, false});
      });
  window_->setWindowState(Qt::WindowMinimized);
  window_->show();
  EXPECT_FALSE(form_->StartUpRan());
  EXPECT_EQ(Cells().Cell(0, 2), "");

  window_->setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(form_->StartUpRan());
  EXPECT_EQ(Cells().Cell(0, 2), "2008/05/01 12:00:00");
  // Three entries plus the header and row 1: the start-up ran to its end and removed the spare
  // rows.
  EXPECT_EQ(Cells().RowCount(), 5);

  // Minimising and restoring again reads nothing again.
  form_->StringGrid1.SetCell(0, 2, "kept");
  // The text just put into the cell acts as a marker: a second start-up, whether on restoring or
  // on showing after a hide, would overwrite it with the time stamp from the ledger.
  window_->setWindowState(Qt::WindowMinimized);
  window_->setWindowState(Qt::WindowNoState);
  window_->hide();
  window_->show();
  EXPECT_EQ(Cells().Cell(0, 2), "kept");
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
