// The program entry: the application with its title, the one window, and the
// event loop until the window is closed. No command-line argument is read.
#include <QApplication>

#include "Application.h"
#include "MainWindow.h"
#include "ProgramPath.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  ConfigureApplication();
  MainWindow window(GetProgramPath());
  window.show();
  return QApplication::exec();
}
