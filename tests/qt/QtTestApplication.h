// The one QApplication of a Qt test executable. It runs on the offscreen
// platform, so no test needs a display, and it is created on first use, so
// that listing the tests starts no application. The offscreen screen is as
// large as the virtual display of the end-to-end tests (1280 by 1024) and
// has the logical resolution DUNVEL_TEST_LOGICAL_DPI names (96 when unset):
// above 96 Qt scales by the device-pixel ratio it gives, or, with
// QT_ENABLE_HIGHDPI_SCALING=0, leaves the scaling to the program.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/qt/Application.h"

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "dunvel_qt_test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    const char* dpi = std::getenv("DUNVEL_TEST_LOGICAL_DPI");
    std::filesystem::path config = std::filesystem::temp_directory_path() /
                                   ("dunvel-qt-screen-" + std::to_string(getpid()) + ".json");
    std::ofstream(config) << R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1280,)"
                          << R"( "height": 1024, "logicalBaseDpi": 96, "dpr": 1, "logicalDpi": )"
                          << (dpi ? dpi : "96") << "}]}\n";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.string().c_str());
    auto* created = new QApplication(argc, argv);
    std::filesystem::remove(config);  // read when the platform started
    ConfigureApplication();
    return created;
  }();
  return *application;
}
