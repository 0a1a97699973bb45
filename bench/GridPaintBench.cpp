// The grid widget painting a full window of a large ledger offscreen: the
// first paint after the cells changed, a repaint, a jump to the end (as
// dragging the scroll bar's thumb to the bottom), and scrolling page by page,
// each ended by the paint it causes. The ledger is the one the start-up
// sequence makes from a generated ledger file of the size given as the
// argument (rows of the grid).
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is not set).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "app/qt/GridWidget.h"
#include "bench/BenchData.h"
#include "platform/NativePath.h"
#include "tests/support/TempFolder.h"

namespace {

// A shown form on a generated ledger file of rows rows, and its widget at
// the window's size; the data folder is removed at the end.
class ShownGrid {
 public:
  explicit ShownGrid(int64_t rows) {
    BenchShape shape;
    shape.LedgerEntries = rows - 2;
    WriteBenchFolder(folder_.Path(), BenchData(shape));
    form_ = std::make_unique<TForm1>(FromNativePath(BenchProgramPath(folder_.Path())));
    form_->FormShow();
    widget_ = std::make_unique<GridWidget>(form_->StringGrid1, [](const GridPress&) {});
    widget_->resize(kFormWidth, kFormHeight);
    widget_->FitToScreen(kDesignPixelsPerInch);  // as the window lays it out
  }
  ~ShownGrid() { widget_.reset(); }
  ShownGrid(const ShownGrid&) = delete;
  ShownGrid& operator=(const ShownGrid&) = delete;

  GridWidget& Widget() { return *widget_; }
  int RowCount() const { return form_->StringGrid1.RowCount(); }

  // Paints the whole widget, scroll bars too, as the window would show it.
  void Paint() { widget_->render(&image_); }

 private:
  TempFolder folder_;  // under TMPDIR
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<GridWidget> widget_;
  QImage image_{kFormWidth, kFormHeight, QImage::Format_ARGB32_Premultiplied};
};

void FirstPaint(benchmark::State& state, ShownGrid& grid) {
  for (auto _ : state) {
    state.PauseTiming();
    grid.Widget().GridChanged();  // as after a change of the cells
    state.ResumeTiming();
    grid.Paint();
  }
}

void Repaint(benchmark::State& state, ShownGrid& grid) {
  grid.Paint();
  for (auto _ : state) grid.Paint();
}

// Between the first and the last page, as dragging the thumb from end to end.
void JumpToEnd(benchmark::State& state, ShownGrid& grid) {
  QScrollBar* bar = grid.Widget().verticalScrollBar();
  bool atEnd = false;
  for (auto _ : state) {
    atEnd = !atEnd;
    bar->setValue(atEnd ? bar->maximum() : bar->minimum());
    grid.Paint();
  }
}

// Page by page from the top, each step painted, to the end and round again.
void ScrollByPage(benchmark::State& state, ShownGrid& grid) {
  QScrollBar* bar = grid.Widget().verticalScrollBar();
  bar->setValue(bar->minimum());
  for (auto _ : state) {
    bar->setValue(bar->value() >= bar->maximum() ? bar->minimum() : bar->value() + bar->pageStep());
    grid.Paint();
  }
}

using Case = void (*)(benchmark::State&, ShownGrid&);

void Register(ShownGrid& grid, const std::string& name, Case run) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [&grid, run](benchmark::State& state) { run(state, grid); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  const int64_t rows = 200000;
  ShownGrid grid(rows);
  if (grid.RowCount() != rows) {
    std::fprintf(stderr, "the grid holds %d rows, not %lld\n", grid.RowCount(),
                 static_cast<long long>(rows));
    return 1;
  }
  std::string size = std::to_string(rows);
  Register(grid, "GridFirstPaint/" + size, FirstPaint);
  Register(grid, "GridRepaint/" + size, Repaint);
  Register(grid, "GridJumpToEnd/" + size, JumpToEnd);
  Register(grid, "GridScrollByPage/" + size, ScrollByPage);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
