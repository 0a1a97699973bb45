#include "app/qt/ErrorBox.h"

#include <QMessageBox>

void ShowStopBox(const QString& caption, const QString& text) {
  // No parent: the box may come before the window ever appears.
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.exec();
}
