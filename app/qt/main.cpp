// The program entry: the application with its title, the form and its one
// window, and the event loop until the window is closed. No command-line
// argument is read.
#include <QApplication>

#include "app/Unit1.h"
#include "app/qt/Application.h"
#include "app/qt/MainWindow.h"
#include "platform/ProgramPath.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  ConfigureApplication();
  TForm1 form(GetProgramPath());
  MainWindow window(form);
  window.show();
  return QApplication::exec();
}
