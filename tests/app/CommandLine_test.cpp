/*
 * Checks the text the program answers to its command line: CommandLineAnswer takes the arguments
 * and gives VersionText, HelpText or no value, and both texts are then checked for what they must
 * hold.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, AnswersTheFirstOfVersionAndHelpAndIgnoresEverythingElse) {
  using Arguments = std::vector<std::string>;
  const std::string version = VersionText();
  const std::string help = HelpText();
  // An option counts at any position but must match a whole argument, case included, so --Version,
  // --version=1 and --versio give no value.
  const std::pair<Arguments, std::optional<std::string>> cases[] = {
      {{}, std::nullopt},
      {{"--version"}, version},
      {{"--help"}, help},
      {{"--version", "--help"}, version},
      {{"--help", "--version"}, help},
      {{"mail.txt", "--version"}, version},
      {{"-platform", "offscreen", "--help"}, help},
      {{"mail.txt"}, std::nullopt},
      {{"-v"}, std::nullopt},
      {{"-h"}, std::nullopt},
      {{"--Version"}, std::nullopt},
      {{"--version=1"}, std::nullopt},
      {{"--versio"}, std::nullopt},
      {{""}, std::nullopt},
  };
  for (const auto& [arguments, answer] : cases)
    EXPECT_EQ(CommandLineAnswer(arguments), answer) << testing::PrintToString(arguments);
}

TEST(CommandLine, VersionIsTheProjectsAndHelpNamesBothOptionsAndTheSettingsFile) {
  EXPECT_EQ(VersionText(), "Dunvel " DUNVEL_VERSION "\n");
  const std::string help = HelpText();
  EXPECT_TRUE(help.starts_with("Usage: dunvel [--version | --help]\n")) << help;
  for (const char* part : {"--version", "--help", "Dunvel.ini", "$XDG_CONFIG_HOME/dunvel/",
                           "~/.config/dunvel/", "README.ja.md"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  // Every line ends in LF and fits a terminal of 80 columns.
  ASSERT_TRUE(help.ends_with('\n'));
  // The difference end - start leaves out the LF, so a line of exactly 80 bytes passes. The final
  // LF asserted above matters here, as text after the last LF would not be measured.
  std::size_t start = 0;
  for (std::size_t end = help.find('\n'); end != std::string::npos;
       start = end + 1, end = help.find('\n', start))
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}

}  // namespace
