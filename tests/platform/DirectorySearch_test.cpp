#include "platform/DirectorySearch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/TempFolder.h"

namespace {

std::vector<std::string> Names(const std::vector<FoundFile>& files) {
  std::vector<std::string> names;
  for (const FoundFile& f : files) names.push_back(f.Name);
  return names;
}

TEST(DirectorySearch, FindsPlainFilesEndingInTheExtensionInByteOrder) {
  TempFolder folder;
  for (const char* name : {"b.txt", "a.TXT", "c.txt.bak", ".hidden.txt", "d.text", "e.Txt",
                           "\xE8\xA1\xA8.txt", "\xF0\x9F\x98\x80.txt"})
    std::ofstream(folder.Path() / name) << "x";
  std::filesystem::create_directory(folder.Path() / "folder.txt");

  std::vector<FoundFile> found = FindPlainFiles(folder.Bytes() + "\\", ".txt");
  EXPECT_EQ(Names(found), (std::vector<std::string>{"a.TXT", "b.txt", "e.Txt", "\x95\x5c.txt",
                                                    "\xF0\x9F\x98\x80.txt"}));
  for (const FoundFile& f : found) EXPECT_TRUE(std::filesystem::is_regular_file(f.NativePath));

  EXPECT_EQ(FindPlainFiles(folder.Bytes(), "").size(), 7u)
      << "an empty extension takes every plain file";
  EXPECT_TRUE(FindPlainFiles(folder.Bytes() + "\\missing\\", ".txt").empty());
}

}  // namespace
