/*
 * Builds the fixed texts for --version and --help and picks one from the argument list.
 * AnswerCommandLine takes its text from CommandLineAnswer, prints it and tells the caller by its
 * result whether to end; an empty answer prints nothing. No state is kept between calls.
 */
#include "app/CommandLine.h"

#include "platform/StandardOutput.h"

std::string VersionText() {
  // DUNVEL_VERSION must expand to a string literal, as the compiler joins it with its two
  // neighbours; a number would not compile.
  return "Dunvel " DUNVEL_VERSION "\n";
}

std::string HelpText() {
  return "Usage: dunvel [--version | --help]\n"
         "\n"
         "Dunvel keeps the balance sheet of one bank deposit account from the\n"
         "payment notification mails the bank sends. At start it reads its ledger\n"
         "file Dunvel.csv and the mail files, and shows the ledger in a window;\n"
         "closing the window saves the ledger.\n"
         "\n"
         "The settings file is Dunvel.ini beside the program. On Linux, when there\n"
         "is none, it is $XDG_CONFIG_HOME/dunvel/Dunvel.ini (~/.config/dunvel/Dunvel.ini\n"
         "when XDG_CONFIG_HOME is not set), and the mail folder is that folder\n"
         "unless the file names another one. Without CsvSaveDir the ledger file\n"
         "is saved in the documents folder.\n"
         "\n"
         "  --version  print the version and exit\n"
         "  --help     print this help and exit\n"
         "\n"
         "Any other argument is ignored. The user's manual is README.ja.md\n"
         "(on Debian in /usr/share/doc/dunvel/).\n";
}

std::optional<std::string> CommandLineAnswer(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    // The whole argument must match, case included, and the first match returns: {"x", "--help",
    // "--version"} gives the help text.
    if (argument == "--version") return VersionText();
    if (argument == "--help") return HelpText();
  }
  return std::nullopt;
}

bool AnswerCommandLine(const std::vector<std::string>& arguments) {
  std::optional<std::string> answer = CommandLineAnswer(arguments);
  if (!answer) return false;
  WriteStandardOutput(*answer);
  return true;
}
