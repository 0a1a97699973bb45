/*
 * Checks the conversion of merchant cells that still hold raw ISO-2022-JP text into readable
 * Shift-JIS names. A label in front, ended by its colon, is dropped, and ASCII around a JIS run is
 * kept as it is.
 */
#include "ledger/MerchantName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// What the mail reader keeps of "・ご利用加盟店：" when a Japanese name
// follows in the same run: the label from its second byte on, in JIS codes.
const std::string kCutLabel = "&$4MxMQ2CLAE9!'";

// An empty name means there is nothing to convert or the text can't be read with certainty, for
// instance when a run lacks its closing escape, a label has no colon or no name follows it. Plain
// ASCII and text already in Shift-JIS give the same answer.
struct NameCase {
  const char* what;
  std::string cell;
  std::optional<std::string> name;
};

TEST(MerchantName, ARawIso2022JpMerchantReadsAsItsName) {
  const NameCase cases[] = {
      {"the merchant of the example mail of 2008/06/01", kCutLabel + "$5$/$i`]`j\x1B(B",
       "\x82\xB3\x82\xAD\x82\xE7\xE0\xDB\xE0\xE8"},  // さくら珈琲
      {"a name of kanji", kCutLabel + ";3ED=qE9\x1B(B", "\x8E\x52\x93\x63\x8F\x91\x93\x58"},
      {"a name with ASCII after its run", kCutLabel + ";3ED\x1B(B (JCB)", "\x8E\x52\x93\x63 (JCB)"},
      {"a name of ASCII and JIS after the label's run", "ABC\x1B$B%9%H%\"\x1B(B",
       "ABC\x83\x58\x83\x67\x83\x41"},  // ABCストア
      {"a name after a label of other words", "&$4MxMQ2CLAE9L>!';3\x1B(B", "\x8E\x52"},
      {"an ASCII name", "ABC SHOP", std::nullopt},
      {"a Shift-JIS name", "\x8E\x52\x93\x63", std::nullopt},
      {"the empty text", "", std::nullopt},
      {"a name cut within its run", kCutLabel + ";3ED=q", std::nullopt},
      {"a label without its colon", "&$4MxMQ2CLAE9;3\x1B(B", std::nullopt},
      {"an empty name", kCutLabel + "\x1B(B", std::nullopt},
      {"the amount label", "&$4MxMQ6b3[!'\x1B(B", std::nullopt},
      {"a text beginning with & that is no label", "&Co\x1B(B", std::nullopt},
      {"Shift-JIS bytes within escapes", "\x1B$B\x8E\x52\x1B(B", std::nullopt},
  };
  for (const NameCase& c : cases) EXPECT_EQ(ReadableMerchantName(c.cell), c.name) << c.what;
}

}  // namespace
