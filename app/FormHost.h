// The main window's life around the form, free of any toolkit: the start-up
// sequence at the window's first show (or first restore, when it started
// minimised), the close that keeps the window open while the save fails, the
// saves at the session's end, and the guard around every entry from a front
// end, which shows an error in the error box instead of letting it cross the
// toolkit's event dispatch. Each front end's main window implements
// FormWindow and hands its events to a FormHost; every save, whatever asks
// for it, goes through SaveNow.
#pragma once

#include <functional>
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

 protected:
  ~FormWindow() = default;
};

class FormHost {
 public:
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

  // A mouse press in the grid: the form's handling of it.
  void PressGrid(const GridPress& press);

 private:
  // Runs one entry into the form. An error ends it and is shown in the error
  // box if mayShowError says so; false when it failed.
  bool RunGuarded(const std::function<void()>& action, const std::function<bool()>& mayShowError);

  TForm1& form_;
  FormWindow& window_;
};
