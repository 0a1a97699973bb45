#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Charsets.h"
#include "platform/Encoding.h"
#include "tests/support/TempFolder.h"

namespace {

struct StringCase {
  std::string file;
  std::string section;
  std::string key;
  std::string defaultValue;
  std::string expected;
};

void ExpectStrings(const StringCase* begin, const StringCase* end) {
  for (const StringCase* c = begin; c != end; ++c) {
    ProfileFile profile(c->file);
    EXPECT_EQ(profile.ReadString(c->section, c->key, c->defaultValue), c->expected)
        << testing::PrintToString(c->file) << " [" << c->section << "] " << c->key;
  }
}

template <std::size_t N>
void ExpectStrings(const StringCase (&cases)[N]) {
  ExpectStrings(cases, cases + N);
}

TEST(ProfileFile, MatchesSectionAndKeyNamesWithoutCase) {
  const StringCase cases[] = {
      {"[Position]\r\nNumberOfRow=20\r\n", "Position", "NumberOfRow", "d", "20"},
      {"[POSITION]\r\nnumberofrow=20\r\n", "Position", "NumberOfRow", "d", "20"},
      {"[position]\r\nNUMBEROFROW=20\r\n", "PoSiTiOn", "nUmBeRoFrOw", "d", "20"},
      {"[Position]\r\nNumberOfRow=20\r\n", "Positio", "NumberOfRow", "d", "d"},
      {"[Position]\r\nNumberOfRow=20\r\n", "Position", "NumberOfRows", "d", "d"},
      // ア (83 41) and ャ (83 61) differ only in a trail byte that looks like
      // "A" and "a": they are different names.
      {"[\x83\x41]\r\nk=1\r\n", "\x83\x41", "k", "d", "1"},
      {"[\x83\x41]\r\nk=1\r\n", "\x83\x61", "k", "d", "d"},
      {"[S]\r\n\x83\x41=1\r\n", "S", "\x83\x61", "d", "d"},
      // Only ASCII letters fold.
      {"[S]\r\n\xe4=1\r\n", "S", "\xc4", "d", "d"},
  };
  ExpectStrings(cases);
}

TEST(ProfileFile, RemovesBlanksAroundLinesKeysAndValues) {
  const StringCase cases[] = {
      {"[S]\r\n  key  =  two  inner  blanks \t \r\n", "S", "key", "d", "two  inner  blanks"},
      {"  \t[S]  \r\n\tkey=v\r\n", "S", "key", "d", "v"},
      {"[ S ]\r\nkey=v\r\n", "S", "key", "d", "v"},
      {"[S] trailing text\r\nkey=v\r\n", "S", "key", "d", "v"},
      {"[S]\r\n\v\fkey\f=\vv\v\r\n", "S", "key", "d", "v"},
      {"[S]\r\nkey=\r\n", "S", "key", "d", ""},
      {"[S]\r\nkey=   \r\n", "S", "key", "d", ""},
      {"[S]\r\nkey=a=b\r\n", "S", "key", "d", "a=b"},
      {"[S]\r\n=v\r\n", "S", "", "d", "v"},
      // A TAB inside a value and CP932 bytes pass unchanged.
      {"[S]\r\n0=ABC SHOP\tCorner shop\r\n", "S", "0", "d", "ABC SHOP\tCorner shop"},
      {"[S]\r\nk=\x95\x5c\x8e\xa6\x83\x41\r\n", "S", "k", "d", "\x95\x5c\x8e\xa6\x83\x41"},
      // A value's own bytes stay, an inline ";" too.
      {"[S]\r\nk=1 ;note\r\n", "S", "k", "d", "1 ;note"},
  };
  ExpectStrings(cases);
}

TEST(ProfileFile, RemovesQuotesThatEncloseTheWholeValue) {
  const StringCase cases[] = {
      {"[S]\r\nk=\"quoted\"\r\n", "S", "k", "d", "quoted"},
      {"[S]\r\nk='single'\r\n", "S", "k", "d", "single"},
      {"[S]\r\nk=  \" padded \"  \r\n", "S", "k", "d", " padded "},
      {"[S]\r\nk=\"\"\r\n", "S", "k", "d", ""},
      {"[S]\r\nk=\"a\"b\"\r\n", "S", "k", "d", "a\"b"},
      {"[S]\r\nk=\"mixed'\r\n", "S", "k", "d", "\"mixed'"},
      {"[S]\r\nk=\"open\r\n", "S", "k", "d", "\"open"},
      {"[S]\r\nk=close\"\r\n", "S", "k", "d", "close\""},
      {"[S]\r\nk=\"\r\n", "S", "k", "d", "\""},
      {"[S]\r\nk=a\"b\"\r\n", "S", "k", "d", "a\"b\""},
      // Only one pair is removed.
      {"[S]\r\nk=\"\"x\"\"\r\n", "S", "k", "d", "\"x\""},
  };
  ExpectStrings(cases);
}

TEST(ProfileFile, SkipsCommentsAndLinesWithoutAnEqualsSign) {
  const StringCase cases[] = {
      {"[S]\r\n;k=1\r\nk=2\r\n", "S", "k", "d", "2"},
      {"[S]\r\n;k=1\r\n", "S", ";k", "d", "d"},
      {"[S]\r\n  ;k=1\r\nk=2\r\n", "S", "k", "d", "2"},
      {";[S]\r\nk=1\r\n", "S", "k", "d", "d"},
      {"[S]\r\nk\r\nk=2\r\n", "S", "k", "d", "2"},
      {"[S]\r\nk\r\n", "S", "k", "d", "d"},
      // Lines before the first section belong to none.
      {"k=1\r\n[S]\r\nk=2\r\n", "S", "k", "d", "2"},
      {"k=1\r\n", "", "k", "d", "d"},
      // A "[" line without a "]" is no header; a "]" that is a trail byte does
      // not close one ("[\x81]" is "[" and one double-byte character).
      {"[S]\r\n[k=1\r\n", "S", "[k", "d", "1"},
      {"[S]\r\n[\x81]\r\nk=1\r\n", "S", "k", "d", "1"},
      {"[S\x81]]\r\nk=1\r\n", "S\x81]", "k", "d", "1"},
  };
  ExpectStrings(cases);
}

TEST(ProfileFile, TakesTheFirstSectionAndTheFirstKeyOfAName) {
  const StringCase cases[] = {
      {"[S]\r\nk=1\r\nk=2\r\n", "S", "k", "d", "1"},
      {"[S]\r\nk=1\r\n[S]\r\nk=2\r\n", "S", "k", "d", "1"},
      {"[S]\r\nK=1\r\nk=2\r\n", "S", "k", "d", "1"},
      // A later section of the same name is not read.
      {"[S]\r\na=1\r\n[s]\r\nk=2\r\n", "S", "k", "d", "d"},
      // A section ends at the next header.
      {"[A]\r\n[B]\r\nk=1\r\n", "A", "k", "d", "d"},
      {"[A]\r\n[B]\r\nk=1\r\n", "B", "k", "d", "1"},
      {"[A]\r\nk=1\r\n[B]\r\nk=2\r\n[A]\r\nk=3\r\n", "B", "k", "d", "2"},
  };
  ExpectStrings(cases);
}

TEST(ProfileFile, EndsLinesAtCrLfLfOrCr) {
  const StringCase cases[] = {
      {"[S]\r\nk=1\r\n", "S", "k", "d", "1"},
      {"[S]\nk=1\n", "S", "k", "d", "1"},
      {"[S]\rk=1\r", "S", "k", "d", "1"},
      {"[S]\rk=1", "S", "k", "d", "1"},
      {"[S]\n\rk=1\r\n\n", "S", "k", "d", "1"},
      {"[A]\nx=1\r[S]\r\na=2\nk=3\rb=4", "S", "k", "d", "3"},
      {"[A]\nx=1\r[S]\r\na=2\nk=3\rb=4", "S", "b", "d", "4"},
      {"[A]\nx=1\r[S]\r\na=2\nk=3\rb=4", "A", "x", "d", "1"},
  };
  ExpectStrings(cases);
}

TEST(ProfileFile, GivesTheDefaultWithoutItsTrailingSpaces) {
  const StringCase cases[] = {
      {"", "S", "k", "dflt", "dflt"},
      {"[S]\r\n", "S", "k", "dflt", "dflt"},
      {"[T]\r\nk=1\r\n", "S", "k", "dflt", "dflt"},
      {"", "S", "k", "a b  ", "a b"},
      {"", "S", "k", " \ta\t", " \ta\t"},
      {"", "S", "k", "", ""},
  };
  ExpectStrings(cases);
}

TEST(ProfileFile, CutsValuesAtANulByteAndTo2047Bytes) {
  const std::string exact(2047, 'a');
  const std::string longer = std::string(2047, 'b') + "cut";
  const StringCase cases[] = {
      {"[S]\r\nk=" + exact + "\r\n", "S", "k", "d", exact},
      {"[S]\r\nk=" + longer + "\r\n", "S", "k", "d", std::string(2047, 'b')},
      {"[S]\r\nk=\"" + exact + "\"\r\n", "S", "k", "d", exact},
      {"", "S", "k", longer, std::string(2047, 'b')},
      {std::string("[S]\r\nk=ab\0cd\r\n", 13), "S", "k", "d", "ab"},
      {std::string("[S]\r\n\0\r\nk=1\r\n", 12), "S", "k", "d", "1"},
  };
  ExpectStrings(cases);
}

TEST(ProfileFile, ReadsIntegersAsTheRunTimeConvertsThem) {
  struct Case {
    std::string value;  // the line's text after "k="; "<none>" for no line
    int32_t expected;
  };
  const Case cases[] = {
      {"<none>", 15},
      {"", 15},
      {"20", 20},
      {"0", 0},
      {"-5", -5},
      {"+7", 7},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$10", 16},
      {"x10", 16},
      {"0xFFFFFFFF", -1},
      {"0x", 15},
      {"0x100000000", 15},
      {"-0x10", 15},
      {"\" 12\"", 12},
      {"\"12 \"", 15},
      {"12abc", 15},
      {"abc", 15},
      {"1,000", 15},
      {"1.5", 15},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483648", 15},
      {"-2147483649", 15},
      {"99999999999999999999", 15},
      {"\x82\x50\x82\x4f", 15},  // full-width "10"
  };
  for (const Case& c : cases) {
    ProfileFile profile(c.value == "<none>" ? "[Position]\r\n"
                                            : "[Position]\r\nk=" + c.value + "\r\n");
    EXPECT_EQ(profile.ReadInteger("Position", "k", 15), c.expected) << c.value;
  }
}

TEST(ProfileFile, KeepsItsValuesWhenMoved) {
  ProfileFile small("[S]\nk=v");  // short enough to live inside the string object
  ProfileFile moved = std::move(small);
  EXPECT_EQ(moved.ReadString("s", "K", "d"), "v");
}

// Many sections and keys, so that the index grows many times over.
TEST(ProfileFile, FindsEveryKeyOfManySections) {
  std::string file;
  for (int s = 0; s < 300; ++s) {
    file += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 50; ++k)
      file += "Key" + std::to_string(k) + "=" + std::to_string(s * 100 + k) + "\r\n";
  }
  ProfileFile profile(file);
  for (int s = 0; s < 300; ++s)
    for (int k = 0; k < 50; ++k)
      ASSERT_EQ(profile.ReadString("section" + std::to_string(s), "KEY" + std::to_string(k), "d"),
                std::to_string(s * 100 + k));
  EXPECT_EQ(profile.ReadString("Section300", "Key0", "d"), "d");
  EXPECT_EQ(profile.ReadString("Section0", "Key50", "d"), "d");
}

