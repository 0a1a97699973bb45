// The program's one window: it shows a form's ledger grid over its whole
// client area and hands the window's events to the form's FormHost, which
// also guards every entry into the form and shows an error that leaves it in
// the error box, and the program goes on.
//
// The start-up sequence runs once, when the window is first shown in its
// normal state (a window shown minimised runs it at its first restore). The
// close action runs when the window is asked to close, soon after a check
// mark is toggled (on the window's save timer) and when the session ends;
// while it fails, the window stays open.
#pragma once

#include <QTimer>
#include <QWidget>

#include "app/FormHost.h"
#include "app/qt/ErrorBox.h"

class GridWidget;
class QSessionManager;

class MainWindow : public QWidget, private FormWindow {
  Q_OBJECT

 public:
  // form: the form the window shows, which outlives it. errorBox shows every
  // error that reaches the window.
  explicit MainWindow(TForm1& form, ErrorBox errorBox = ShowStopBox, QWidget* parent = nullptr);

  // The program ends without the window being closed: the close action runs
  // without a box (see FormHost::SaveAtExit). False when it failed.
  bool SaveAtExit() { return host_.SaveAtExit(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowErrorBox(std::string_view caption, std::string_view text) override;
  void GridChanged() override;
  void StartSaveTimer(int milliseconds) override;
  void SaveAtSessionEnd(QSessionManager& manager);

  FormHost host_;
  ErrorBox errorBox_;
  GridWidget* grid_;  // owned by the window as its child
  QTimer saveTimer_;
};
