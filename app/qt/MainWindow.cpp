#include "app/qt/MainWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

#include "app/FormMetrics.h"
#include "app/qt/Application.h"
#include "app/qt/Cp932Text.h"
#include "app/qt/GridWidget.h"

MainWindow::MainWindow(TForm1& form, ErrorBox errorBox, QWidget* parent)
    : QWidget(parent), host_(form, *this), errorBox_(std::move(errorBox)) {
  setWindowTitle(FromCp932(kFormCaption));
  // Shown where the desktop names a minimised window or groups its windows.
  setWindowIconText(ApplicationTitle());
  // Qt scales by the screen's device-pixel ratio on its own; a logical
  // resolution other than 96 (a high-resolution screen that Qt leaves
  // unscaled) scales the window and its grid here.
  QScreen* screen = QGuiApplication::screenAt(QPoint(kFormLeft, kFormTop));
  if (!screen) screen = QGuiApplication::primaryScreen();
  int pixelsPerInch = qRound(screen->logicalDotsPerInchY());
  // The size is the window's own area and the place its frame's: the frame,
  // as far as the system knows it before the window is shown, stays within
  // the work area too.
  winId();
  QMargins frame = windowHandle()->frameMargins();
  QRect work = screen->availableGeometry();
  FormMetrics metrics = FormMetricsFor(
      pixelsPerInch, {work.x(), work.y(), work.width() - frame.left() - frame.right(),
                      work.height() - frame.top() - frame.bottom()});
  move(metrics.Left, metrics.Top);
  resize(metrics.Width, metrics.Height);
  setFont(FormFont(metrics.FormFontHeight));

  QPalette surface = palette();
  surface.setColor(QPalette::Window, surface.color(QPalette::Button));
  setPalette(surface);
  setAutoFillBackground(true);

  grid_ = new GridWidget(
      form.StringGrid1, [this](const GridPress& press) { host_.PressGrid(press); }, this);
  grid_->setFont(FormFont(metrics.GridFontHeight));
  grid_->FitToScreen(pixelsPerInch);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_);

  // Logging off or shutting down ends the program without closing the
  // window; the ledger is saved then too, so that no check mark is lost.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager& manager) { SaveAtSessionEnd(manager); });

  saveTimer_.setSingleShot(true);
  connect(&saveTimer_, &QTimer::timeout, this, [this] { host_.SaveTimerFired(); });
}

void MainWindow::ShowErrorBox(std::string_view caption, std::string_view text) {
  errorBox_(FromCp932(caption), FromCp932(text));
}

void MainWindow::GridChanged() {
  grid_->GridChanged();
}

void MainWindow::StartSaveTimer(int milliseconds) {
  saveTimer_.start(milliseconds);
}

void MainWindow::showEvent(QShowEvent* event) {
  // Qt sends this before the window appears, so an error box of the start-up
  // sequence comes first.
  QWidget::showEvent(event);
  if (!isMinimized()) host_.WindowShown();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isVisible() && !isMinimized()) {
    host_.WindowShown();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (host_.CloseRequested()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::SaveAtSessionEnd(QSessionManager& manager) {
  // A box at the end of a session needs the session manager's leave, which
  // is asked for only when the save failed.
  bool interacting = false;
  host_.SaveNow([&] { return interacting = manager.allowsErrorInteraction(); });
  if (interacting) manager.release();
}