// Bad input: the values the rules give, found in one pass over the file.
TEST(ProfileFile, SurvivesGarbageHugeFilesAndRepeatedSections) {
  std::mt19937 random(12345);
  std::string garbage(4 << 20, '\0');
  for (char& byte : garbage) byte = static_cast<char>(random());
  EXPECT_EQ(ProfileFile(garbage + "\r\n[Position]\r\nk=20\r\n").ReadInteger("Position", "k", 15),
            20);
  EXPECT_EQ(ProfileFile(garbage).ReadString("Position", "k", "d"), "d");

  std::string oneLine = "[S]" + std::string(32 << 20, 'x') + "k=1";
  EXPECT_EQ(ProfileFile(oneLine).ReadString("S", "k", "d"), "d");

  std::string hugeValue = "[S]\nk=" + std::string(100 << 20, 'v') + "\nj=2\n";
  ProfileFile huge(std::move(hugeValue));
  EXPECT_EQ(huge.ReadString("S", "k", "d"), std::string(2047, 'v'));
  EXPECT_EQ(huge.ReadString("S", "j", "d"), "2");

  std::string repeated;
  for (int i = 0; i < 10000; ++i) repeated += "[S]\r\nk=" + std::to_string(i) + "\r\n";
  repeated += "[T]\r\nk=last\r\n";
  ProfileFile sections(repeated);
  EXPECT_EQ(sections.ReadString("S", "k", "d"), "0");
  EXPECT_EQ(sections.ReadString("T", "k", "d"), "last");

  std::string manyKeys = "[S]\n";
  for (int i = 0; i < 200000; ++i)
    manyKeys += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  ProfileFile keys(manyKeys);
  EXPECT_EQ(keys.ReadString("S", "k199999", "d"), "199999");
  EXPECT_EQ(keys.ReadString("S", "k200000", "d"), "d");
}

