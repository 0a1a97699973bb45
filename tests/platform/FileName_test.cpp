#include "platform/FileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  std::string path;
  std::string iniPath;  // ChangeFileExt(path, ".ini")
  std::string folder;   // ExtractFilePath(path)
};

// "表" is 95 5C in CP932: its trail byte is the byte of "\".
const Case kCases[] = {
    {"C:\\Tools\\Ledger.exe", "C:\\Tools\\Ledger.ini", "C:\\Tools\\"},
    {"\\home\\user\\bin\\dunvel", "\\home\\user\\bin\\dunvel.ini", "\\home\\user\\bin\\"},
    {"C:\\my.dir\\prog", "C:\\my.dir\\prog.ini", "C:\\my.dir\\"},
    {"C:\\a\\prog.tar.gz", "C:\\a\\prog.tar.ini", "C:\\a\\"},
    {"C:\\a\\.hidden", "C:\\a\\.ini", "C:\\a\\"},
    {"C:\\a\\prog.", "C:\\a\\prog.ini", "C:\\a\\"},
    {"C:prog.exe", "C:prog.ini", "C:"},
    {"a.b:c", "a.b:c.ini", "a.b:"},
    {"prog", "prog.ini", ""},
    {"", ".ini", ""},
    {"C:\\Tools\\", "C:\\Tools\\.ini", "C:\\Tools\\"},
    // A folder named 表: its 5C is not the separator.
    {"C:\\\x95\x5c\\Ledger.exe", "C:\\\x95\x5c\\Ledger.ini", "C:\\\x95\x5c\\"},
    // A program named 表 without an extension.
    {"C:\\Tools\\\x95\x5c", "C:\\Tools\\\x95\x5c.ini", "C:\\Tools\\"},
    // An extension 表: the dot is after the last real separator.
    {"C:\\Tools\\Ledger.\x95\x5c", "C:\\Tools\\Ledger.ini", "C:\\Tools\\"},
    // The lead bytes at both ends of their ranges.
    {"\x81\\prog.exe", "\x81\\prog.ini", ""},
    {"\x9f\\a\\\xe0\\b\\\xfc\\c.x", "\x9f\\a\\\xe0\\b\\\xfc\\c.ini", "\x9f\\a\\\xe0\\b\\"},
    // Bytes just outside the lead-byte ranges and half-width kana stand alone.
    {"\x80\\\xa0\\\xb1\\\xfd\\p.x", "\x80\\\xa0\\\xb1\\\xfd\\p.ini", "\x80\\\xa0\\\xb1\\\xfd\\"},
    // A lead byte cut off at the end has no trail.
    {"C:\\a\\b\x95", "C:\\a\\b\x95.ini", "C:\\a\\"},
};

TEST(FileName, ChangeFileExtReplacesTheExtensionAfterTheLastSeparator) {
  for (const Case& c : kCases)
    EXPECT_EQ(ChangeFileExt(c.path, ".ini"), c.iniPath) << testing::PrintToString(c.path);
}

TEST(FileName, ExtractFilePathKeepsTheTrailingSeparator) {
  for (const Case& c : kCases)
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << testing::PrintToString(c.path);
}

TEST(FileName, LastDelimiterSkipsTrailBytes) {
  EXPECT_EQ(LastDelimiter("\\", "a\\b"), 1u);
  EXPECT_EQ(LastDelimiter("\\", "\x95\x5c"), std::string_view::npos);
  EXPECT_EQ(LastDelimiter("]", "[\x81]"), std::string_view::npos);
  EXPECT_EQ(LastDelimiter("]", "[\x81]]"), 3u);
  EXPECT_EQ(LastDelimiter(".:", "a.b:c"), 3u);
}

}  // namespace
