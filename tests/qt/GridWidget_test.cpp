/*
 * Drives a grid widget with synthetic mouse, key and wheel events and checks the presses handed to
 * its handler, the view state kept in the grid and the pixels painted. Each test starts with
 * Build, which makes the widget over grid_; after writing cells a test calls GridChanged so that
 * the widget shows them. Outside the table of presses, cell positions come from GeometryOf and so
 * follow the current scroll position. The handler only records, so a mouse press moves the current
 * cell only where a test passes the press on to the view itself.
 */
#include "app/qt/GridWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/qt/Cp932Text.h"
#include "ledger/StringGrid.h"
#include "platform/Encoding.h"
#include "tests/qt/GridOnScreen.h"
#include "tests/qt/QtTestApplication.h"

namespace {

// A grid widget in a window of its own, over a grid of rowCount rows, with a
// press handler that records every press and where the focus was then.
class GridWidgetTest : public testing::Test {
 protected:
  // Qt allows no widget before the application exists, so that call comes first. Only column 0
  // gets text, and only in the first 50 rows: every other cell starts empty, and a grid of 200001
  // rows costs no more text than one of 50.
  void Build(int rowCount, QSize size = {400, 300}) {
    TestApplication();
    grid_.SetRowCount(rowCount);
    for (int row = 0; row < rowCount && row < 50; ++row) {
      grid_.SetCell(0, row, "r" + std::to_string(row));
    }
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    widget_ = new GridWidget(
        grid_,
        [this](const GridPress& press) {
          presses_.push_back(press);
          // QWidget::focusWidget names the child holding the focus within its window even while
          // the window itself is inactive, so the record does not depend on the desktop activating
          // the test's window.
          focusAtPress_.push_back(window_->focusWidget() == widget_);
        },
        window_.get());
    layout->addWidget(widget_);
    window_->resize(size);
    window_->show();
    widget_->GridChanged();
  }

  QWidget* Viewport() { return widget_->viewport(); }

  // The point holds for the view as it is at the call, so take it again after a scroll, and only
  // for a cell in view. Unscrolled and with the default sizes, cell (3, 4) starts at (195, 100)
  // and its centre is (227, 112).
  QPoint CellCentre(int col, int row) {
    CellArea cell = GeometryOf(*widget_, grid_).CellRect(col, row);
    return {cell.Left + cell.Width / 2, cell.Top + cell.Height / 2};
  }

  // Whether some pixel inside the cell differs from the cell's own fill.
  bool CellHasInk(int col, int row) {
    QImage image = Viewport()->grab().toImage();
    CellArea cell = GeometryOf(*widget_, grid_).CellRect(col, row);
    // The fill is sampled 3 pixels in from the top right corner. Geometry units serve directly as
    // image pixels here, which needs a grab with one image pixel per widget pixel and a cell that
    // is in view.
    QRgb fill = image.pixel(cell.Left + cell.Width - 3, cell.Top + 3);
    // The outermost pixel on each side is left out, so that an edge drawn there does not count as
    // ink.
    for (int y = cell.Top + 1; y < cell.Top + cell.Height - 1; ++y) {
      for (int x = cell.Left + 1; x < cell.Left + cell.Width - 1; ++x) {
        if (image.pixel(x, y) != fill) return true;
      }
    }
    return false;
  }

