// The Qt front end on a large ledger offscreen. The grid widget painting a
// full window: the first paint after the cells changed, a repaint, a jump to
// the end (as dragging the scroll bar's thumb to the bottom), and scrolling
// page by page, each ended by the paint it causes. What keeping the check
// marks costs the main window:
// - MarkToggle: a click on a check cell, handled and the grid repainted; the
//   save it asks for waits for the save timer, so the click never waits for
//   the disk;
// - MarkSession: clicks at a person's pace (twenty, 100 ms apart, then 1.5 s
//   for the last save) in the event loop. Its time is the longest time the
//   user-interface thread stayed away from the loop: the longest gap between
//   two ticks of a 1 ms probe timer. Beside it the same clicks in a column
//   that toggles nothing, which paint as much and save nothing. The counter
//   saves is how often the ledger file was replaced.
// The ledger is the one the start-up sequence makes from a generated ledger
// file of 200,000 rows.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is not set).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "app/qt/GridWidget.h"
#include "app/qt/MainWindow.h"
#include "bench/BenchData.h"
#include "ledger/GridGeometry.h"
#include "platform/NativePath.h"
#include "tests/support/TempFolder.h"

namespace {

// A form on a generated ledger file of rows rows in folder, not yet shown.
std::unique_ptr<TForm1> FormOnLedgerOf(const TempFolder& folder, int64_t rows) {
  BenchShape shape;
  shape.LedgerEntries = rows - 2;
  WriteBenchFolder(folder.Path(), BenchData(shape));
  return std::make_unique<TForm1>(FromNativePath(BenchProgramPath(folder.Path())));
}

// A shown form on a generated ledger file of rows rows, and its widget at
// the window's size; the data folder is removed at the end.
class ShownGrid {
 public:
  explicit ShownGrid(int64_t rows) : form_(FormOnLedgerOf(folder_, rows)) {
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

// The main window on a generated ledger file of rows rows, after its start-up.
class ShownWindow {
 public:
  explicit ShownWindow(int64_t rows) : form_(FormOnLedgerOf(folder_, rows)) {
    window_ = std::make_unique<MainWindow>(*form_, [](const QString&, const QString& text) {
      std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData());
    });
    window_->show();
  }

  int RowCount() const { return form_->StringGrid1.RowCount(); }
  QWidget& Viewport() { return *window_->findChild<GridWidget*>()->viewport(); }

  // A left click on the cell in column col of the i-th row in view.
  void Click(int col, int i) {
    const TStringGrid& grid = form_->StringGrid1;
    GridGeometry geometry{grid.View(), grid.Shape(), Viewport().width(), Viewport().height()};
    CellArea cell = geometry.CellRect(col, grid.View().TopRow() + i);
    QTest::mouseClick(&Viewport(), Qt::LeftButton, {},
                      {cell.Left + cell.Width / 2, cell.Top + cell.Height / 2});
  }

  // The ledger file's inode and time of change: each save replaces the file.
  std::string LedgerSignature() const {
    struct stat facts {};
    if (::stat((folder_.Path() / "Dunvel.csv").c_str(), &facts) != 0) return {};
    return std::to_string(facts.st_ino) + ":" + std::to_string(facts.st_mtim.tv_nsec) + ":" +
           std::to_string(facts.st_mtim.tv_sec);
  }

 private:
  TempFolder folder_;  // under TMPDIR
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<MainWindow> window_;
};

void Toggle(benchmark::State& state, ShownWindow& window) {
  for (auto _ : state) {
    window.Click(kCheckCol, 2);
    window.Viewport().repaint();
  }
}

struct SessionResult {
  double LongestPauseSeconds = 0;
  int Saves = 0;
};

SessionResult RunSession(ShownWindow& window, int col) {
  constexpr int kClicks = 20;
  SessionResult result;
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 longest = 0;
  std::string signature = window.LedgerSignature();
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    std::string seen = window.LedgerSignature();
    if (seen != signature) {
      ++result.Saves;
      signature = seen;
    }
  });
  int clicks = 0;
  QTimer clicker;
  clicker.setInterval(100);
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    if (clicks == kClicks) {
      clicker.stop();
      QTimer::singleShot(1500, &loop, &QEventLoop::quit);
      return;
    }
    window.Click(col, 1 + clicks % 10);
    ++clicks;
  });
  last = clock.nsecsElapsed();
  probe.start();
  clicker.start();
  loop.exec();
  result.LongestPauseSeconds = static_cast<double>(longest) / 1e9;
  return result;
}

void Session(benchmark::State& state, ShownWindow& window, int col) {
  SessionResult result;
  for (auto _ : state) {
    result = RunSession(window, col);
    state.SetIterationTime(result.LongestPauseSeconds);
  }
  state.counters["saves"] = result.Saves;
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
  ShownWindow window(rows);
  if (window.RowCount() != rows) {
    std::fprintf(stderr, "the window's grid holds %d rows, not %lld\n", window.RowCount(),
                 static_cast<long long>(rows));
    return 1;
  }
  std::string size = std::to_string(rows);
  Register(grid, "GridFirstPaint/" + size, FirstPaint);
  Register(grid, "GridRepaint/" + size, Repaint);
  Register(grid, "GridJumpToEnd/" + size, JumpToEnd);
  Register(grid, "GridScrollByPage/" + size, ScrollByPage);
  // The sessions before MarkToggle, which leaves a save waiting for an event loop.
  for (auto [name, col] :
       {std::pair{"MarkSession/", kCheckCol}, std::pair{"MarkSession/no-toggle/", 2}}) {
    benchmark::RegisterBenchmark(
        (name + size).c_str(),
        [&window, col = col](benchmark::State& state) { Session(state, window, col); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark(("MarkToggle/" + size).c_str(),
                               [&window](benchmark::State& state) { Toggle(state, window); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
