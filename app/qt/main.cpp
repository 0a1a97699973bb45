// The program entry: the application with its title, the form and its one
// window, and the event loop until the window is closed or a termination
// signal ends the run (see EndOfRun). Of the command line only --version and
// --help are read, before the toolkit starts.
#include <QApplication>
#include <algorithm>
#include <optional>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "app/qt/Application.h"
#include "app/qt/EndOfRun.h"
#include "app/qt/MainWindow.h"
#include "platform/ProgramPath.h"

int main(int argc, char* argv[]) {
  if (AnswerCommandLine({argv + std::min(argc, 1), argv + argc})) return 0;
  QApplication application(argc, argv);
  ConfigureApplication();
  TForm1 form(GetProgramPath());
  MainWindow window(form);
  EndOfRun end([&window] { return window.SaveAtExit(); });
  window.show();
  // A signal that came while an error box of the start-up sequence was up
  // has ended the run already.
  if (std::optional<int> status = end.Status()) return *status;
  return QApplication::exec();
}