  // Declared before window_ and therefore destroyed after it: the widget inside the window keeps
  // reading this grid as long as it lives.
  TStringGrid grid_;
  std::unique_ptr<QWidget> window_;
  // Owned by the window through its Qt parent, so it is not deleted here and dangles once window_
  // is reset.
  GridWidget* widget_ = nullptr;
  std::vector<GridPress> presses_;
  std::vector<bool> focusAtPress_;
};

struct PressCase {
  const char* name;
  // Click is a press and a release, Press leaves the button down, and DoubleClick stands for the
  // second press alone, which must reach the handler as one press.
  enum Kind { Click, Press, DoubleClick } kind;
  Qt::MouseButton button;
  Qt::KeyboardModifiers modifiers;
  QPoint at;  // viewport pixels; the default widths are 64, rows 24, lines 1
  GridPress expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PressCase; a failure then shows the case's name instead of its raw bytes.
void PrintTo(const PressCase& c, std::ostream* out) {
  *out << c.name;
}

class GridPressTest : public GridWidgetTest, public testing::WithParamInterface<PressCase> {};

TEST_P(GridPressTest, HandsOnEveryPressWithTheCellUnderThePointer) {
  const PressCase& c = GetParam();
  Build(5);
  switch (c.kind) {
    case PressCase::Click:
      QTest::mouseClick(Viewport(), c.button, c.modifiers, c.at);
      break;
    case PressCase::Press:
      QTest::mousePress(Viewport(), c.button, c.modifiers, c.at);
      break;
    case PressCase::DoubleClick:
      QTest::mouseDClick(Viewport(), c.button, c.modifiers, c.at);
      break;
  }

  // Asserted, not expected, because the lines below index the first element of both vectors.
  ASSERT_EQ(presses_.size(), 1u);
  const GridPress& press = presses_[0];
  EXPECT_EQ(press.Button, c.expected.Button);
  EXPECT_EQ(press.Shift, c.expected.Shift);
  EXPECT_EQ(press.DoubleClick, c.expected.DoubleClick);
  EXPECT_EQ(press.OnCell, c.expected.OnCell);
  // A press on the blank area carries no meaningful cell, so Cell is compared only when one was
  // hit.
  if (c.expected.OnCell) {
    EXPECT_EQ(press.Cell, c.expected.Cell);
  }
  EXPECT_TRUE(focusAtPress_[0]) << "the grid takes the focus before the handler runs";
}

constexpr TMouseButton kLeft = TMouseButton::mbLeft;
constexpr TMouseButton kRight = TMouseButton::mbRight;
constexpr TMouseButton kMiddle = TMouseButton::mbMiddle;

INSTANTIATE_TEST_SUITE_P(Presses, GridPressTest,
                         testing::Values(PressCase{"LeftOnACell",
                                                   PressCase::Click,
                                                   Qt::LeftButton,
                                                   {},
                                                   {140, 85},
                                                   {kLeft, false, false, true, {2, 3}}},
                                         PressCase{"RightOnTheHeader",
                                                   PressCase::Press,
                                                   Qt::RightButton,
                                                   {},
                                                   {70, 10},
                                                   {kRight, false, false, true, {1, 0}}},
                                         PressCase{"MiddleOnTheFixedColumn",
                                                   PressCase::Press,
                                                   Qt::MiddleButton,
                                                   {},
                                                   {10, 30},
                                                   {kMiddle, false, false, true, {0, 1}}},
                                         PressCase{"ShiftLeft",
                                                   PressCase::Click,
                                                   Qt::LeftButton,
                                                   Qt::ShiftModifier,
                                                   {70, 30},
                                                   {kLeft, true, false, true, {1, 1}}},
                                         PressCase{"SecondPressOfADoubleClick",
                                                   PressCase::DoubleClick,
                                                   Qt::LeftButton,
                                                   {},
                                                   {70, 30},
                                                   {kLeft, false, true, true, {1, 1}}},
                                         PressCase{"BelowTheLastRow",
                                                   PressCase::Click,
                                                   Qt::LeftButton,
                                                   {},
                                                   {70, 5 * 25 + 3},
                                                   {kLeft, false, false, false, {}}},
                                         PressCase{"RightOfTheLastColumn",
                                                   PressCase::Click,
                                                   Qt::LeftButton,
                                                   {},
                                                   {5 * 65 + 2, 30},
                                                   {kLeft, false, false, false, {}}}),
                         [](const testing::TestParamInfo<PressCase>& param) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and hold only letters, digits and underscores.
                           return std::string(param.param.name);
                         });

TEST_F(GridWidgetTest, DraggingSelectsARangeWithoutFurtherPresses) {
  Build(10);
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
  grid_.View().HandlePress(presses_.at(0), grid_.Shape());  // what the form does
  QPoint to = CellCentre(3, 4);
  // A move event has no button that caused it, hence NoButton, while the held left button goes in
  // the button state; that state is what marks the move as a drag.
  QMouseEvent move(QEvent::MouseMove, to, Viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(Viewport(), &move);
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, to);

  // The drag changes the view without a second call to the handler. The current cell stays at the
  // anchor (1, 1) while the selection's far corner follows the pointer to (3, 4).
  EXPECT_EQ(presses_.size(), 1u);
  EXPECT_EQ(grid_.View().Selection(), (TGridRect{{1, 1}, {3, 4}}));
  EXPECT_EQ(grid_.View().Current(), (TGridCoord{1, 1}));
}

TEST_F(GridWidgetTest, ArrowKeysMoveTheCurrentCellAndKeepItInView) {
  // At 250 pixels the window is narrower than the five columns, whose last one starts at x 260, so
  // moving right to column 4 has to scroll sideways.
  Build(100, {250, 300});
  int wholeRows = GeometryOf(*widget_, grid_).WholeRowsInView();
  for (int i = 0; i < 30; ++i) QTest::keyClick(widget_, Qt::Key_Down);
  EXPECT_EQ(grid_.View().Current(), (TGridCoord{1, 31}));
  // Row 31 ends up as the last whole row: with 10 whole rows in view the top row is 22, and rows
  // 22 to 31 show. The scroll bar must agree with the view.
  EXPECT_EQ(grid_.View().TopRow(), 31 - wholeRows + 1);
  EXPECT_EQ(widget_->verticalScrollBar()->value(), grid_.View().TopRow());

  for (int i = 0; i < 3; ++i) QTest::keyClick(widget_, Qt::Key_Right);
  EXPECT_EQ(grid_.View().Current(), (TGridCoord{4, 31}));
  CellArea cell = GeometryOf(*widget_, grid_).CellRect(4, 31);
  EXPECT_GT(cell.Width, 0);
  EXPECT_LE(cell.Left + cell.Width, Viewport()->width());

  // Shift moves only the free end of the selection, so the current cell stays at row 31 while row
  // 30 joins the range.
  QTest::keyClick(widget_, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(grid_.View().Current(), (TGridCoord{4, 31}));
  EXPECT_EQ(grid_.View().Selection(), (TGridRect{{4, 30}, {4, 31}}));

  // The page keys scroll by a page and leave the current cell where it is.
  int top = grid_.View().TopRow();
  QTest::keyClick(widget_, Qt::Key_PageUp);
  // No clamping blurs this result: a window 300 pixels high shows at most 11 whole rows under the
  // header, so the top row is at least 21 and a full page up still lands on row 10 or below.
  EXPECT_EQ(grid_.View().TopRow(), top - wholeRows);
  QTest::keyClick(widget_, Qt::Key_PageDown);
  EXPECT_EQ(grid_.View().TopRow(), top);
  EXPECT_EQ(widget_->verticalScrollBar()->value(), top);
  EXPECT_EQ(grid_.View().Current(), (TGridCoord{4, 31}));
  EXPECT_TRUE(presses_.empty());
}

TEST_F(GridWidgetTest, TheWheelScrollsTheViewOnly) {
  Build(100);
  QPoint at = CellCentre(1, 2);
  // An angle delta of -120 is one notch of a common wheel, turned towards the user. It scrolls by
  // the system's number of lines: with 3 lines the top row goes from 1 to 4.
  QWheelEvent wheel(at, Viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Viewport(), &wheel);

  EXPECT_EQ(grid_.View().TopRow(), 1 + QApplication::wheelScrollLines());
  EXPECT_EQ(grid_.View().Current(), (TGridCoord{1, 1}));
  EXPECT_TRUE(presses_.empty());
}

TEST_F(GridWidgetTest, BytesThatAreNoCp932StillPaint) {
  Build(5);
  // Each text holds bytes with no valid CP932 reading, such as a lead byte with nothing after it.
  // Each bad byte becomes one replacement character, so two of them give two, and the valid
  // letters around one survive.
  const std::string texts[] = {"\x81", "\xff\xfe", "\x82", "A\x80Z"};
  for (int i = 0; i < 4; ++i) grid_.SetCell(2, i + 1, texts[i]);
  widget_->GridChanged();

  EXPECT_EQ(FromCp932(grid_.Cell(2, 1)), QString(QChar::ReplacementCharacter));
  EXPECT_EQ(FromCp932(grid_.Cell(2, 2)), QString(2, QChar::ReplacementCharacter));
  EXPECT_EQ(FromCp932(grid_.Cell(2, 4)), "A" + QString(QChar::ReplacementCharacter) + "Z");
  for (int row = 1; row <= 4; ++row) EXPECT_TRUE(CellHasInk(2, row)) << "row " << row;
}

TEST_F(GridWidgetTest, ChangedCellsPaintAfterGridChanged) {
  Build(5);
  // This grab also makes the widget paint the empty cell, so the later checks show that
  // GridChanged replaces what was painted, both when text appears and when it goes.
  ASSERT_FALSE(CellHasInk(3, 2));           // painted once while empty
  grid_.SetCell(3, 2, "\x8e\x78\x95\xa5");  // "支払"
  widget_->GridChanged();
  EXPECT_TRUE(CellHasInk(3, 2));
  grid_.SetCell(3, 2, "");
  widget_->GridChanged();
  EXPECT_FALSE(CellHasInk(3, 2));
}

TEST_F(GridWidgetTest, ATextWiderThanItsColumnEndsInAnEllipsis) {
  Build(3);
  const QString wide(60, 'W');
  // The text is plain ASCII, whose bytes are the same in UTF-8 and CP932, so it needs no
  // conversion, unlike the elided text below.
  grid_.SetCell(2, 1, wide.toStdString());
  widget_->GridChanged();
  CellArea area = GeometryOf(*widget_, grid_).CellRect(2, 1);
  QRect rect(area.Left, area.Top, area.Width, area.Height);
  QImage shown = Viewport()->grab(rect).toImage();

  // The same cell holding the text as the font's elision cuts it paints alike.
  int room = GeometryOf(*widget_, grid_).TextRect(2, 1).Width;
  QString elided = QFontMetrics(widget_->font()).elidedText(wide, Qt::ElideRight, room);
  // Without this the test could pass on a text that was never cut, since both images would then
  // show the same string.
  ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
  std::string cp932;
  ASSERT_TRUE(Utf8ToCp932(elided.toStdString(), cp932));
  grid_.SetCell(2, 1, cp932);
  widget_->GridChanged();
  EXPECT_EQ(Viewport()->grab(rect).toImage(), shown);
}

TEST_F(GridWidgetTest, TheLastOfTwoHundredThousandRowsIsReachable) {
  Build(200001);
  grid_.SetCell(4, 200000, "last");
  widget_->GridChanged();
  QScrollBar& bar = *widget_->verticalScrollBar();
  // The highest top row is the one that leaves the final row whole: with 11 whole rows it is
  // 200001 - 11 = 199990, which shows rows 199990 to 200000.
  EXPECT_EQ(bar.maximum(), 200001 - GeometryOf(*widget_, grid_).WholeRowsInView());

  bar.triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(grid_.View().TopRow(), bar.maximum());
  EXPECT_EQ(GeometryOf(*widget_, grid_).VisibleRows().Last, 200000);
  // The last row's cells are in view: scroll right to the last column.
  widget_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_TRUE(CellHasInk(4, 200000));
}

}  // namespace
