// The CP932 conversions, the locale sort, the program's path and the
// documents folder on Windows. win_platform_test runs under a Japanese and
// under a Western system code page; these results must not change with it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/DocumentsDir.h"
#include "platform/Encoding.h"
#include "platform/FileName.h"
#include "platform/InOutError.h"
#include "platform/LocaleCompare.h"
#include "platform/NativePath.h"
#include "platform/ProgramPath.h"

namespace {

// UTF-16 to UTF-8 as the system converts it.
std::string Utf8(const std::wstring& wide) {
  // WideCharToMultiByte fails on a length of 0, so empty text is answered before it is called.
  if (wide.empty()) return {};
  int size = static_cast<int>(wide.size());
  // Called without an output buffer, the function returns the number of bytes it needs. The length
  // is passed explicitly, so no terminating zero is counted and the string gets its exact size.
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

// Each row goes through the two lossy conversions and the strict one. In "\x81\x20z" the lead byte
// 81 cannot pair with 20, so 81 alone becomes U+FFFD and the space survives, while Cp932ToUtf8
// must return false.
TEST(WinEncoding, DecodesCp932AndMarksEachBadByte) {
  struct Case {
    std::string cp932;
    std::wstring lossy;
    bool whole;  // every byte forms a character
  };
  // The pair 95 5C ends in the byte of a backslash and must still decode as one character. 81 60
  // must give U+FF5E, the Windows mapping, where other Shift JIS tables give U+301C.
  const Case cases[] = {
      {"", L"", true},
      {"abc\\", L"abc\\", true},
      {"\x95\x5c\x8e\xa6", L"\u8868\u793a", true},
      {"\xb1\xdf", L"\uFF71\uFF9F", true},
      {"\x81\x60\x87\x40", L"\uFF5E\u2460", true},
      {"a\x81", L"a\uFFFD", false},
      {"\x81\x20z", L"\uFFFD z", false},
      {"\xff\x82\xa0", L"\uFFFD\u3042", false},
      {"\x82\xa0\xfd", L"\u3042\uFFFD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.cp932));
    EXPECT_EQ(Cp932ToWideLossy(c.cp932), c.lossy);
    EXPECT_EQ(Cp932ToUtf8Lossy(c.cp932), Utf8(c.lossy));
    std::string utf8;
    EXPECT_EQ(Cp932ToUtf8(c.cp932, utf8), c.whole);
    // The strict output is compared after a success; what a failed call leaves in utf8 is not laid
    // down here.
    if (c.whole) {
      EXPECT_EQ(utf8, Utf8(c.lossy));
    }
  }
}

TEST(WinEncoding, EncodesOnlyWhatCp932HoldsWithoutLookAlikes) {
  struct Case {
    std::string utf8;
    bool encodes;
    std::string cp932;
  };
  // Rows marked false leave cp932 empty as a filler that is not compared. In the last row E8 opens
  // a three-byte sequence of which two bytes are present.
  const Case cases[] = {
      {"abc", true, "abc"},
      {"\xe8\xa1\xa8\xe7\xa4\xba", true, "\x95\x5c\x8e\xa6"},
      {"\xef\xbd\xb1", true, "\xb1"},
      {"caf\xc3\xa9", false, ""},  // é: the system would put "e" in its place
      {"\xc2\xa5", false, ""},     // ¥: the system would put "\" in its place
      {"\xf0\x9f\x98\x80", false, ""},
      {"\xe8\xa1", false, ""},  // cut short
  };
  for (const Case& c : cases) {
    std::string cp932;
    EXPECT_EQ(Utf8ToCp932(c.utf8, cp932), c.encodes) << testing::PrintToString(c.utf8);
    if (c.encodes) {
      EXPECT_EQ(cp932, c.cp932);
    }
  }
}

TEST(WinEncoding, NativePathsRoundTripThroughCp932) {
  // The trail byte 5C of the first character must not be taken for a folder separator on the way
  // in or back.
  std::string bytes = "C:\\\x95\x5c\x8e\xa6\\Dunvel.csv";
  EXPECT_EQ(ToNativePath(bytes).native(), L"C:\\\u8868\u793a\\Dunvel.csv");
  EXPECT_EQ(FromNativePath(ToNativePath(bytes)), bytes);
  EXPECT_EQ(FromNativePath(std::filesystem::path(L"C:/a/b")), "C:\\a\\b");
  // MAX_PATH less its zero, counted in the system's units; never cut.
  EXPECT_EQ(ToNativePath(std::string(259, 'a')).native().size(), 259u);
  std::string doubleBytes;
  // The limit applies after conversion: 400 bytes would exceed 259, but the 200 units they become
  // fit.
  for (int i = 0; i < 200; ++i) doubleBytes += "\x95\x5c";  // 表: 400 bytes, 200 units
  EXPECT_EQ(ToNativePath(doubleBytes).native(), std::wstring(200, L'\u8868'));
  // 260 units leave no room for the terminating zero within MAX_PATH, so the call must throw.
  // Returning normally reaches ADD_FAILURE.
  try {
    ToNativePath(std::string(260, 'a'));
    ADD_FAILURE() << "a path past MAX_PATH was not refused";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Invalid filename");
  }
}

TEST(WinLocaleCompare, SortsWithoutCaseAndTimeStampsInTimeOrder) {
  EXPECT_EQ(CompareTextIgnoreCase("abc", "ABC"), 0);
  EXPECT_LT(CompareTextIgnoreCase("", "a"), 0);
  // An empty view without bytes behind it, as a cell never written gives.
  EXPECT_LT(CompareTextIgnoreCase(std::string_view(), "a"), 0);
  EXPECT_GT(CompareTextIgnoreCase("a", std::string_view()), 0);
  EXPECT_EQ(CompareTextIgnoreCase(std::string_view(), ""), 0);
  EXPECT_GT(CompareTextIgnoreCase("b", "A"), 0);
  // A text that begins another sorts before it, which puts a bare date ahead of midnight on the
  // same day.
  EXPECT_LT(CompareTextIgnoreCase("2008/05/12", "2008/05/12 00:00:00"), 0);
  std::vector<std::string> stamps = {
      "2009/01/01 00:00:00", "2008/05/12 15:40:19", "",
      "2008/05/12 15:40:18", "2008/12/31 23:59:59", "2008/05/12 05:40:18"};
  // Testing for < 0 makes equal texts compare false, as std::sort requires of its ordering. The
  // fields are zero-padded, so text order is time order: 05:40:18 comes before 15:40:18.
  std::sort(stamps.begin(), stamps.end(), [](const std::string& a, const std::string& b) {
    return CompareTextIgnoreCase(a, b) < 0;
  });
  EXPECT_EQ(stamps, (std::vector<std::string>{"", "2008/05/12 05:40:18", "2008/05/12 15:40:18",
                                              "2008/05/12 15:40:19", "2008/12/31 23:59:59",
                                              "2009/01/01 00:00:00"}));
}

TEST(WinProgramPath, IsTheExecutablesFullPath) {
  std::string path = GetProgramPath();
  // The test must stop on a shorter path, because path.size() - 4 would wrap around and substr
  // would throw.
  ASSERT_GT(path.size(), 3u);
  EXPECT_EQ(path.substr(1, 2), ":\\") << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".exe") << path;
  // The old length still finds the new extension, as ".exe" and ".ini" are equally long.
  EXPECT_EQ(ChangeFileExt(path, ".ini").substr(path.size() - 4), ".ini");
  EXPECT_TRUE(std::filesystem::is_regular_file(ToNativePath(path)));
}

TEST(WinDocumentsDir, IsAnExistingFolderWithoutTrailingBackslash) {
  std::string documents = GetDocumentsDir();
  // The text "Error!" counts as failure here, so the checks on a drive path are not run on it.
  ASSERT_NE(documents, "Error!");
  EXPECT_EQ(documents.substr(1, 2), ":\\") << documents;
  EXPECT_NE(documents.back(), '\\') << documents;
  EXPECT_TRUE(std::filesystem::is_directory(ToNativePath(documents))) << documents;
}

}  // namespace
