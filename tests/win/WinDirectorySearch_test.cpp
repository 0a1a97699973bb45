// The mail folder search on Windows.
#include <gtest/gtest.h>

#include "platform/DirectorySearch.h"
#include "platform/TextFile.h"
#include "tests/win/WinFolder.h"

namespace {

std::vector<std::string> Names(const std::vector<FoundFile>& files) {
  std::vector<std::string> names;
  for (const FoundFile& f : files) names.push_back(f.Name);
  return names;
}

TEST(WinDirectorySearch, FindsPlainVisibleFilesEndingInTheExtensionInCharacterOrder) {
  TempFolder folder;
  const std::filesystem::path& native = folder.Path();
  // No name begins with ".": Wine gives such files the hidden attribute.
  for (const wchar_t* name : {L"b.txt", L"a.TXT", L"c.txt.bak", L"d.text", L"e.Txt", L"\u8868.txt",
                              L"\uFF71.txt", L"hidden.txt", L"system.txt", L"longername.txtx"})
    WriteNativeFile(native / name, "x");
  SetFileAttributesW((native / L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW((native / L"system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);
  std::filesystem::create_directory(native / L"folder.txt");

  std::vector<FoundFile> found = FindPlainFiles(folder.Bytes() + "\\", ".txt");
  // 表 is U+8868 and the half-width ｱ U+FF71: they sort by character, not by
  // their CP932 bytes (95 5C and B1).
  EXPECT_EQ(Names(found),
            (std::vector<std::string>{"a.TXT", "b.txt", "e.Txt", "\x95\x5c.txt", "\xb1.txt"}));
  for (const FoundFile& f : found) EXPECT_EQ(ReadNativeFileBytes(f.NativePath), "x") << f.Name;

  EXPECT_EQ(FindPlainFiles(folder.Bytes(), "").size(), 8u)
      << "an empty extension takes every plain visible file, also without a trailing \\";
  EXPECT_TRUE(FindPlainFiles(folder.Bytes() + "\\missing\\", ".txt").empty());
}

TEST(WinDirectorySearch, ReadsTheFilesInCharacterOrderAlsoPastU10000) {
  TempFolder folder;
  // U+1F600 is written with surrogates (D83D DE00), which sort before U+FF71
  // as code units but after it as characters.
  const std::wstring names[] = {L"\U0001F600.txt", L"\uFF71.txt", L"b.txt", L"a.txt"};
  for (const std::wstring& name : names)
    WriteNativeFile(folder.Path() / name, std::string(name.begin(), name.begin() + 1));
  std::vector<std::wstring> listed;
  for (const FoundFile& f : FindPlainFiles(folder.Bytes(), ".txt"))
    listed.push_back(f.NativePath.filename().native());
  EXPECT_EQ(listed,
            (std::vector<std::wstring>{L"a.txt", L"b.txt", L"\uFF71.txt", L"\U0001F600.txt"}));
  std::vector<std::string> read;
  ReadPlainFiles(folder.Bytes() + "\\", ".TXT",
                 [&](std::string_view bytes) { read.emplace_back(bytes); });
  EXPECT_EQ(read, (std::vector<std::string>{"a", "b", "\x71", "\x3d"}))
      << "each file whole, in the same order (first code units as bytes)";
}

// Names that share a long start and differ in a character past U+FFFF, or
// past the first few characters after that start.
TEST(WinDirectorySearch, ReadsNamesInCharacterOrderWhereverTheyDiffer) {
  TempFolder folder;
  const std::wstring names[] = {L"mail-2008-\U0001F600.txt", L"mail-2008-\uFF71.txt",
                                L"mail-2008-abcdefgh2.txt",  L"mail-2008-abcdefgh10.txt",
                                L"mail-2008-abcdefgh.txt",   L"mail-2008-abcdefg.txt"};
  for (const std::wstring& name : names) WriteNativeFile(folder.Path() / name, "x");
  std::vector<std::wstring> listed;
  for (const FoundFile& f : FindPlainFiles(folder.Bytes(), ".txt"))
    listed.push_back(f.NativePath.filename().native());
  EXPECT_EQ(listed,
            (std::vector<std::wstring>{L"mail-2008-abcdefg.txt", L"mail-2008-abcdefgh.txt",
                                       L"mail-2008-abcdefgh10.txt", L"mail-2008-abcdefgh2.txt",
                                       L"mail-2008-\uFF71.txt", L"mail-2008-\U0001F600.txt"}));
}

TEST(WinDirectorySearch, ANameWithoutACp932FormIsStillReadByItsNativePath) {
  TempFolder folder;
  WriteNativeFile(folder.Path() / L"caf\u00e9 \U0001F600.txt", "mail");
  std::vector<FoundFile> found = FindPlainFiles(folder.Bytes() + "\\", ".txt");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].NativePath.filename().native(), L"caf\u00e9 \U0001F600.txt");
  EXPECT_EQ(ReadNativeFileBytes(found[0].NativePath), "mail");
}

}  // namespace
