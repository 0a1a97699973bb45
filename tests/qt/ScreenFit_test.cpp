// The Qt window at a display scale: run once for each scale (ctest sets
// QT_SCALE_FACTOR, or the offscreen screen's logical resolution with or
// without Qt's own scaling, and DUNVEL_TEST_SCALE, the scale expected). Every
// visible cell's text fits within its cell, measured with the font metrics
// the grid paints with; the window lies within the screen's work area. With
// DUNVEL_SCREENSHOTS set, the window is saved there as qt-<DUNVEL_TEST_NAME>.png.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "app/qt/Cp932Text.h"
#include "app/qt/GridWidget.h"
#include "app/qt/MainWindow.h"
#include "ledger/Ledger.h"
#include "ledger/MerchantName.h"
#include "tests/qt/GridOnScreen.h"
#include "tests/qt/QtTestApplication.h"
#include "tests/support/ScreenLedger.h"

namespace {

double ExpectedScale() {
  const char* scale = std::getenv("DUNVEL_TEST_SCALE");
  return scale ? std::atof(scale) : 1.0;
}

TEST(QtScreen, EveryVisibleCellHoldsItsTextWholeAndTheWindowLiesOnTheScreen) {
  TestApplication();
  ProgramFolder folder;
  WriteScreenLedger(folder);
  TForm1 form(folder.ProgramPath());
  MainWindow window(form, [](const QString&, const QString& text) {
    ADD_FAILURE() << "error box: " << text.toStdString();
  });
  window.show();
  QApplication::processEvents();  // the scroll bars come or go
  const TStringGrid& cells = form.StringGrid1;
  ASSERT_EQ(cells.RowCount(), kScreenLedgerRowCount);

  // The designed sizes grow by the whole scale, Qt's device-pixel ratio and
  // the program's own together.
  QScreen* screen = window.screen();
  const GridView& view = cells.View();
  double scale = screen->devicePixelRatio() * view.Screen().PixelsPerInch / kDesignPixelsPerInch;
  EXPECT_NEAR(scale, ExpectedScale(), 0.01);
  for (int col = 0; col < cells.ColCount(); ++col)
    EXPECT_GE(view.ColWidth(col),
              ScaleToScreen(view.DesignedColWidth(col), view.Screen().PixelsPerInch));

  GridWidget& grid = *window.findChild<GridWidget*>();
  GridGeometry geometry = GeometryOf(grid, cells);
  QFontMetricsF metrics(grid.font(), grid.viewport());
  int lineHeight = static_cast<int>(std::ceil(metrics.height()));
  GridSpan rows = geometry.VisibleRows();
  GridSpan cols = geometry.VisibleCols();
  ASSERT_EQ(rows, (GridSpan{1, cells.RowCount() - 1})) << "the whole ledger is in view";
  ASSERT_EQ(cols, (GridSpan{1, 4}));
  int cellsChecked = 0;
  bool widestAmountShown = false;
  for (int row = 0; row <= rows.Last; ++row) {
    for (int col = 0; col <= cols.Last; ++col) {
      std::string text = ShownText(cells, col, row);
      CellArea room = geometry.TextRect(col, row);
      int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(FromCp932(text))));
      EXPECT_LE(width, room.Width) << "(" << col << "," << row << ") " << text;
      EXPECT_LE(lineHeight, room.Height) << "(" << col << "," << row << ")";
      widestAmountShown |= text == "-2,147,483,648";
      ++cellsChecked;
    }
  }
  EXPECT_EQ(cellsChecked, cells.RowCount() * 5);
  EXPECT_TRUE(widestAmountShown);

  QRect work = screen->availableGeometry();
  EXPECT_TRUE(work.contains(window.frameGeometry()))
      << "the window within the work area of " << work.width() << " by " << work.height();

  if (const char* shots = std::getenv("DUNVEL_SCREENSHOTS")) {
    const char* name = std::getenv("DUNVEL_TEST_NAME");
    std::string path = std::string(shots) + "/qt-" + (name ? name : "screen") + ".png";
    EXPECT_TRUE(window.grab().save(QString::fromStdString(path))) << path;
  }
}

}  // namespace
