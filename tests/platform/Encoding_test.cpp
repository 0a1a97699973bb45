/*
 * Checks text conversion between CP932 and UTF-8, in a strict form that reports failure and a
 * lossy form that puts a replacement character in, and the translation of backslash CP932 paths to
 * slash UTF-8 paths and back. Both groups share one caption whose last byte equals a backslash, so
 * code that looks at single bytes instead of whole characters fails here.
 */
#include "platform/Encoding.h"

#include <gtest/gtest.h>
#include <limits.h>

#include "platform/InOutError.h"
#include "platform/NativePath.h"

namespace {

// "Dunvel残高表" in CP932; the last character's trail byte is 0x5C, a backslash.
const std::string kCaptionCp932 = "Dunvel\x8e\x63\x8d\x82\x95\x5c";
const std::string kCaptionUtf8 = "Dunvel\xe6\xae\x8b\xe9\xab\x98\xe8\xa1\xa8";

TEST(Encoding, ConvertsBetweenCp932AndUtf8) {
  std::string utf8, cp932;
  ASSERT_TRUE(Cp932ToUtf8(kCaptionCp932, utf8));
  EXPECT_EQ(utf8, kCaptionUtf8);
  ASSERT_TRUE(Utf8ToCp932(kCaptionUtf8, cp932));
  EXPECT_EQ(cp932, kCaptionCp932);
  EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x98\x80", cp932)) << "an emoji has no CP932 form";
  EXPECT_FALSE(Cp932ToUtf8("\x82", utf8)) << "a lone lead byte";
}

TEST(Encoding, LossyDecodingReplacesBadBytesAndKeepsTheRest) {
  EXPECT_EQ(Cp932ToUtf8Lossy("ab\x82"), "ab\xEF\xBF\xBD");
  // 82 A0 is one kana and becomes E3 81 82. FF starts no character, so it alone turns into U+FFFD
  // (EF BF BD) and the x after it survives.
  EXPECT_EQ(Cp932ToUtf8Lossy("\x82\xa0\xff"
                             "x"),
            "\xE3\x81\x82\xEF\xBF\xBDx");
  EXPECT_EQ(Cp932ToUtf8Lossy(std::string("a\0b", 3)), std::string("a\0b", 3));
  std::string garbage;
  // 37 is odd, so i * 37 passes through all 256 byte values in every 256 steps, 16 times in 4096.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 37) & 0xFF));
  EXPECT_FALSE(Cp932ToUtf8Lossy(garbage).empty());
}

TEST(NativePath, TranslatesSeparatorsButNeverATrailByte) {
  EXPECT_EQ(ToNativePath("C:\\Tools\\" + kCaptionCp932 + "\\a.txt").native(),
            "C:/Tools/" + kCaptionUtf8 + "/a.txt");
  EXPECT_EQ(FromNativePath("/tmp/" + kCaptionUtf8 + "/a.txt"),
            "\\tmp\\" + kCaptionCp932 + "\\a.txt");
  EXPECT_EQ(FromNativePath("/tmp/\xF0\x9F\x98\x80"), "\\tmp\\\xF0\x9F\x98\x80")
      << "a name without a CP932 form keeps its bytes";
}

TEST(NativePath, NeverCutsAPathAndRefusesOneLongerThanTheSystemTakes) {
  // Past the 259 bytes of Windows: the system's own limit, PATH_MAX less its zero.
  std::string longPath = "/tmp/" + std::string(400, 'a');
  EXPECT_EQ(ToNativePath(longPath).native(), longPath);
  // The slash counts too: 1 + (PATH_MAX - 2) is the longest length accepted, and one more byte
  // must raise.
  std::string longest = "/" + std::string(PATH_MAX - 2, 'a');
  EXPECT_EQ(ToNativePath(longest).native().size(), size_t{PATH_MAX - 1});
  try {
    ToNativePath(longest + "a");
    ADD_FAILURE() << "a path longer than the system takes was not refused";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), 3);
    EXPECT_STREQ(e.what(), "Invalid filename");
  }
}

}  // namespace
