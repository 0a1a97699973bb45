// What keeping the check marks costs the window at 200,000 rows, in the real
// main window on the offscreen platform:
// - Toggle: a click on a check cell, handled and the grid repainted; the
//   save it asks for waits for the save timer, so the click never waits for
//   the disk;
// - Session: clicks at a person's pace (twenty, 100 ms apart, then 1.5 s for
//   the last save) in the event loop. Its time is the longest time the
//   user-interface thread stayed away from the loop: the longest gap between
//   two ticks of a 1 ms probe timer. Beside it the same clicks in a column
//   that toggles nothing, which paint as much and save nothing. The counter
//   saves is how often the ledger file was replaced.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is not set).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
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

// The main window on a generated ledger file of rows rows, after its start-up.
class ShownWindow {
 public:
  explicit ShownWindow(int64_t rows) {
    BenchShape shape;
    shape.LedgerEntries = rows - 2;
    WriteBenchFolder(folder_.Path(), BenchData(shape));
    form_ = std::make_unique<TForm1>(FromNativePath(BenchProgramPath(folder_.Path())));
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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  const int64_t rows = 200000;
  ShownWindow window(rows);
  if (window.RowCount() != rows) {
    std::fprintf(stderr, "the grid holds %d rows, not %lld\n", window.RowCount(),
                 static_cast<long long>(rows));
    return 1;
  }
  std::string size = std::to_string(rows);
  // The sessions first: Toggle leaves a save waiting for an event loop.
  benchmark::RegisterBenchmark(("MarkSession/" + size).c_str(),
                               [&](benchmark::State& state) { Session(state, window, kCheckCol); })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("MarkSession/no-toggle/" + size).c_str(),
                               [&](benchmark::State& state) { Session(state, window, 2); })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("MarkToggle/" + size).c_str(),
                               [&](benchmark::State& state) { Toggle(state, window); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
