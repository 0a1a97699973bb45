// The form's start-up sequence and close action on Windows, with real files
// in a program folder and other programs holding them open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/InOutError.h"
#include "platform/TextFile.h"
#include "tests/win/WinProgramFolder.h"

namespace {

// Row 0 is the heading, so entry 2 of the result is the second row below it. The texts are copied
// and stay valid when the grid changes.
std::vector<std::string> Column(const TStringGrid& grid, int col) {
  std::vector<std::string> texts;
  for (int r = 0; r < grid.RowCount(); ++r) texts.emplace_back(grid.Cell(col, r));
  return texts;
}

// The message of the EInOutError a call raises, or "no error".
template <typename Call>
std::string ErrorOf(Call call) {
  // Other exception types pass through and fail the calling test.
  try {
    call();
  } catch (const EInOutError& e) {
    return e.what();
  }
  return "no error";
}

// The heading line as CP932 bytes, without its line break. It ends in a comma because the sixth
// column has an empty heading; the tests add "\r\n" before each following row.
const std::string kHeaderLine =
    "\x93\xfa\x8e\x9e,\x8a\x6d\x94\x46,\x8e\x78\x95\xa5\x82\xa2,\x97\x61\x8b\xe0\x8e\x63\x8d\x82,"
    "\x89\xc1\x96\xbf\x93\x58\x96\xbc,";

TEST(WinForm, StartUpTogglesAndCloseWriteTheLedgerAndTheNextStartReadsItBack) {
  ProgramFolder folder;
  // The settings say 100,000 and the saved anchor row 90,000, so the balances written at the close
  // show which one was used.
  folder.WriteSettings("[LastBalance]\r\nLastBalance=100,000\r\nLastBalanceDate=2008/05/01\r\n");
  WriteNativeFile(
      folder.NativeLedgerPath(),
      kHeaderLine + "\r\n2008/05/01,,,\"90,000\",,\r\n2008/05/02 08:00:00,**,500,,Saved,\r\n");
  WriteNativeFile(folder.MailPath(L"b.txt"),
                  Mail("Mon, 12 May 2008 15:40:18 +0900", "1,234", "ABC SHOP"));
  WriteNativeFile(folder.MailPath(L"a.txt"), Mail("Sat, 3 May 2008 09:00:00 +0900", "2,000",
                                                  "TOVAN MART", MailForm::Iso2022Jp));
  {
    // The block destroys this form before the ledger is read back: while a form lives it holds the
    // file open for writing, and ReadFileBytes would fail with error 32.
    TForm1 form(folder.ProgramPath());
    form.FormShow();
    EXPECT_EQ(Column(form.StringGrid1, 0),
              (std::vector<std::string>{"\x93\xfa\x8e\x9e", "2008/05/01", "2008/05/02 08:00:00",
                                        "2008/05/03 09:00:00", "2008/05/12 15:40:18"}));
    // Column 1 of row 4 is the mark of the 12 May mail; the press turns it to "**".
    form.PressGrid({TMouseButton::mbLeft, false, false, true, {1, 4}});
    form.FormClose();
  }
  const std::string written = ReadFileBytes(folder.LedgerPath());
  // The anchor comes from the settings; the saved anchor line is skipped.
  EXPECT_EQ(written, kHeaderLine +
                         "\r\n2008/05/01,,,\"100,000\",,\r\n"
                         "2008/05/02 08:00:00,**,500,\"99,500\",Saved,\r\n"
                         "2008/05/03 09:00:00,,\"2,000\",\"97,500\",TOVAN MART,\r\n"
                         "2008/05/12 15:40:18,**,\"1,234\",\"96,266\",ABC SHOP,\r\n");

  // Both mails are still in the folder and now also in the ledger. Five rows are the heading, the
  // anchor and three payments, so neither mail was added twice.
  TForm1 again(folder.ProgramPath());
  again.FormShow();
  EXPECT_EQ(again.StringGrid1.RowCount(), 5) << "the mails read again add nothing";
  again.FormClose();
  // The run holds its ledger open for writing: only a reader that lets
  // others write may read it meanwhile.
  EXPECT_EQ(ErrorOf([&] { ReadFileBytes(folder.LedgerPath()); }), "I/O error 32");
  EXPECT_EQ(ReadSharingWriters(folder.NativeLedgerPath()), written);
}

TEST(WinForm, ASecondRunOnTheLedgerSaysSoAtStartUpAndItsCloseWritesNothing) {
  ProgramFolder folder;
  folder.WriteSettings();
  const std::string saved = kHeaderLine + "\r\n,,,,,\r\n2008/05/02 08:00:00,,500,,Saved,\r\n";
  WriteNativeFile(folder.NativeLedgerPath(), saved);
  TForm1 first(folder.ProgramPath());
  first.FormShow();
  // This mark exists only in the first form's grid until that form closes, which lets the checks
  // below tell whose close wrote the file.
  first.PressGrid({TMouseButton::mbLeft, false, false, true, {1, 2}});
  {
    TForm1 second(folder.ProgramPath());
    try {
      second.FormShow();
      ADD_FAILURE() << "the second run took the ledger over";
    } catch (const EInOutError& e) {
      // The exception gives a box of three lines: message, ledger path and note. A bare message
      // text gives just the first line, as the next test shows.
      EXPECT_EQ(ErrorBoxText(e),
                "I/O error 32.\n" + folder.LedgerPath() + "\n" + std::string(kLedgerInUseNote));
    }
    // The close must pass without an exception and leave the file alone, although this form's
    // start-up failed.
    second.FormClose();
  }
  EXPECT_EQ(ReadSharingWriters(folder.NativeLedgerPath()), saved);
  first.FormClose();
  EXPECT_EQ(ReadSharingWriters(folder.NativeLedgerPath()),
            kHeaderLine + "\r\n,,,,,\r\n2008/05/02 08:00:00,**,500,,Saved,\r\n");
}

TEST(WinForm, AMailHeldOpenForWritingStopsTheStartUpWithError32) {
  ProgramFolder folder;
  folder.WriteSettings();
  // a.txt is read before b.txt, so its row is already in the grid when the second file fails.
  WriteNativeFile(folder.MailPath(L"a.txt"), Mail("Thu, 1 May 2008 11:00:00 +0900", "1", "s"));
  WriteNativeFile(folder.MailPath(L"b.txt"), Mail("Thu, 1 May 2008 09:00:00 +0900", "2", "t"));
  {
    TForm1 form(folder.ProgramPath());
    {
      // The mail program is still saving b.txt.
      HeldFile writer(folder.MailPath(L"b.txt"), GENERIC_WRITE, FILE_SHARE_READ);
      ASSERT_TRUE(writer.IsOpen());
      EXPECT_EQ(ErrorOf([&] { form.FormShow(); }), "I/O error 32");
    }
    EXPECT_EQ(ErrorBoxText("I/O error 32"), "I/O error 32.");
    // Entry 0 is the heading and entry 1 the anchor, so a.txt's payment is entry 2 and outlives
    // the failed start-up.
    EXPECT_EQ(Column(form.StringGrid1, 0)[2], "2008/05/01 11:00:00");
    EXPECT_EQ(form.StringGrid1.Cell(3, 2), "") << "no balance computed after the failing stage";
    form.FormClose();
  }
  EXPECT_NE(ReadFileBytes(folder.LedgerPath()).find("2008/05/01 11:00:00"), std::string::npos)
      << "with no saved ledger to lose, the close saves what the grid holds";
}

TEST(WinForm, ALedgerHeldOpenForWritingIsNeverReplacedByAGridThatDidNotLoadIt) {
  ProgramFolder folder;
  folder.WriteSettings();
  const std::string saved = kHeaderLine + "\r\n,,,,,\r\n2008/05/02 08:00:00,**,500,,Saved,\r\n";
  WriteNativeFile(folder.NativeLedgerPath(), saved);
  TForm1 form(folder.ProgramPath());
  {
    HeldFile writer(folder.NativeLedgerPath(), GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_EQ(ErrorOf([&] { form.FormShow(); }), "I/O error 32");
  }
  // The writer has let go by now, so the system would permit a write. The form itself has to
  // remember that its grid never received the saved rows.
  form.FormClose();
  EXPECT_EQ(ReadFileBytes(folder.LedgerPath()), saved);
}

TEST(WinForm, AReadOnlyLedgerFailsEveryCloseUntilItIsWritableAgain) {
  ProgramFolder folder;
  folder.WriteSettings();
  const std::string saved = kHeaderLine + "\r\n,,,,,\r\n";
  WriteNativeFile(folder.NativeLedgerPath(), saved);
  ASSERT_TRUE(SetFileAttributesW(folder.NativeLedgerPath().c_str(), FILE_ATTRIBUTE_READONLY));
  TForm1 form(folder.ProgramPath());
  // A read-only ledger loads without an error; the trouble appears at the close.
  form.FormShow();
  form.PressGrid({TMouseButton::mbLeft, false, false, true, {1, 1}});
  EXPECT_EQ(ErrorOf([&] { form.FormClose(); }), "File access denied");
  // The second attempt must fail like the first: a failed close may not count as done, or the mark
  // would be lost silently.
  EXPECT_EQ(ErrorOf([&] { form.FormClose(); }), "File access denied");
  // This plain read succeeds while the form lives, so a read-only ledger is not held open for
  // writing.
  EXPECT_EQ(ReadFileBytes(folder.LedgerPath()), saved);
  ASSERT_TRUE(SetFileAttributesW(folder.NativeLedgerPath().c_str(), FILE_ATTRIBUTE_NORMAL));
  // The same form now saves the mark it kept through both failures, here in the anchor row.
  EXPECT_EQ(ErrorOf([&] { form.FormClose(); }), "no error");
  EXPECT_EQ(ReadSharingWriters(folder.NativeLedgerPath()), kHeaderLine + "\r\n,**,,,,\r\n");
}

TEST(WinForm, AMissingLedgerFolderShowsAsInvalidFilenameAtClose) {
  ProgramFolder folder;
  // The name extends the program folder's path, so no such folder exists. Start-up accepts the
  // missing ledger, and the error comes when the close tries to create the file.
  folder.WriteSettingsSavingTo(folder.ProgramPath() + "-missing");
  TForm1 form(folder.ProgramPath());
  form.FormShow();
  EXPECT_EQ(ErrorOf([&] { form.FormClose(); }), "Invalid filename");
  EXPECT_EQ(ErrorBoxText("Invalid filename"), "Invalid filename.");
}

}  // namespace
