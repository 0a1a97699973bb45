// The mail folder search on Windows.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/TextFile.h"
#include "tests/support/FilesRead.h"
#include "tests/win/WinFolder.h"

namespace {

TEST(WinDirectorySearch, FindsPlainVisibleFilesEndingInTheExtensionInCharacterOrder) {
  TempFolder folder;
  const std::filesystem::path& native = folder.Path();
  // No name begins with ".": Wine gives such files the hidden attribute.
  // Each file holds its name as a byte text.
  const std::pair<const wchar_t*, const char*> files[] = {
      {L"b.txt", "b.txt"},           {L"a.TXT", "a.TXT"},
      {L"c.txt.bak", "c.txt.bak"},   {L"d.text", "d.text"},
      {L"e.Txt", "e.Txt"},           {L"\u8868.txt", "\x95\x5c.txt"},
      {L"\uFF71.txt", "\xb1.txt"},   {L"hidden.txt", "hidden.txt"},
      {L"system.txt", "system.txt"}, {L"longername.txtx", "longername.txtx"}};
  for (const auto& [name, bytes] : files) WriteNativeFile(native / name, bytes);
  SetFileAttributesW((native / L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW((native / L"system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);
  std::filesystem::create_directory(native / L"folder.txt");

  // 表 is U+8868 and the half-width ｱ U+FF71: they sort by character, not by
  // their CP932 bytes (95 5C and B1).
  EXPECT_EQ(FolderContents(folder.Bytes() + "\\", {".txt"}),
            (std::vector<std::string>{"a.TXT", "b.txt", "e.Txt", "\x95\x5c.txt", "\xb1.txt"}));
  EXPECT_EQ(FolderContents(folder.Bytes(), {""}).size(), 8u)
      << "an empty extension takes every plain visible file, also without a trailing \\";
  EXPECT_TRUE(FolderContents(folder.Bytes() + "\\missing\\", {".txt"}).empty());
}

TEST(WinDirectorySearch, ReadsEachFileThatEndsInAnyOfTheExtensionsOnce) {
  TempFolder folder;
  for (const wchar_t* name : {L"a.eml", L"b.TXT", L"c.doc", L"d.txt.eml"})
    WriteNativeFile(folder.Path() / name, std::string(1, static_cast<char>(name[0])));
  EXPECT_EQ(FolderContents(folder.Bytes(), {".txt", ".eml", "eml"}),
            (std::vector<std::string>{"a", "b", "d"}));
}

TEST(WinDirectorySearch, ReadsTheFilesInCharacterOrderAlsoPastU10000) {
  TempFolder folder;
  // U+1F600 is written with surrogates (D83D DE00), which sort before U+FF71
  // as code units but after it as characters.
  const std::wstring names[] = {L"\U0001F600.txt", L"\uFF71.txt", L"b.txt", L"a.txt"};
  for (const std::wstring& name : names)
    WriteNativeFile(folder.Path() / name, std::string(name.begin(), name.begin() + 1));
  EXPECT_EQ(FolderContents(folder.Bytes() + "\\", {".TXT"}),
            (std::vector<std::string>{"a", "b", "\x71", "\x3d"}))
      << "a, b, U+FF71, U+1F600: each file whole (its first code unit as a byte)";
}

// Names that share a long start and differ in a character past U+FFFF, or
// past the first few characters after that start.
TEST(WinDirectorySearch, ReadsNamesInCharacterOrderWhereverTheyDiffer) {
  TempFolder folder;
  const std::wstring names[] = {L"mail-2008-\U0001F600.txt", L"mail-2008-\uFF71.txt",
                                L"mail-2008-abcdefgh2.txt",  L"mail-2008-abcdefgh10.txt",
                                L"mail-2008-abcdefgh.txt",   L"mail-2008-abcdefg.txt"};
  for (size_t i = 0; i < std::size(names); ++i)
    WriteNativeFile(folder.Path() / names[i], std::to_string(i));
  EXPECT_EQ(FolderContents(folder.Bytes(), {".txt"}),
            (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}))
      << "abcdefg, abcdefgh, abcdefgh10, abcdefgh2, U+FF71, U+1F600";
}

TEST(WinDirectorySearch, ANameWithoutACp932FormIsStillReadByItsNativePath) {
  TempFolder folder;
  WriteNativeFile(folder.Path() / L"caf\u00e9 \U0001F600.txt", "mail");
  EXPECT_EQ(FolderContents(folder.Bytes() + "\\", {".txt"}), std::vector<std::string>{"mail"});
}

}  // namespace
