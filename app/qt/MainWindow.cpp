#include "app/qt/MainWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "app/qt/Application.h"
#include "app/qt/Cp932Text.h"
#include "app/qt/GridWidget.h"

MainWindow::MainWindow(std::string programPath, ErrorBox errorBox, QWidget* parent)
    : QWidget(parent), form_(std::move(programPath)), errorBox_(std::move(errorBox)) {
  setWindowTitle(FromCp932(kFormCaption));
  // Shown where the desktop names a minimised window or groups its windows.
  setWindowIconText(ApplicationTitle());
  move(kFormLeft, kFormTop);
  resize(kFormWidth, kFormHeight);
  setFont(FormFont(kFormFontHeight));

  QPalette surface = palette();
  surface.setColor(QPalette::Window, surface.color(QPalette::Button));
  setPalette(surface);
  setAutoFillBackground(true);

  grid_ = new GridWidget(
      form_.StringGrid1,
      [this](const GridPress& press) { RunGuarded([&] { form_.PressGrid(press); }); }, this);
  grid_->setFont(FormFont(kGridFontHeight));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_);

  // Logging off or shutting down ends the program without closing the
  // window; the ledger is saved then too, so that no check mark is lost.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager& manager) { SaveAtSessionEnd(manager); });
}

bool MainWindow::RunGuarded(const std::function<void()>& action) {
  return ::RunGuarded(action, [this](std::string_view message) { ShowError(message); });
}

void MainWindow::ShowError(std::string_view message) {
  errorBox_(ApplicationTitle(), FromCp932(ErrorBoxText(message)));
}

void MainWindow::RunStartUp() {
  if (form_.StartUpRan()) return;
  RunGuarded([this] { form_.FormShow(); });
  // After an error too: the window shows what the grid holds.
  grid_->GridChanged();
}

void MainWindow::showEvent(QShowEvent* event) {
  // Qt sends this before the window appears, so an error box of the start-up
  // sequence comes first.
  QWidget::showEvent(event);
  if (!isMinimized()) RunStartUp();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isVisible() && !isMinimized()) RunStartUp();
}

bool MainWindow::RunCloseAction() {
  return RunGuarded([this] { form_.FormClose(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (RunCloseAction()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::SaveAtSessionEnd(QSessionManager& manager) {
  try {
    form_.FormClose();
  } catch (const std::exception& error) {
    // A box at the end of a session needs the session manager's leave.
    if (manager.allowsErrorInteraction()) {
      ShowError(error.what());
      manager.release();
    }
  }
}
