/*
 * Checks splitting text into lines and reading, writing and replacing whole files. The line cases
 * run on bytes in memory, while the file cases work in a fresh TempFolder, which goes away with
 * its content when the test ends. Paths are passed to the functions as byte text with "\"
 * separators, and native paths serve to set up or inspect the same files independently. Failures
 * are expected as EInOutError, compared by code and message.
 */
#include "platform/TextFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/InOutError.h"
#include "tests/support/TempFolder.h"

namespace {

// Copies each view into a string of its own, so the result doesn't depend on the memory behind
// `bytes`.
std::vector<std::string> Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  TextLines reader(bytes);
  for (std::string_view line; reader.Next(line);) lines.emplace_back(line);
  return lines;
}

using V = std::vector<std::string>;

TEST(TextLines, SplitsAtCarriageReturnsAsTheRunTimeDoes) {
  struct Case {
    std::string bytes;
    V lines;
  };
  // A CR ends a line and takes one LF after it along; an LF elsewhere stays in the text. So
  // "a\r\r\nb" gives "a", an empty line and "b", while "a\r\n\nb" gives "a" and "\nb". A final
  // line end adds no empty line, and 0x1A ends the text. The literals break after \x1A because the
  // letters that follow would count as hex digits.
  const Case cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"abc\r\ndef", {"abc", "def"}},
      {"a\rb\r\nc\r", {"a", "b", "c"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb\nc\n", {"a\nb\nc\n"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\r\nb", {"a\n", "b"}},
      {"a\r\n\nb", {"a", "\nb"}},
      {"ab\x1A"
       "cd\r\nef",
       {"ab"}},
      {"\x1A"
       "abc",
       {}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(TextLines, HasNoLineLengthLimit) {
  std::string longLine(3 << 20, 'x');
  EXPECT_EQ(Lines(longLine + "\r\nend"), (V{longLine, "end"}));
}

TEST(TextFile, WritesAndReadsBackEveryByte) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\data.csv";
  std::string bytes;
  // The counter is an int because an 8-bit one could never reach 256 and end the loop.
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  AppendLine(bytes, "line");
  WriteFileBytes(path, bytes);
  EXPECT_EQ(ReadFileBytes(path), bytes);
  // Shorter than the first content, so bytes left over from it would show.
  WriteFileBytes(path, "short");
  EXPECT_EQ(ReadFileBytes(path), "short") << "an existing file is emptied first";
  EXPECT_TRUE(PlainFileExists(path));
  EXPECT_FALSE(PlainFileExists(folder.Bytes()));
  EXPECT_FALSE(PlainFileExists(folder.Bytes() + "\\missing.csv"));
}

TEST(TextFile, FailuresRaiseTheRunTimesErrors) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "sub");
  struct Case {
    const char* what;
    std::function<void()> call;
    int code;
    const char* message;
  };
  const std::string base = folder.Bytes();
  const Case cases[] = {
      {"read a missing file", [&] { ReadFileBytes(base + "\\none.txt"); }, 2, "File not found"},
      {"read in a missing folder", [&] { ReadFileBytes(base + "\\no\\none.txt"); }, 3,
       "Invalid filename"},
      {"read a folder", [&] { ReadFileBytes(base + "\\sub"); }, 5, "File access denied"},
      {"create in a missing folder", [&] { WriteFileBytes(base + "\\no\\x.csv", "x"); }, 3,
       "Invalid filename"},
      {"create over a folder", [&] { WriteFileBytes(base + "\\sub", "x"); }, 5,
       "File access denied"},
      {"replace in a missing folder", [&] { ReplaceFileBytes(base + "\\no\\x.csv", "x"); }, 3,
       "Invalid filename"},
      {"replace in the relative folder Error!",
       [&] { ReplaceFileBytes("Error!\\Dunvel.csv", "x"); }, 3, "Invalid filename"},
      {"replace a folder", [&] { ReplaceFileBytes(base + "\\sub", "x"); }, 5, "File access denied"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only when the call returned without throwing; the loop then goes on to the
      // remaining cases.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code) << c.what;
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
}

TEST(TextFile, ReplaceLeavesAReadOnlyFileAsItWas) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\ledger.csv";
  WriteFileBytes(path, "old");
  ::chmod((folder.Path() / "ledger.csv").c_str(), 0444);
  // Renaming a file over this one needs write permission on the folder only, so the 0444 mode has
  // to be respected separately.
  try {
    ReplaceFileBytes(path, "new");
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "File access denied");
  }
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left behind";
}

TEST(TextFile, ReplacePutsTheNewBytesInPlaceAndKeepsThePermissions) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\ledger.csv";
  // The file doesn't exist yet, so this call creates it; the second one meets an existing file
  // with mode 0640.
  ReplaceFileBytes(path, "first");
  EXPECT_EQ(ReadFileBytes(path), "first");
  ::chmod((folder.Path() / "ledger.csv").c_str(), 0640);
  ReplaceFileBytes(path, "second");
  EXPECT_EQ(ReadFileBytes(path), "second");
  struct stat info {};
  ASSERT_EQ(::stat((folder.Path() / "ledger.csv").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