void WriteNative(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ReadProfileFile, ReadsTheFileAtABytePath) {
  TempFolder folder;
  // "表示" as the file name: 95 5C 8E A6.
  WriteNative(folder.Path() / u8"\xe8\xa1\xa8\xe7\xa4\xba.ini", "[S]\r\nk=\x95\x5c\r\n");
  ProfileFile profile = ReadProfileFile(folder.Bytes() + "\\\x95\x5c\x8e\xa6.ini");
  EXPECT_EQ(profile.ReadString("S", "k", "d"), "\x95\x5c");
}

std::string Cp932(std::string_view utf8) {
  std::string cp932;
  if (!Utf8ToCp932(utf8, cp932)) throw std::runtime_error("no CP932 form");
  return cp932;
}

// A byte path with "\" separators, which name the file on every system.
std::string BytePath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (!file) throw std::runtime_error("missing " + path);
  return bytes.str();
}

// The settings file saved in CP932 (as "ANSI"), UTF-8 with and without a
// byte order mark, and UTF-16 both ways round with one: the same values, in
// CP932, from each. The wave dash typed on another system (U+301C) is the
// one CP932 holds.
TEST(ReadProfileFile, ReadsTheSettingsFileInEveryEncodingEditorsSaveItIn) {
  struct Value {
    const char* section;
    const char* key;
    std::string expected;  // UTF-8
  };
  const Value values[] = {
      {"Position", "NumberOfRow", "12"},
      {"FileSearch", "TovanMailPath", "/home/hanako/銀行メール"},
      {"FileSearch", "MailFileExtension", ".eml"},
      {"LastBalance", "LastBalance", "120,000"},
      {"LastBalance", "LastBalanceDate", "2008/05/01"},
      {"SaveDir", "CsvSaveDir", "/home/hanako/家計簿"},
      {"StoreName", "0", "ABC SHOP\tABCショップ 駅前店"},
      {"StoreName", "1", "山田書店\t山田書店～本店"},
      {"StoreName", "2", "default"},
  };
  for (const char* file :
       {"cp932.ini", "utf8-bom.ini", "utf8.ini", "utf16le-bom.ini", "utf16be-bom.ini"}) {
    ProfileFile profile =
        ReadProfileFile(BytePath(std::string(DUNVEL_SAVED_FORMS) + "/settings/" + file));
    for (const Value& v : values)
      EXPECT_EQ(profile.ReadString(v.section, v.key, "default"), Cp932(v.expected))
          << file << " [" << v.section << "] " << v.key;
    EXPECT_EQ(profile.ReadInteger("Position", "NumberOfRow", 15), 12) << file;
  }
}

