#include "platform/DirectorySearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/FilesRead.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(DirectorySearch, FindsPlainFilesEndingInTheExtensionInByteOrder) {
  TempFolder folder;
  for (const char* name : {"b.txt", "a.TXT", "c.txt.bak", ".hidden.txt", "d.text", "e.Txt",
                           "\xE8\xA1\xA8.txt", "\xF0\x9F\x98\x80.txt"})
    std::ofstream(folder.Path() / name) << name;
  std::filesystem::create_directory(folder.Path() / "folder.txt");

  EXPECT_EQ(FolderContents(folder.Bytes() + "\\", {".txt"}),
            (std::vector<std::string>{"a.TXT", "b.txt", "e.Txt", "\xE8\xA1\xA8.txt",
                                      "\xF0\x9F\x98\x80.txt"}))
      << "a name without a CP932 form (U+1F600) is read by its native path";
  EXPECT_EQ(FolderContents(folder.Bytes(), {""}).size(), 7u)
      << "an empty extension takes every plain file";
  EXPECT_TRUE(FolderContents(folder.Bytes() + "\\missing\\", {".txt"}).empty());
}

// A list of extensions: one listing in one order, each file read once
// however many of the extensions its name ends in.
TEST(DirectorySearch, ReadsEachFileThatEndsInAnyOfTheExtensionsOnce) {
  TempFolder folder;
  const std::string mailExtension = ".\x83\x81\x81\x5b\x83\x8b";  // ".メール" in CP932
  for (const char* name : {"a.eml", "b.txt", "c.EML", "d.mbox", "e.txt.eml", "f.doc", "g.txt",
                           "h.\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB"})
    std::ofstream(folder.Path() / name) << name;
  using Names = std::vector<std::string>;
  struct Case {
    Names extensions;
    Names read;
  };
  const Case cases[] = {
      {{".txt", ".eml"}, {"a.eml", "b.txt", "c.EML", "e.txt.eml", "g.txt"}},
      {{".eml", ".txt"}, {"a.eml", "b.txt", "c.EML", "e.txt.eml", "g.txt"}},
      {{".txt", "txt", ".TXT"}, {"b.txt", "g.txt"}},
      {{".mbox", mailExtension}, {"d.mbox", "h.\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB"}},
      {{".doc", ""},
       {"a.eml", "b.txt", "c.EML", "d.mbox", "e.txt.eml", "f.doc", "g.txt",
        "h.\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB"}},
      {{}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FolderContents(folder.Bytes(), c.extensions), c.read)
        << testing::PrintToString(c.extensions);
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

    EXPECT_EQ(FolderContents(folder.Bytes(), {".txt"}), expected);
  }
}

}  // namespace
