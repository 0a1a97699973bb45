// The program's one window: it owns the form, shows the ledger grid over its
// whole client area and forwards the window's events to the form. It is also
// the top-level error handler: an error that leaves the form at any entry
// from Qt is caught here and shown in the error box, and the program goes on.
//
// The start-up sequence runs once, when the window is first shown in its
// normal state (a window shown minimised runs it at its first restore). The
// close action runs when the window is asked to close and when the session
// ends; while it fails, the window stays open.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "app/Unit1.h"
#include "app/qt/ErrorBox.h"

class GridWidget;
class QSessionManager;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // programPath: the program file's full path as a byte text, beside which
  // the settings file lies. errorBox shows every error that reaches the window.
  explicit MainWindow(std::string programPath, ErrorBox errorBox = ShowStopBox,
                      QWidget* parent = nullptr);

  TForm1& Form() { return form_; }
  GridWidget& Grid() { return *grid_; }

  // The close action; false when it failed (the error box has shown why).
  bool RunCloseAction();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void RunStartUp();
  void SaveAtSessionEnd(QSessionManager& manager);
  // Runs one entry into the form; an error it raises goes to the error box.
  bool RunGuarded(const std::function<void()>& action);
  void ShowError(std::string_view message);

  TForm1 form_;
  ErrorBox errorBox_;
  GridWidget* grid_;  // owned by the window as its child
};
