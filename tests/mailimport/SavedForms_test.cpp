// Mails as real programs save them, made at build time by Python's email and
// mailbox packages (tests/data/make_saved_forms.py): each file, read from the
// disk, gives the entries of its mails. The raw ISO-2022-JP forms give the
// merchant bytes of the 7-bit form, every other charset the Shift-JIS ones.
// The forms that were read before mails were read as MIME give what their
// lines as they stand give; the others gave nothing or garbage that way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "mailimport/MailReader.h"
#include "platform/TextFile.h"
#include "settings/Settings.h"
#include "tests/mailimport/MailText.h"

namespace {

using Entries = std::vector<Entry>;

std::filesystem::path SavedMail(const std::string& name) {
  return std::filesystem::path(DUNVEL_SAVED_FORMS) / "mail" / name;
}

Entries ReadSavedMail(const std::string& name) {
  LedgerGrid ledger;
  ledger.StringGrid1.SetCell(kDateCol, kAnchorRow, "2008/05/01");
  ReadMailFile(ledger, TestSettings(), SavedMail(name));
  return AppendedEntries(ledger);
}

// The merchant text the rules cut from the raw ISO-2022-JP merchant line of
// a Japanese name: bytes 5 on, the rest of the line's prefix included.
std::string RawJisMerchant(const std::string& name) {
  return Encode("・ご利用加盟店：" + name, MailForm::Iso2022Jp).substr(4);
}

TEST(SavedForms, EveryFormGivesTheEntriesOfItsMails) {
  const Entry abc{"2008/05/12 15:40:18", "1,234", "Corner shop"};
  const Entry yamadaJis{"2008/06/04 09:05:33", "5,800", RawJisMerchant("山田書店")};
  const Entry yamadaSjis{"2008/06/04 09:05:33", "5,800", Encode("山田書店", MailForm::ShiftJis)};
  struct Case {
    const char* file;
    Entries expected;
    bool readBefore;  // the lines as they stand gave these entries too
  };
  const Case cases[] = {
      {"jis-7bit-crlf.eml", {yamadaJis}, true},
      {"jis-7bit-lf.eml", {yamadaJis}, false},
      {"jis-qp.eml", {yamadaJis}, false},
      {"jis-base64.eml", {yamadaJis}, false},
      {"utf8-qp.eml", {yamadaSjis}, false},
      {"utf8-base64.eml", {yamadaSjis}, false},
      {"utf8-8bit.eml", {yamadaSjis}, false},
      {"utf8-8bit-lf.eml", {yamadaSjis}, false},
      {"eucjp-8bit.eml", {yamadaSjis}, false},
      {"alternative-html.eml", {abc}, false},  // the HTML part's merchant was ABC SHOP<br>
      {"mixed-attachment.eml", {yamadaSjis}, false},
      {"mixed-alternative.eml", {yamadaJis}, false},
      {"forwarded.eml", {yamadaJis}, false},
      {"folded-date.eml", {abc}, false},  // the stamp was 2008/05/12
      {"folded-date-after-name.eml", {abc}, false},
      {"mbox-lf.mbox", {abc, yamadaJis}, false},
      {"mbox-crlf.mbox", {abc, yamadaJis}, true},
      {"sjis-export-crlf.txt", {yamadaSjis}, true},
      {"sjis-export-lf.txt", {yamadaSjis}, false},
      // Text the export decoded, below headers that still name the encoding.
      {"sjis-export-headers-qp.txt", {yamadaSjis}, true},
      {"sjis-export-headers-base64.txt", {yamadaSjis}, true},
      {"sjis-export-headers-multipart.txt", {abc, yamadaSjis}, true},
      {"one-after-the-other.eml", {abc, yamadaJis}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadSavedMail(c.file), c.expected) << c.file;
    Entries asTheyStand =
        ReadLinesAsTheyStand(ReadNativeFileBytes(SavedMail(c.file)), TestSettings());
    if (c.readBefore)
      EXPECT_EQ(asTheyStand, c.expected) << c.file;
    else
      EXPECT_NE(asTheyStand, c.expected) << c.file << ": the form is not the one meant";
  }
}

// All the forms in one mail folder: each payment once, whatever the order.
TEST(SavedForms, AFolderOfEveryFormGivesEachPaymentOnce) {
  ProgramSettings settings = TestSettings();
  settings.MailDir = std::string(DUNVEL_SAVED_FORMS) + "/mail/";
  settings.MailExt = ".eml";
  LedgerGrid ledger;
  ReadMailStage(ledger, settings);
  Entries entries = AppendedEntries(ledger);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Date, "2008/05/12 15:40:18");  // alternative-html.eml, read first
  EXPECT_EQ(entries[1].Date, "2008/06/04 09:05:33");  // eucjp-8bit.eml
  EXPECT_EQ(entries[1].Merchant, Encode("山田書店", MailForm::ShiftJis));
}

}  // namespace
