/*
 * Checks how GetDocumentsDir picks the documents folder from HOME, XDG_CONFIG_HOME and
 * user-dirs.dirs. The fixture points the environment at a temporary home folder, and each test
 * writes the configuration it needs before asking for the folder. Results are compared in the
 * program's own path form, with backslashes and CP932 bytes, while the files are written through
 * native paths.
 */
#include "platform/DocumentsDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/NativePath.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, since opening a stream does not. The length is passed along,
// so that text with a NUL byte is written whole.
void WriteNative(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A home folder of its own for each test, with no XDG_CONFIG_HOME.
class DocumentsDirTest : public testing::Test {
 protected:
  DocumentsDirTest() : home_(folder_.Path() / "home") {
    fs::create_directory(home_);
    env_.Set("HOME", home_.native());
    env_.Unset("XDG_CONFIG_HOME");
  }

  void WriteUserDirs(std::string_view text) {
    WriteNative(home_ / ".config" / "user-dirs.dirs", text);
  }
  // The home folder as GetDocumentsDir should spell it, ready to have a "\\" part appended.
  std::string HomeBytes() const { return FromNativePath(home_); }

  // Must stay ahead of home_, whose initializer uses its path: members are built in order of
  // declaration.
  TempFolder folder_;
  fs::path home_;
  ScopedEnvironment env_;
};

TEST_F(DocumentsDirTest, TakesTheFolderThatUserDirsNames) {
  struct Case {
    std::string userDirs;
    // For example, "\\Docs" expects Docs inside the home folder, "" the home folder itself, and
    // "=\\srv\\papers" just \srv\papers.
    std::string expected;  // after the home folder's bytes; "=" + text for an absolute result
  };
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "\\Docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs/\"\n", "\\Docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", ""},
      {"XDG_DOCUMENTS_DIR=\"/srv/papers\"\n", "=\\srv\\papers"},
      {"XDG_DOCUMENTS_DIR=\"/srv/papers//\"\n", "=\\srv\\papers"},
      {"XDG_DOCUMENTS_DIR=\"/\"\n", "=\\"},
      {"  XDG_DOCUMENTS_DIR = \"$HOME/Docs\"  \n", "\\Docs"},
      // Comments and other folders are skipped; the last assignment counts.
      {"# XDG_DOCUMENTS_DIR=\"$HOME/Commented\"\n"
       "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/First\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Second\"\n",
       "\\Second"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "\\My \"Docs\""},
      // ドキュメント, UTF-8 on disk, CP932 in the program.
      {"XDG_DOCUMENTS_DIR=\"$HOME/"
       "\xe3\x83\x89\xe3\x82\xad\xe3\x83\xa5\xe3\x83\xa1\xe3\x83\xb3\xe3\x83\x88\"",
       "\\\x83\x68\x83\x4c\x83\x85\x83\x81\x83\x93\x83\x67"},
  };
  // Each case overwrites the same file, so the answer has to come from a fresh read at each call.
  for (const Case& c : cases) {
    WriteUserDirs(c.userDirs);
    std::string expected =
        c.expected.starts_with('=') ? c.expected.substr(1) : HomeBytes() + c.expected;
    EXPECT_EQ(GetDocumentsDir(), expected) << c.userDirs;
  }
}

TEST_F(DocumentsDirTest, FallsBackToDocumentsInTheHomeFolderThenToTheHomeFolder) {
  // Among these, $HOMEWARD must not pass for $HOME with more text behind it, nor
  // XDG_DOCUMENTS_DIRS for the shorter key. The last text gives its length because it starts with
  // a NUL, which would otherwise end it.
  const std::string unusable[] = {
      "",
      "# XDG_DOCUMENTS_DIR=\"$HOME/Commented\"\n",
      "XDG_DOCUMENTS_DIR=\"relative/Docs\"\n",
      "XDG_DOCUMENTS_DIR=$HOME/Unquoted\n",
      "XDG_DOCUMENTS_DIR=\"$HOME/Unclosed\n",
      "XDG_DOCUMENTS_DIR=\"$HOMEWARD\"\n",
      "XDG_DOCUMENTS_DIRS=\"$HOME/Other\"\n",
      std::string("\0\xff\n\x1a", 4),
  };
  for (const std::string& userDirs : unusable) {
    WriteUserDirs(userDirs);
    EXPECT_EQ(GetDocumentsDir(), HomeBytes()) << testing::PrintToString(userDirs);
  }
  // The same texts run again now that Documents exists, which shows that the first result depended
  // on the missing folder and not on the text.
  fs::create_directory(home_ / "Documents");
  for (const std::string& userDirs : unusable) {
    WriteUserDirs(userDirs);
    EXPECT_EQ(GetDocumentsDir(), HomeBytes() + "\\Documents") << testing::PrintToString(userDirs);
  }
  // No file at all must give the same result as an unusable one.
  fs::remove(home_ / ".config" / "user-dirs.dirs");
  EXPECT_EQ(GetDocumentsDir(), HomeBytes() + "\\Documents");
}

// The two files name different folders, so the result tells which one was read.
TEST_F(DocumentsDirTest, ReadsUserDirsFromXdgConfigHome) {
  WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/FromDefault\"\n");
  fs::path config = folder_.Path() / "config";
  WriteNative(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromConfigHome\"\n");
  env_.Set("XDG_CONFIG_HOME", config.native());
  EXPECT_EQ(GetDocumentsDir(), HomeBytes() + "\\FromConfigHome");

  // A relative XDG_CONFIG_HOME is not used.
  env_.Set("XDG_CONFIG_HOME", "config");
  EXPECT_EQ(GetDocumentsDir(), HomeBytes() + "\\FromDefault");
}

TEST_F(DocumentsDirTest, GivesErrorWithoutAHomeFolder) {
  env_.Unset("HOME");
  EXPECT_EQ(GetDocumentsDir(), "Error!");
  // An empty HOME counts as none.
  env_.Set("HOME", "");
  EXPECT_EQ(GetDocumentsDir(), "Error!");

  // A user-dirs.dirs that names the folder under $HOME cannot help either.
  fs::path config = folder_.Path() / "config";
  env_.Set("XDG_CONFIG_HOME", config.native());
  WriteNative(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(GetDocumentsDir(), "Error!");
  // An absolute folder needs no home, so the same setup now succeeds.
  WriteNative(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n");
  EXPECT_EQ(GetDocumentsDir(), "\\srv\\papers");
}

TEST_F(DocumentsDirTest, GivesErrorForAPathLongerThanTheShellReturns) {
  // Holds 258 characters; the separator in front makes the path 259 long, the most that fits a
  // Windows MAX_PATH buffer of 260 with its closing NUL.
  std::string name259(259 - 1, 'd');  // with the leading "\"
  WriteUserDirs("XDG_DOCUMENTS_DIR=\"/" + name259 + "\"\n");
  EXPECT_EQ(GetDocumentsDir(), "\\" + name259);
  // One character more makes 260, which must give the error text and not a shortened path.
  WriteUserDirs("XDG_DOCUMENTS_DIR=\"/" + name259 + "d\"\n");
  EXPECT_EQ(GetDocumentsDir(), "Error!");
}

}  // namespace
