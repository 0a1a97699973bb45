// How the program ends on Linux other than by a close of its window, so that
// no check mark is lost:
// - a termination signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT; see
//   platform/TerminationSignals.h) runs the close action on the event loop's
//   thread, never in the signal's handler, and ends the run with 128 + the
//   signal's number, or with kSaveFailedStatus when the save failed (the
//   failure is on standard error and the ledger file stays as it was). An
//   error box that is up then ends with the event loops;
// - the display going away: Qt's xcb platform then writes "The X11
//   connection broke" and ends the process with exit(), on the event loop's
//   thread and without returning to main; a handler at the process's exit
//   runs the close action while an EndOfRun lives and no signal ended the run.
#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>
#include <functional>
#include <optional>

#include "platform/TerminationSignals.h"

class EndOfRun {
 public:
  // The exit status after a signal when the save failed (EX_IOERR).
  static constexpr int kSaveFailedStatus = 74;

  using Save = std::function<bool()>;
  using Quit = std::function<void(int status)>;

  // save runs the close action without a box and says whether it worked
  // (MainWindow::SaveAtExit); quit ends every running event loop with the
  // exit status. At most one lives at a time, within the application's life.
  explicit EndOfRun(Save save, Quit quit = QCoreApplication::exit);
  // From here on the process's exit saves nothing: the run ended as usual.
  ~EndOfRun();
  EndOfRun(const EndOfRun&) = delete;
  EndOfRun& operator=(const EndOfRun&) = delete;

  // The exit status, once a signal ended the run; a loop begun after that
  // would not end, so the caller returns it instead of starting one.
  std::optional<int> Status() const { return status_; }

 private:
  void SignalCame();
  static void AtExit();

  Save save_;
  Quit quit_;
  TerminationSignals signals_;
  std::optional<QSocketNotifier> notifier_;
  std::optional<int> status_;
};
