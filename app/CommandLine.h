// The two questions the command line may ask, answered before any window
// exists: --version and --help print their text and end the program, so that
// neither needs a display, reads the settings or touches the ledger. Every
// other argument is ignored, as the program has always done. Both front ends
// ask here first.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The program's name and version, such as "Dunvel 0.1.0", and a line end.
std::string VersionText();
// How to start the program and where it looks for its settings file.
std::string HelpText();

// The text to print for the arguments after the program's name, or nothing
// when the program starts as usual. The first "--version" or "--help" among
// them decides.
std::optional<std::string> CommandLineAnswer(const std::vector<std::string>& arguments);

// Prints the answer to the arguments, if they ask anything, on the standard
// output; true when the program is to end now.
bool AnswerCommandLine(const std::vector<std::string>& arguments);
