/*
 * Builds notice mails as text, encodes them as Shift-JIS or ISO-2022-JP, passes the bytes to
 * ReadMailText and compares the entries it appends with lists written out by hand. The tables pin
 * one model: a Date: line opens a record, later notice lines fill or replace its amount and
 * merchant, and the next Date: line or the end of the text appends it, provided it has an amount
 * and its stamp is not yet in the ledger. Expected fields are raw bytes, because the reader cuts
 * fields by byte position and does not decode them.
 */
#include "mailimport/MailReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "ledger/MerchantName.h"
#include "settings/Settings.h"
#include "tests/mailimport/MailText.h"

namespace {

using Entries = std::vector<Entry>;

const MailForm kBothForms[] = {MailForm::ShiftJis, MailForm::Iso2022Jp};

// Header and notice lines of a mail, in UTF-8; the tests encode them.
const std::string kDate1 = "Date: Mon, 12 May 2008 15:40:18 +0900\n";
const std::string kDate2 = "Date: Tue, 13 May 2008 08:15:00 +0900\n";
const std::string kDate3 = "Date: Wed, 14 May 2008 19:02:47 +0900\n";
// Each stamp is the Date: line of the same number in ledger form: "Mon, 12 May 2008 15:40:18
// +0900" becomes "2008/05/12 15:40:18", with the weekday and zone dropped and the clock time
// unchanged. Change a date line and its stamp together.
const std::string kStamp1 = "2008/05/12 15:40:18";
const std::string kStamp2 = "2008/05/13 08:15:00";
const std::string kStamp3 = "2008/05/14 19:02:47";
const std::string kHeaders =
    "From: debit-info@tovan-bank.example\nSubject: "
    "=?ISO-2022-JP?B?GyRCIVokNE14TVEkTiQqQ04kaSQ7IVsbKEI=?=\n\n";
const std::string kGreeting = "山田花子 様\n\nいつもご利用いただき、ありがとうございます。\n";
// This line is in every text that Mail() builds. Its 15:38 differs from the times in the Date:
// lines, so the expected stamps also prove that the time comes from the header and that this line
// fills no field.
const std::string kUsedAt = "・ご利用日時：2008/05/12 15:38\n";
const std::string kAmount1234 = "・ご利用金額（税込）：1,234円\n";
const std::string kAmount560 = "・ご利用金額（税込）：560円\n";
const std::string kAmount9999 = "・ご利用金額（税込）：9,999円\n";
// The table in TestSettings() turns this name into "Corner shop", while TOVAN MART below comes
// through unchanged. Using both shows mapped and unmapped names.
const std::string kAbcShop = "・ご利用加盟店：ABC SHOP\n";
const std::string kMart = "・ご利用加盟店：TOVAN MART\n";
const std::string kFooter = "\nTovan銀行 デビットサポートデスク\n";

// The date goes first because a Date: line clears whatever notice fields came before it. The
// result is still UTF-8 with LF line ends, so it must pass through EncodeMail or Encode before the
// reader sees it.
std::string Mail(const std::string& date, const std::string& notices) {
  return date + kHeaders + kGreeting + kUsedAt + notices + kFooter;
}

// A ledger as the earlier stages leave it: the anchor row and the entries of
// the ledger file.
LedgerGrid LedgerWith(const std::string& anchorDate, const std::vector<std::string>& savedDates) {
  LedgerGrid ledger;
  ledger.StringGrid1.SetCell(kDateCol, kAnchorRow, anchorDate);
  ledger.StringGrid1.SetCell(kBalanceCol, kAnchorRow, "120,000");
  // Every saved row moves RowCursor on by one, which ReadIntoLedger relies on to tell these rows
  // from new ones. The duplicate cases depend on the date alone; the other three values are
  // fillers.
  for (const std::string& date : savedDates) ledger.WriteCsvRow(date, "**", "100", "Saved");
  return ledger;
}

// Returns just the entries this call added. RowCursor must be read before ReadMailText moves it:
// with two saved rows it stands at kAnchorRow + 2, so the first two of the AppendedEntries are
// skipped.
Entries ReadIntoLedger(LedgerGrid& ledger, std::string_view bytes) {
  size_t before = static_cast<size_t>(ledger.RowCursor - kAnchorRow);
  ReadMailText(ledger, TestSettings(), bytes);
  Entries entries = AppendedEntries(ledger);
  return Entries(entries.begin() + static_cast<std::ptrdiff_t>(before), entries.end());
}

// The anchor is a date without a time and there are no saved rows, so the one way a stamp can
// count as a duplicate here is to occur twice in the bytes themselves.
Entries Read(std::string_view bytes) {
  LedgerGrid ledger = LedgerWith("2008/05/01", {});
  return ReadIntoLedger(ledger, bytes);
}

// The last two fields have defaults, so a case names them just when it tests duplicates against
// the anchor row or against saved rows.
struct ReaderCase {
  const char* what;
  std::string mail;  // UTF-8, lines ended by LF
  Entries expected;
  std::string anchorDate = "2008/05/01";
  std::vector<std::string> savedDates = {};
};

// Cases whose lines are ASCII after the colon, so both forms give the same entries.
TEST(MailReader, RecordsAreOpenedByDateLinesAndAppendedWithAnAmount) {
  // The case with two Date: lines shows when a record closes: the second Date: line appends the
  // first record with its amount and no merchant, and the merchant line after it belongs to a
  // record that never gets an amount and is dropped. In the cut case, 254 M's and "XYZ" make 257
  // bytes, of which the first 255 stay: the M's and the "X".
  const ReaderCase cases[] = {
      {"one mail, merchant mapped by the first matching table entry",
       Mail(kDate1, kAmount1234 + kAbcShop),
       {{kStamp1, "1,234", "Corner shop"}}},
      {"merchant line before the amount line",
       Mail(kDate1, kMart + kAmount1234),
       {{kStamp1, "1,234", "TOVAN MART"}}},
      {"amount without merchant", Mail(kDate1, kAmount1234), {{kStamp1, "1,234", ""}}},
      {"merchant without amount", Mail(kDate1, kAbcShop), {}},
      {"no notice lines at all", Mail(kDate1, ""), {}},
      {"two Date: lines around one amount line",
       kDate1 + kAmount1234 + kDate2 + kMart,
       {{kStamp1, "1,234", ""}}},
      {"the amount line after the second Date: line",
       kDate1 + kMart + kDate2 + kAmount1234,
       {{kStamp2, "1,234", ""}}},
      {"several mails in one file",
       Mail(kDate1, kAmount1234 + kAbcShop) + Mail(kDate2, kAmount560) +
           Mail(kDate3, kAmount9999 + kMart),
       {{kStamp1, "1,234", "Corner shop"}, {kStamp2, "560", ""}, {kStamp3, "9,999", "TOVAN MART"}}},
      {"a later notice line replaces an earlier one",
       Mail(kDate1, kAmount1234 + kAbcShop + kAmount560 + kMart),
       {{kStamp1, "560", "TOVAN MART"}}},
      {"notice lines before the first Date: line are cleared by it",
       kAmount9999 + kMart + Mail(kDate1, ""),
       {}},
      {"amount line without any yen sign",
       Mail(kDate1, "・ご利用金額（税込）：1,234\n" + kAbcShop),
       {}},
      {"a yen sign before the colon leaves the amount empty",
       Mail(kDate1, "・ご利用金額（円）：1,234\n" + kAbcShop),
       {}},
      {"other notice lines are ignored",
       Mail(kDate1, "・ご利用ありがとうございます\n" + kAmount1234 +
                        "・ご利用明細：WEB\n・ご利用加算額：ABC SHOP\n・ご利用金利：5円\n"),
       {{kStamp1, "1,234", ""}}},
      {"a merchant name equal to no table entry is kept",
       Mail(kDate1, kAmount1234 + "・ご利用加盟店：abc shop\n"),
       {{kStamp1, "1,234", "abc shop"}}},
      {"an empty merchant name",
       Mail(kDate1, kAmount1234 + "・ご利用加盟店：\n"),
       {{kStamp1, "1,234", ""}}},
      {"merchant name of 255 bytes kept whole",
       Mail(kDate1, kAmount1234 + "・ご利用加盟店：" + std::string(255, 'M') + "\n"),
       {{kStamp1, "1,234", std::string(255, 'M')}}},
      {"merchant name longer than 255 bytes is cut",
       Mail(kDate1, kAmount1234 + "・ご利用加盟店：" + std::string(254, 'M') + "XYZ\n"),
       {{kStamp1, "1,234", std::string(254, 'M') + "X"}}},
      {"lower-case date: starts no record",
       "date: Mon, 12 May 2008 15:40:18 +0900\n" + kAmount1234,
       {}},
      {"Date: and a TAB starts no record",
       "Date:\tMon, 12 May 2008 15:40:18 +0900\n" + kAmount1234,
       {}},
      {"an indented Date: starts no record",
       " Date: Mon, 12 May 2008 15:40:18 +0900\n" + kAmount1234,
       {}},
      {"a date: line inside a record is an ordinary line",
       kDate1 + "date: Tue, 13 May 2008 08:15:00 +0900\n" + kAmount1234,
       {{kStamp1, "1,234", ""}}},
      {"the same stamp twice in one file: the first mail wins",
       Mail(kDate1, kAmount1234) + Mail(kDate1, kAmount9999 + kMart),
       {{kStamp1, "1,234", ""}}},
      {"a stamp the ledger file brought back adds nothing",
       Mail(kDate1, kAmount1234) + Mail(kDate2, kAmount560),
       {{kStamp2, "560", ""}},
       "2008/05/01",
       {"2008/05/10 10:00:00", kStamp1}},
      {"a stamp equal to the anchor row's date adds nothing",
       Mail(kDate1, kAmount1234) + Mail(kDate2, kAmount560),
       {{kStamp2, "560", ""}},
       kStamp1},
      {"a date-only anchor equals no stamp",
       Mail(kDate1, kAmount1234),
       {{kStamp1, "1,234", ""}},
       "2008/05/12"},
  };
  for (MailForm form : kBothForms) {
    for (const ReaderCase& c : cases) {
      // A new ledger for every case and form is essential: nearly all cases use kStamp1, and a
      // ledger kept from the case before would refuse it as a duplicate.
      LedgerGrid ledger = LedgerWith(c.anchorDate, c.savedDates);
      EXPECT_EQ(ReadIntoLedger(ledger, EncodeMail(c.mail, form)), c.expected)
          << FormName(form) << ": " << c.what;
    }
  }
}

// One CR anywhere makes CR the line end for the whole text. In the "\n\r" case the merchant line
// therefore keeps its LF, and "ABC SHOP\n" no longer equals the table entry, so it stays unmapped.
// The date and amount are unharmed, as the amount stops at the yen sign.
TEST(MailReader, LinesEndAtCrAndAtLfOnlyInATextWithoutCr) {
  struct Case {
    const char* lineBreak;
    Entries expected;
  };
  const Case cases[] = {
      {"\r\n", {{kStamp1, "1,234", "Corner shop"}}},
      {"\r", {{kStamp1, "1,234", "Corner shop"}}},
      {"\n", {{kStamp1, "1,234", "Corner shop"}}},
      // The LF before each CR stays at the end of its line.
      {"\n\r", {{kStamp1, "1,234", "ABC SHOP\n"}}},
  };
  for (MailForm form : kBothForms) {
    for (const Case& c : cases) {
      std::string mail;
      // Breaks are replaced character by character because kHeaders holds several lines. Encode is
      // used below instead of EncodeMail, which ends its lines with CR LF and would spoil the
      // breaks under test.
      for (const std::string& line : {kDate1, kHeaders, kAmount1234, kAbcShop})
        for (char ch : line) mail += ch == '\n' ? std::string(c.lineBreak) : std::string(1, ch);
      EXPECT_EQ(Read(Encode(mail, form)), c.expected)
          << FormName(form) << ": " << testing::PrintToString(std::string(c.lineBreak));
    }
  }
}

// Cases that show how the fields are cut from the bytes of each form.
struct FormCase {
  const char* what;
  std::string noticeLines;  // UTF-8, after the Date: line of kDate1
  Entries expected;
};

// Puts just the Date: line before the notice lines, without greeting or footer, so that the
// expected bytes can be worked out from the case alone.
void ExpectFormCases(MailForm form, const std::vector<FormCase>& cases) {
  for (const FormCase& c : cases)
    EXPECT_EQ(Read(EncodeMail(kDate1 + c.noticeLines, form)), c.expected) << c.what;
}

// Here the colon is the byte pair 81 46, searched for without regard to character borders. In
// "（メF）：" the second byte of メ (81) and the F (46) form that pair, so the amount starts right
// after the F and takes in the closing bracket and the real colon. Bytes are counted from 1: "・ご"
// fills bytes 1 to 4, so a field from byte 5 starts at 利.
TEST(MailReader, ShiftJisFieldsAreCutAfterTheColon) {
  ExpectFormCases(MailForm::ShiftJis,
                  {
                      {"a Japanese merchant name",
                       kAmount1234 + "・ご利用加盟店：山田書店\n",
                       {{kStamp1, "1,234", "\x8E\x52\x93\x63\x8F\x91\x93\x58"}}},
                      {"a Japanese merchant name mapped by the table",
                       kAmount1234 + "・ご利用加盟店：山田商店\n",
                       {{kStamp1, "1,234", "Yamada Shoten"}}},
                      {"an ASCII name with a Japanese ending",
                       kAmount1234 + "・ご利用加盟店：ABCストア\n",
                       {{kStamp1, "1,234", "ABC\x83\x58\x83\x67\x83\x41"}}},
                      {"the 255-byte cut may split a character",
                       kAmount1234 + "・ご利用加盟店：" +
                           [] {
                             // 店 takes two bytes, so 128 of them make 256, one more than the
                             // limit. The cut leaves 127 whole characters and the lone lead byte
                             // 93.
                             std::string name;
                             for (int i = 0; i < 128; ++i) name += "店";
                             return name;
                           }() +
                           "\n",
                       {{kStamp1, "1,234",
                         [] {
                           std::string cut;
                           for (int i = 0; i < 127; ++i) cut += "\x93\x58";
                           return cut + "\x93";
                         }()}}},
                      {"without a colon the amount runs from byte 5 to the yen sign",
                       "・ご利用金額（税込）1,234円\n",
                       {{kStamp1,
                         "\x97\x98\x97\x70\x8B\xE0\x8A\x7A\x81\x69\x90\xC5\x8D\x9E\x81\x6A"
                         "1,234",
                         ""}}},
                      {"the first yen sign counts, also one before the colon",
                       "・ご利用金額（円）：1,234円\n",
                       {}},
                      {"a colon straddling two characters counts",
                       "・ご利用金額（メF）：1,234円\n",
                       {{kStamp1,
                         "\x81\x6A\x81\x46"
                         "1,234",
                         ""}}},
                  });
}

// In this form the colon counts only when the switch back to ASCII follows it directly. A Japanese
// name continues the same double-byte run, so no colon is found and the field starts at byte 5.
// Bytes 1 to 3 are the escape sequence and byte 4 is the first half of "・", which is why the
// expected text begins with its second half, 26. The yen sign likewise counts only as a run of its
// own, between two escape sequences.
TEST(MailReader, Iso2022JpFieldsAreCutAfterTheColonThatEndsItsRun) {
  // The merchant line's bytes 5 on: the rest of "・ご利用加盟店", then "：".
  const std::string prefixRest = "\x26\x24\x34\x4D\x78\x4D\x51\x32\x43\x4C\x41\x45\x39\x21\x27";
  // The rest of the heading takes 15 bytes and 店 takes two, so 15 + 120 × 2 = 255 bytes fill the
  // limit exactly. The 200 characters of longName run well past it, and the closing escape
  // sequence is cut off too.
  std::string longName, longNameCut = prefixRest;
  for (int i = 0; i < 200; ++i) longName += "店";
  for (int i = 0; i < 120; ++i) longNameCut += "\x45\x39";
  ExpectFormCases(
      MailForm::Iso2022Jp,
      {
          {"a Japanese name in the colon's run: bytes 5 to the end",
           kAmount1234 + "・ご利用加盟店：山田書店\n",
           {{kStamp1, "1,234", prefixRest + "\x3B\x33\x45\x44\x3D\x71\x45\x39\x1B\x28\x42"}}},
          {"that raw text mapped by the table",
           kAmount1234 + "・ご利用加盟店：山田商店\n",
           {{kStamp1, "1,234", "Yamada Shoten"}}},
          {"a long Japanese name: bytes 5 to 259",
           kAmount1234 + "・ご利用加盟店：" + longName + "\n",
           {{kStamp1, "1,234", longNameCut}}},
          {"an ASCII name with a Japanese ending",
           kAmount1234 + "・ご利用加盟店：ABCストア\n",
           {{kStamp1, "1,234", "ABC\x1B\x24\x42\x25\x39\x25\x48\x25\x22\x1B\x28\x42"}}},
          {"without a colon the amount runs from byte 5 to the yen sign",
           "・ご利用金額（税込）1,234円\n",
           {{kStamp1,
             "\x26\x24\x34\x4D\x78\x4D\x51\x36\x62\x33\x5B\x21\x4A\x40\x47\x39\x7E\x21\x4B"
             "\x1B\x28\x42"
             "1,234",
             ""}}},
          {"a yen sign inside the heading's run is not the yen pattern",
           "・ご利用金額（円）：1,234円\n",
           {{kStamp1, "1,234", ""}}},
      });
}

// The fixture mails, each encoded both ways: what each one adds.
TEST(MailReader, RealisticMailsInBothForms) {
  const Entry ascii{"2008/05/12 15:40:18", "1,234", "Corner shop"};
  const Entry japaneseSjis{"2008/06/04 09:05:33", "5,800", "\x8E\x52\x93\x63\x8F\x91\x93\x58"};
  const Entry japaneseJis{"2008/06/04 09:05:33", "5,800",
                          "\x26\x24\x34\x4D\x78\x4D\x51\x32\x43\x4C\x41\x45\x39\x21\x27"
                          "\x3B\x33\x45\x44\x3D\x71\x45\x39\x1B\x28\x42"};
  const std::string asciiMail = MailSource("notice-ascii-merchant.eml");
  const std::string japaneseMail = MailSource("notice-japanese-merchant.eml");
  const std::string yenMail = MailSource("notice-yen-in-heading.eml");
  const std::string newsMail = MailSource("bank-news.eml");
  for (MailForm form : kBothForms) {
    SCOPED_TRACE(FormName(form));
    // The amount and stamp agree in both forms; the merchant differs because the ISO-2022-JP name
    // shares the run of its heading and is kept with it.
    const Entry& japanese = form == MailForm::ShiftJis ? japaneseSjis : japaneseJis;
    EXPECT_EQ(Read(EncodeMail(asciiMail, form)), Entries{ascii});
    EXPECT_EQ(Read(EncodeMail(japaneseMail, form)), Entries{japanese});
    EXPECT_EQ(Read(EncodeMail(yenMail, form)), Entries{}) << "（円） before the colon";
    EXPECT_EQ(Read(EncodeMail(newsMail, form)), Entries{}) << "a mail without a payment";
    // A file that holds them all, the first one twice.
    EXPECT_EQ(Read(EncodeMail(asciiMail + newsMail + japaneseMail + yenMail + asciiMail, form)),
              (Entries{ascii, japanese}));
    // Read again after the ledger file brought the entries back: nothing new.
    LedgerGrid ledger = LedgerWith("2008/05/01", {ascii.Date, japanese.Date});
    EXPECT_EQ(ReadIntoLedger(ledger, EncodeMail(asciiMail + japaneseMail, form)), Entries{});
  }
}

// Merchants of raw ISO-2022-JP mails, encoded here: the reader keeps the raw
// bytes, which read as the name the mail gives; the Shift-JIS form gives the
// name itself. A table entry written readably maps the raw form too.
TEST(MailReader, RawIso2022JpMerchantsHoldTheirNames) {
  // The names mix kanji, kana, full-width letters, a full-width space and a half-width start.
  // "ABCストア" matters most: its ASCII start ends the colon's run, so its raw form carries no
  // heading, unlike the others.
  const std::string names[] = {"山田書店",  "さくら珈琲",           "ＡＢＣマート　渋谷店",
                               "ABCストア", "カフェ・ド・ソレイユ", "ラーメン一番"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string mail = Mail(kDate1, kAmount1234 + "・ご利用加盟店：" + name + "\n");
    std::string cp932 = Encode(name, MailForm::ShiftJis);
    Entries jis = Read(EncodeMail(mail, MailForm::Iso2022Jp));
    ASSERT_EQ(jis.size(), 1u);
    EXPECT_NE(jis[0].Merchant, cp932) << "the cell keeps the raw bytes";
    EXPECT_EQ(ReadableMerchantName(jis[0].Merchant), cp932);
    Entries sjis = Read(EncodeMail(mail, MailForm::ShiftJis));
    ASSERT_EQ(sjis.size(), 1u);
    EXPECT_EQ(sjis[0].Merchant, cp932);
    // A Shift-JIS name has no raw form to convert, and nullopt tells that apart from a converted
    // name.
    EXPECT_EQ(ReadableMerchantName(sjis[0].Merchant), std::nullopt);

    ProgramSettings settings;
    // The two arrays are paired by index, so both must be set at the same one. The name is given
    // in Shift-JIS, yet must match the raw ISO-2022-JP cell as well.
    settings.StoreMailNames[4] = cp932;
    settings.StoreDisplayNames[4] = "Known shop";
    for (MailForm form : kBothForms) {
      // No anchor or saved rows are needed, so AppendedEntries can be compared whole. The ledger
      // must be new for each form, since both mails carry the same stamp.
      LedgerGrid ledger;
      ReadMailText(ledger, settings, EncodeMail(mail, form));
      EXPECT_EQ(AppendedEntries(ledger), (Entries{{kStamp1, "1,234", "Known shop"}}))
          << FormName(form);
    }
  }
}

// Mails of both forms in one file, as a folder of saved mails may hold them.
TEST(MailReader, BothFormsMixedInOneFile) {
  // Choosing one encoding for the whole file would lose one of the two entries; the reader has to
  // accept the patterns of both forms within one text.
  std::string bytes = EncodeMail(Mail(kDate1, kAmount1234 + kAbcShop), MailForm::Iso2022Jp) +
                      EncodeMail(Mail(kDate2, kAmount560 + kMart), MailForm::ShiftJis);
  EXPECT_EQ(Read(bytes),
            (Entries{{kStamp1, "1,234", "Corner shop"}, {kStamp2, "560", "TOVAN MART"}}));
}

std::string Garbage(size_t size, unsigned seed) {
  // The standard fixes the output of mt19937 for a given seed, so the garbage is the same on every
  // run and the expected results stay stable.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random() & 0xFF);
    if (byte == '\x1A') byte = '\x1B';  // an end-of-file byte would hide what follows
  }
  return bytes;
}

