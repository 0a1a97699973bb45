// A program folder whose ledger shows on screen the texts the grid has to
// make room for: amounts and balances at the ends of the 32-bit range, time
// stamps, check marks, and merchants of two of the example mails (raw
// ISO-2022-JP) and of realistic mails encoded in both forms at test time
// (the raw ISO-2022-JP merchants show as their names). Both front ends'
// screen tests start their window on it and measure what its cells show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Unit1.h"
#include "ledger/Ledger.h"
#include "ledger/MerchantName.h"
#include "tests/mailimport/MailText.h"
#include "tests/support/ProgramFolder.h"

// One mail of the ledger, its merchant written readably (UTF-8).
struct ScreenMail {
  std::string Date;  // the Date: field
  std::string Amount;
  std::string Merchant;
  MailForm Form;
};

inline const std::vector<ScreenMail>& ScreenMails() {
  static const std::vector<ScreenMail> mails = {
      {"Mon, 12 May 2008 15:40:18 +0900", "1,234", "ABCショップ 駅前店", MailForm::ShiftJis},
      {"Wed, 21 May 2008 12:10:44 +0900", "2,100", "山田書店", MailForm::Iso2022Jp},
      {"Tue, 10 Jun 2008 19:48:31 +0900", "12,800", "ＡＢＣマート　渋谷店", MailForm::Iso2022Jp},
      {"Fri, 20 Jun 2008 08:08:08 +0900", "2,147,483,647", "カフェ・ド・ソレイユ",
       MailForm::ShiftJis},
      {"Mon, 30 Jun 2008 23:59:59 +0900", "120,000", "Tovanカード年会費", MailForm::Iso2022Jp},
  };
  return mails;
}

// The rows the grid has then: the header, the anchor, two saved entries and
// seven mails.
inline constexpr int kScreenLedgerRowCount = 11;

// The settings (last balance 120,000 on 2008/05/01), the mails, and a saved
// ledger with a checked entry and one marked with other text.
inline void WriteScreenLedger(const ProgramFolder& folder) {
  folder.WriteSettings("[LastBalance]\r\nLastBalance=120,000\r\nLastBalanceDate=2008/05/01\r\n");
  for (const char* example : {"mail-2008-05-17-jis.txt", "mail-2008-06-01-jis.txt"}) {
    folder.WriteMail(example, ProgramFolder::ReadFile(std::string(DUNVEL_TEST_DATA) +
                                                      "/../../examples/" + example));
  }
  int number = 0;
  for (const ScreenMail& mail : ScreenMails()) {
    std::string text = "Date: " + mail.Date + "\nSubject: notice\n\n・ご利用金額（税込）：" +
                       mail.Amount + "円\n・ご利用加盟店：" + mail.Merchant + "\n";
    folder.WriteMail("mail" + std::to_string(++number) + ".txt", EncodeMail(text, mail.Form));
  }
  ProgramFolder::WriteFile(folder.NativeLedgerPath(),
                           "header,,,,,\r\n"
                           "2008/05/03 10:20:30,**,\"1,500\",,\"Shop, Ekimae\",\r\n"
                           "2008/05/08 18:00:00,ok,980,,TOVAN MART,\r\n");
}

// The ledger file the form alone, without a window, writes for that folder.
inline std::string ScreenLedgerAsTheFormWritesIt() {
  ProgramFolder folder;
  WriteScreenLedger(folder);
  TForm1 form(folder.ProgramPath());
  form.FormShow();
  form.FormClose();
  return folder.LedgerBytes();
}

// The text a cell shows: a raw ISO-2022-JP merchant as its name.
inline std::string ShownText(const TStringGrid& grid, int col, int row) {
  std::string_view text = grid.Cell(col, row);
  if (col == kMerchantCol && row > 0) return ReadableMerchantName(text).value_or(std::string(text));
  return std::string(text);
}

// The rows whose merchant is raw ISO-2022-JP (four on the screen ledger):
// each such cell, painted and captured by capture(row), must look as it
// does holding its readable name instead. The cells are left as they were.
template <typename Capture>
int ExpectRawMerchantsPaintAsTheirNames(TStringGrid& cells, Capture capture) {
  int decoded = 0;
  for (int row = kAnchorRow + 1; row < cells.RowCount(); ++row) {
    std::string raw(cells.Cell(kMerchantCol, row));
    std::optional<std::string> name = ReadableMerchantName(raw);
    if (!name) continue;
    ++decoded;
    auto shown = capture(row);
    cells.SetCell(kMerchantCol, row, *name);
    EXPECT_EQ(capture(row), shown) << "row " << row;
    cells.SetCell(kMerchantCol, row, raw);
  }
  return decoded;
}
