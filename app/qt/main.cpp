// The program entry: the application with its title, the one window, and the
// event loop until the window is closed. No command-line argument is read.
#include <QApplication>

#include "app/qt/Application.h"
#include "app/qt/MainWindow.h"
#include "platform/ProgramPath.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  ConfigureApplication();
  MainWindow window(GetProgramPath());
  window.show();
  return QApplication::exec();
}