TEST(MailReader, BadInputGivesTheRulesResult) {
  const std::string mail1 = EncodeMail(Mail(kDate1, kAmount1234 + kAbcShop), MailForm::ShiftJis);
  const std::string mail2 = EncodeMail(Mail(kDate2, kAmount560 + kMart), MailForm::Iso2022Jp);
  const Entry entry1{kStamp1, "1,234", "Corner shop"};
  const Entry entry2{kStamp2, "560", "TOVAN MART"};
  // Encoded lines end in CR LF, which is why a case below takes off two bytes to get a line
  // without an end.
  const std::string date1 = EncodeMail(kDate1, MailForm::ShiftJis);
  const std::string amount1234 = EncodeMail(kAmount1234, MailForm::ShiftJis);
  // These prefixes have no line end, so that a case can add raw bytes, such as a NUL or a megabyte
  // of digits, to the same line.
  const std::string merchantPrefix = Encode("・ご利用加盟店：", MailForm::ShiftJis);
  const std::string amountPrefix = Encode("・ご利用金額（税込）：", MailForm::ShiftJis);
  const std::string yen = Encode("円", MailForm::ShiftJis);
  const std::string megabyte(1 << 20, '7');

  struct Case {
    const char* what;
    std::string bytes;
    Entries expected;
  };
  // Strings that hold NUL bytes are given their length, as they would otherwise end at the first
  // NUL. The "\r\n" after the garbage lets the Date: of mail2 start a line; in mid-line it would
  // open no record. The 1 MB amount shows that the 255-byte limit is for merchants alone. In the
  // yen case, looking for the ISO-2022-JP sign first would leave the two Shift-JIS yen bytes at
  // the end of the amount.
  const Case cases[] = {
      {"binary garbage", Garbage(1 << 20, 1), {}},
      {"binary garbage between mails",
       mail1 + Garbage(1 << 20, 2) + "\r\n" + mail2,
       {entry1, entry2}},
      {"an end-of-file byte hides the rest", mail1 + "\x1A" + mail2, {entry1}},
      {"NUL bytes are ordinary bytes",
       std::string("\0\0\0\r\n", 5) + date1 + amount1234 + merchantPrefix +
           std::string("AB\0CD\r\n", 7),
       {{kStamp1, "1,234", std::string("AB\0CD", 5)}}},
      {"no line end at all: one Date: line",
       date1.substr(0, date1.size() - 2) + megabyte + amount1234.substr(0, amount1234.size() - 2),
       {}},
      {"a line of 1 MB between the notice lines",
       date1 + megabyte + "\r\n" + amount1234,
       {{kStamp1, "1,234", ""}}},
      {"a merchant line of 1 MB is cut",
       date1 + amount1234 + merchantPrefix + megabyte + "\r\n",
       {{kStamp1, "1,234", megabyte.substr(0, 255)}}},
      {"an amount of 1 MB is taken whole",
       date1 + amountPrefix + megabyte + yen + "\r\n",
       {{kStamp1, megabyte, ""}}},
      {"the Shift-JIS yen sign is looked for first",
       date1 + amountPrefix + "1,234" + yen + "\x1B\x24\x42\x31\x5F\x1B\x28\x42\r\n",
       {{kStamp1, "1,234", ""}}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes), c.expected) << c.what;
}

TEST(MailReader, AHundredMegabyteFileIsReadToItsEnd) {
  const std::string mail1 = EncodeMail(Mail(kDate1, kAmount1234 + kAbcShop), MailForm::ShiftJis);
  const std::string mail2 = EncodeMail(Mail(kDate2, kAmount560), MailForm::ShiftJis);
  // Each filler line is 100 bytes with its line end. The loop keeps room for mail2, so the text
  // ends less than 100 bytes short of 104,857,600.
  const std::string bodyLine = std::string(98, 'x') + "\r\n";
  std::string bytes;
  bytes.reserve(100u << 20);
  bytes += mail1;
  while (bytes.size() + bodyLine.size() + mail2.size() <= (100u << 20)) bytes += bodyLine;
  // The second entry can appear only if the reader gets to the end. The filler belongs to the
  // first record, whose fields must survive about a million ordinary lines before this Date: line
  // closes it.
  bytes += mail2;
  EXPECT_EQ(Read(bytes), (Entries{{kStamp1, "1,234", "Corner shop"}, {kStamp2, "560", ""}}));
}

}  // namespace
