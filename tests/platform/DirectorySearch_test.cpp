#include "platform/DirectorySearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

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

// The order holds however far into the names the first difference lies:
// within the bytes that every name shares and past them, among bytes of
// 0x80 and up, and where one name is the start of another.
TEST(DirectorySearch, ListsAndReadsNamesInByteOrderWhereverTheyDiffer) {
  const std::vector<std::vector<std::string>> cases = {
      {"Mail 2008-05-12 15.40.18 #2.txt", "Mail 2008-05-12 15.40.18 #10.txt",
       "Mail 2008-05-12 15.40.19 #1.txt", "Mail 2008-05-11 23.59.59 #3.txt"},
      {"abcdefgh.txt", "abcdefghi.txt", "abcdefghij.txt", "abcdefghijklmnopq.txt",
       "abcdefghijklmnopp.txt", "abcdefghijklmnop.txt"},
      {"same-prefix-1234567.txt", "same-prefix-1234568.txt", "same-prefix-12345678.txt",
       "same-prefix-123456789.txt", "same-prefix-1234567\xE8\xA1\xA8.txt"},
      {"\xE8\xA1\xA8\xE7\xA4\xBA-a.txt", "\xE8\xA1\xA8\xE7\xA4\xBA-B.txt", "z.txt", "~.txt"},
  };
  for (const std::vector<std::string>& names : cases) {
    SCOPED_TRACE(names.front());
    TempFolder folder;
    for (const std::string& name : names) std::ofstream(folder.Path() / name) << name;
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());

    std::vector<std::string> listed;
    for (const FoundFile& f : FindPlainFiles(folder.Bytes(), ".txt"))
      listed.push_back(f.NativePath.filename().native());
    EXPECT_EQ(listed, expected);
    std::vector<std::string> read;
    ReadPlainFiles(folder.Bytes(), ".txt",
                   [&](std::string_view bytes) { read.emplace_back(bytes); });
    EXPECT_EQ(read, expected);
  }
}

}  // namespace