// What a byte order mark or well-formed UTF-8 makes of the bytes after it.
TEST(ProfileText, ConvertsUtf8AndUtf16ToCp932) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  };
  const std::string shop = Cp932("店");
  const Case cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBFk=\xE5\xBA\x97\r\n", "k=" + shop + "\r\n"},
      {"UTF-8 without a mark", "k=\xE5\xBA\x97\n", "k=" + shop + "\n"},
      {"ASCII with the mark loses it", "\xEF\xBB\xBF[S]", "[S]"},
      {"a character cut short after the mark", "\xEF\xBB\xBFk=\xE5\xBA", "k=?"},
      {"bytes that begin no character", "\xEF\xBB\xBFk=\x80\xFFz", "k=??z"},
      {"a character without a CP932 form", "\xEF\xBB\xBFk=\xC3\xA9", "k=?"},
      {"UTF-16LE", std::string("\xFF\xFEk\0=\0\x97\x5E", 8), "k=" + shop},
      {"UTF-16BE", std::string("\xFE\xFF\0k\0=\x5E\x97", 8), "k=" + shop},
      {"UTF-16 past U+FFFF", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "?"},
      {"an unpaired surrogate", std::string("\xFF\xFE\x3D\xD8k\0", 6), "?k"},
      {"an odd last byte is dropped", std::string("\xFF\xFEk\0=", 5), "k"},
      {"a mark alone", "\xFF\xFE", ""},
      {"CP932 is kept as it is", "k=" + shop + "\r\n", "k=" + shop + "\r\n"},
      {"so is a byte that is neither", "k=\xFF\r\n", "k=\xFF\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileText(c.bytes), c.expected) << c.what;
}

