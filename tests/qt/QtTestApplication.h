// The one QApplication of a Qt test executable. It runs on the offscreen
// platform, so no test needs a display, and it is created on first use, so
// that listing the tests starts no application.
#pragma once

#include <QApplication>
#include <QByteArray>

#include "app/qt/Application.h"

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "dunvel_qt_test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    auto* created = new QApplication(argc, argv);
    ConfigureApplication();
    return created;
  }();
  return *application;
}
