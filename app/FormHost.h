// The main window's life around the form, free of any toolkit: the start-up
// sequence at the window's first show (or first restore, when it started
// minimised), the close that keeps the window open while the save fails, the
// save soon after a check mark is toggled, the saves at the session's end and
// at an end of the program that no close request came before, and the guard
// around every entry from a front end, which shows an error in the error box
// instead of letting it cross the toolkit's event dispatch. Each front end's
// main window implements FormWindow and hands its events to a FormHost;
// every save, whatever asks for it, runs the form's close action.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/Unit1.h"

// What the host asks of the front end's main window.
class FormWindow {
 public:
  // Shows a modal error box (a stop icon and an OK button); caption and text
  // are CP932 byte texts.
  virtual void ShowErrorBox(std::string_view caption, std::string_view text) = 0;
  // The grid's cells or view were changed outside the grid's own events.
  virtual void GridChanged() = 0;
  // Starts a one-shot timer that calls the host's SaveTimerFired after the
  // given time; the host starts it only when none is running.
  virtual void StartSaveTimer(int milliseconds) = 0;

 protected:
  ~FormWindow() = default;
};

class FormHost {
 public:
  // How long after a toggle the ledger is saved: the marks of a burst of
  // clicks go into one save, and an end that runs no close action (a crash,
  // SIGKILL, a power cut) loses at most this much of the user's work.
  static constexpr int kSaveDelayMs = 1000;

  FormHost(TForm1& form, FormWindow& window);
  FormHost(const FormHost&) = delete;
  FormHost& operator=(const FormHost&) = delete;

  // The window is on screen and not minimised: its first show, or a restore.
  // The start-up sequence runs the first time only; after it, also when it
  // failed, the window shows what the grid holds.
  void WindowShown();

  // The user asks to close the window: the ledger is saved. False while the
  // save fails (the error box has shown why); the window then stays open.
  bool CloseRequested();

  // Saves the ledger now. A failure leaves the ledger file as it was; it is
  // shown in the error box when mayShowError, asked only then, says a box can
  // still be shown. False when the save failed.
  bool SaveNow(const std::function<bool()>& mayShowError);

  // The program ends without a close request (a termination signal, the
  // display gone): the ledger is saved as a close saves it. No box can be
  // shown; a failure is written to standard error. False when it failed.
  bool SaveAtExit();

  // A mouse press in the grid: the form's handling of it. A press that
  // toggled a mark starts the save timer unless it is running.
  void PressGrid(const GridPress& press);

  // The save timer ran out: the marks toggled since the last save are saved.
  // A failure is shown once; while saves keep failing, no box comes again
  // until one succeeds (a close request still shows every failure).
  void SaveTimerFired();

 private:
  // Runs one entry into the form. An error ends it and is shown in the error
  // box if mayShowError says so; false when it failed.
  bool RunGuarded(const std::function<void()>& action, const std::function<bool()>& mayShowError);
  // Runs one entry into the form; the text an error box would show for its
  // error, nothing when it succeeded.
  std::optional<std::string> RunCatching(const std::function<void()>& action);

  TForm1& form_;
  FormWindow& window_;
  bool saveTimerRunning_ = false;
  bool saveFailureShown_ = false;  // a failed save was shown, and none succeeded since
};