// Japanese text saved in CP932 is not well-formed UTF-8: its first non-ASCII
// byte is nearly always a lead byte of 0x81 to 0x9F (kana, punctuation and the
// common kanji), which in UTF-8 only continues a character. So the rule that
// reads a file without a mark as UTF-8 when it is well-formed UTF-8 leaves
// every such file as it is: the example settings file and mails, the test
// mails and the settings file above, each saved in CP932.
TEST(ProfileText, TakesNoRealCp932TextForUtf8) {
  std::vector<std::string> texts;
  const std::string root = std::string(DUNVEL_TEST_DATA) + "/../..";
  for (const char* file :
       {"/examples/Dunvel.ini", "/examples/mail-2008-05-12-sjis.txt",
        "/examples/mail-2008-05-21-sjis.txt", "/examples/mail-2008-06-saved-sjis.txt"})
    texts.push_back(ReadBytes(root + file));
  for (const char* file : {"/mail/bank-news.eml", "/mail/notice-ascii-merchant.eml",
                           "/mail/notice-japanese-merchant.eml", "/mail/notice-yen-in-heading.eml",
                           "/../../examples/source/Dunvel.ini.in"}) {
    // Their sources are UTF-8; each saved as CP932, whole and line by line.
    std::string source = ReadBytes(std::string(DUNVEL_TEST_DATA) + file);
    texts.push_back(Cp932(source));
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);)
      if (HasNonAscii(line)) texts.push_back(Cp932(line));
  }
  texts.push_back(ReadBytes(std::string(DUNVEL_SAVED_FORMS) + "/settings/cp932.ini"));
  texts.push_back(ReadBytes(std::string(DUNVEL_SAVED_FORMS) + "/mail/sjis-export-lf.txt"));
  for (const std::string& text : texts) {
    ASSERT_TRUE(HasNonAscii(text));
    EXPECT_FALSE(IsUtf8(text)) << text;
    EXPECT_EQ(ProfileText(text), text);
  }
}

TEST(ReadProfileFile, GivesDefaultsForAMissingOrUnreadableFile) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "folder.ini");
  const std::string paths[] = {
      folder.Bytes() + "\\missing.ini",
      folder.Bytes() + "\\no folder\\missing.ini",
      folder.Bytes() + "\\folder.ini",
      // Exists as a plain file, but every read of it fails.
      "\\proc\\self\\mem",
  };
  for (const std::string& path : paths)
    EXPECT_EQ(ReadProfileFile(path).ReadString("S", "k", "d"), "d") << path;
}

}  // namespace
