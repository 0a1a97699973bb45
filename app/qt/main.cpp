// The program entry: the application with its title, the form and its one
// window, and the event loop until the window is closed. Of the command line
// only --version and --help are read, before the toolkit starts.
#include <QApplication>
#include <algorithm>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "app/qt/Application.h"
#include "app/qt/MainWindow.h"
#include "platform/ProgramPath.h"

int main(int argc, char* argv[]) {
  if (AnswerCommandLine({argv + std::min(argc, 1), argv + argc})) return 0;
  QApplication application(argc, argv);
  ConfigureApplication();
  TForm1 form(GetProgramPath());
  MainWindow window(form);
  window.show();
  return QApplication::exec();
}
