/*
 * Runs the form through its life on a temporary program folder: a test writes settings, mails or a
 * ledger, then calls FormShow for the start-up, PressGrid for clicks and FormClose for the save,
 * and compares the grid and the files with what it expects. Injected file faults stop a stage
 * midway, which shows what the grid keeps and whether the close may still write. One test adds a
 * second process, since the ledger belongs to one run at a time.
 */
#include "app/Unit1.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/InOutError.h"
#include "platform/NativePath.h"
#include "platform/TextFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/ProgramFolder.h"

namespace {

// A Shift-JIS notification mail: "Date: " line, amount line and merchant line.
std::string Mail(const std::string& date, const std::string& amount, const std::string& merchant) {
  // The text ends in CR LF, so the results of several calls can be joined into one file that holds
  // several mails.
  return "Date: " + date +
         "\r\n"
         "\x81\x45\x82\xb2\x97\x98\x97\x70\x8b\xe0\x8a\x7a\x81\x69\x90\xc5\x8d\x9e\x81\x6a\x81"
         "\x46" +
         amount +
         "\x89\x7e\r\n"
         "\x81\x45\x82\xb2\x97\x98\x97\x70\x89\xc1\x96\xbf\x93\x58\x81\x46" +
         merchant + "\r\n";
}

// Item n is the text of row n, with the header as item 0, so a comparison with a whole list also
// checks the row count.
std::vector<std::string> Column(const TStringGrid& grid, int col) {
  std::vector<std::string> texts;
  for (int r = 0; r < grid.RowCount(); ++r) texts.emplace_back(grid.Cell(col, r));
  return texts;
}

GridPress Left(int col, int row) {
  return {TMouseButton::mbLeft, false, false, true, {col, row}};
}

// The expected texts of row 0 in column order, given as bytes because the grid holds double-byte
// text and not the encoding of this source file.
const char* kHeaders[] = {"\x93\xfa\x8e\x9e", "\x8a\x6d\x94\x46", "\x8e\x78\x95\xa5\x82\xa2",
                          "\x97\x61\x8b\xe0\x8e\x63\x8d\x82", "\x89\xc1\x96\xbf\x93\x58\x96\xbc"};

TEST(Form, StartUpWithNothingShowsTheHeaderAndAnEmptyAnchorRow) {
  ProgramFolder folder;
  TForm1 form(folder.ProgramPath());
  form.FormShow();
  const TStringGrid& grid = form.StringGrid1;
  ASSERT_EQ(grid.RowCount(), 2);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(grid.Cell(c, 0), kHeaders[c]);
    EXPECT_EQ(grid.Cell(c, 1), "");
  }
  // With 2 rows and the default of 15 kept in view the difference is -13; the top row stops at 1,
  // just below the header.
  EXPECT_EQ(grid.View().TopRow(), 1);
  const int widths[] = {130, 30, 64, 64, 330};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.View().ColWidth(c), widths[c]);
  // The current cell starts in the check column, which is why a press before any click can already
  // toggle row 1.
  EXPECT_EQ(grid.View().Current(), (TGridCoord{1, 1}));
}

TEST(Form, StartUpTakesOverMailsSortsThemAndComputesBalances) {
  ProgramFolder folder;
  folder.WriteSettings(
      "[LastBalance]\r\nLastBalance=100,000\r\nLastBalanceDate=2008/05/01\r\n"
      "[StoreName]\r\n0=ABC SHOP\tCorner shop\r\n");
  folder.WriteMail("b.txt", Mail("Mon, 12 May 2008 15:40:18 +0900", "1,234", "ABC SHOP"));
  // Two entries with the same time stamp count as one and the first stays, so "Other" is kept and
  // "Duplicate" is dropped although amount and merchant differ.
  folder.WriteMail("a.txt", Mail("Sat, 3 May 2008 09:00:00 +0900", "2,000", "Other") +
                                Mail("Sat, 3 May 2008 09:00:00 +0900", "9,999", "Duplicate"));
  TForm1 form(folder.ProgramPath());
  form.FormShow();
  const TStringGrid& grid = form.StringGrid1;
  EXPECT_EQ(Column(grid, 0),
            (std::vector<std::string>{kHeaders[0], "2008/05/01", "2008/05/03 09:00:00",
                                      "2008/05/12 15:40:18"}));
  EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{kHeaders[2], "", "2,000", "1,234"}));
  // Each balance is the one above it less the row's payment, starting from the anchor row: 100,000
  // - 2,000 = 98,000, then 98,000 - 1,234 = 96,766. This comes out right only once the rows are
  // sorted by date.
  EXPECT_EQ(Column(grid, 3),
            (std::vector<std::string>{kHeaders[3], "100,000", "98,000", "96,766"}));
  EXPECT_EQ(Column(grid, 4), (std::vector<std::string>{kHeaders[4], "", "Other", "Corner shop"}));
}

TEST(Form, TheTopRowKeepsTheLastNumberOfRowRowsInView) {
  struct Case {
    const char* numberOfRow;
    int entries;
    int topRow;
  };
  // The top row is the row count (entries + 2) less NumberOfRow, held between 1 and the largest
  // int. With 4 entries, 0 gives 6, which is past the last row, and -2 gives 8. For -2147483641
  // the sum is exactly 2147483647, and for -2147483642 it is one more and is held there. Text that
  // is no number gives the default of 15.
  const Case cases[] = {{"15", 30, 32 - 15},
                        {"15", 5, 1},
                        {"3", 10, 12 - 3},
                        {"0", 4, 6},
                        {"-2", 4, 8},
                        {"junk", 30, 32 - 15},
                        {"2147483647", 4, 1},
                        // The difference is past the largest int: the top row stops there.
                        {"-2147483648", 4, 2147483647},
                        {"-2147483642", 4, 2147483647},
                        {"-2147483641", 4, 2147483647}};
  for (const Case& c : cases) {
    ProgramFolder folder;
    folder.WriteSettings(std::string("[Position]\r\nNumberOfRow=") + c.numberOfRow + "\r\n");
    std::string mails;
    // The seconds run from 10 to at most 39, so each stamp is valid and different; equal stamps
    // would be dropped as duplicates and spoil the row count.
    for (int i = 0; i < c.entries; ++i)
      mails += Mail("Thu, 1 May 2008 10:00:" + std::to_string(10 + i) + " +0900", "1", "s");
    folder.WriteMail("m.txt", mails);
    TForm1 form(folder.ProgramPath());
    form.FormShow();
    EXPECT_EQ(form.StringGrid1.RowCount(), c.entries + 2);
    EXPECT_EQ(form.StringGrid1.View().TopRow(), c.topRow) << c.numberOfRow << ", " << c.entries;
  }
}

TEST(Form, PressesToggleTheCheckMarkOfTheCurrentRowInColumnOne) {
  ProgramFolder folder;
  folder.WriteSettings();
  folder.WriteMail("m.txt", Mail("Thu, 1 May 2008 10:00:00 +0900", "1", "s") +
                                Mail("Thu, 1 May 2008 11:00:00 +0900", "2", "t"));
  TForm1 form(folder.ProgramPath());
  form.FormShow();
  TStringGrid& grid = form.StringGrid1;
  GridPress right{TMouseButton::mbRight, false, false, true, {3, 3}};

  // A right press leaves the current cell where it is and toggles there, so the cell (3, 3) it
  // names has no effect. The steps below build on each other, as each starts from the current cell
  // and the marks the earlier ones left.
  form.PressGrid(right);
  EXPECT_EQ(grid.Cell(1, 1), "**") << "a press before any click toggles row 1";
  form.PressGrid(Left(1, 2));
  EXPECT_EQ(grid.Cell(1, 2), "**");
  form.PressGrid(Left(1, 0));
  EXPECT_EQ(grid.Cell(1, 0), kHeaders[1]) << "the header is never toggled";
  EXPECT_EQ(grid.Cell(1, 2), "") << "a press on the header toggles the current row";
  GridPress second = Left(1, 2);
  second.DoubleClick = true;
  form.PressGrid(Left(1, 2));
  form.PressGrid(second);
  EXPECT_EQ(grid.Cell(1, 2), "") << "a double-click toggles twice";
  // This moves the current cell to column 2, so the right press that follows finds no check column
  // to toggle.
  form.PressGrid(Left(2, 3));
  EXPECT_EQ(grid.Cell(1, 3), "") << "column 2 is not the check column";
  form.PressGrid(right);
  EXPECT_EQ(grid.Cell(1, 3), "") << "the current column is 2 now";

  grid.SetCell(1, 3, "ok?");
  form.PressGrid(Left(1, 3));
  EXPECT_EQ(grid.Cell(1, 3), "") << "any text counts as a mark";
}

TEST(Form, AToggledMarkIsUnsavedUntilTheLedgerFileIsWritten) {
  ProgramFolder folder;
  folder.WriteSettings();
  TForm1 form(folder.ProgramPath());
  form.FormShow();
  EXPECT_FALSE(form.MarksUnsaved());
  form.PressGrid(Left(2, 1));
  EXPECT_FALSE(form.MarksUnsaved()) << "a press that toggles nothing";
  form.PressGrid(Left(1, 1));
  EXPECT_TRUE(form.MarksUnsaved());
  {
    FaultScope faults;
    InjectFault(FileOp::Open, EACCES);
    // The exception leaves FormClose before the marks count as saved. The same form can be closed
    // again, and the close after this block does write the file.
    EXPECT_THROW(form.FormClose(), EInOutError);
  }
  EXPECT_TRUE(form.MarksUnsaved()) << "a save that failed";
  form.FormClose();
  EXPECT_FALSE(form.MarksUnsaved());
}

TEST(Form, AnUnreadableLedgerStopsTheStartUpAndTheCloseThenSavesNothing) {
  ProgramFolder folder;
  folder.WriteSettings();
  const std::string saved = "2008/05/01 10:00:00,**,500,,Shop,\r\n";
  WriteFileBytes(folder.LedgerPath(), saved);
  folder.WriteMail("m.txt", Mail("Thu, 1 May 2008 11:00:00 +0900", "1", "s"));
  TForm1 form(folder.ProgramPath());
  FaultScope faults;
  // The fault is tied to the ledger's name so that the settings file can still be opened and the
  // start-up gets as far as the ledger stage.
  InjectFault(FileOp::Open, EACCES, "Dunvel.csv");
  try {
    form.FormShow();
    ADD_FAILURE() << "the start-up went on";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "File access denied");
  }
  // The grid has five rows until the tidy step removes the empty ones; a start-up that finishes
  // with no entries leaves 2.
  EXPECT_EQ(form.StringGrid1.RowCount(), 5) << "no mail read, no tidy step";
  EXPECT_EQ(form.StringGrid1.Cell(0, 2), "");
  // The grid never received the saved entry, so a save here would replace the ledger with one that
  // lacks it.
  form.FormClose();
  EXPECT_EQ(ReadFileBytes(folder.LedgerPath()), saved);
}

TEST(Form, AnUnreadableMailStopsTheMailStageAndKeepsTheEntriesBeforeIt) {
  ProgramFolder folder;
  folder.WriteSettings();
  folder.WriteMail("a.txt", Mail("Thu, 1 May 2008 11:00:00 +0900", "1", "s"));
  folder.WriteMail("b.txt", Mail("Thu, 1 May 2008 09:00:00 +0900", "2", "t"));
  folder.WriteMail("c.txt", Mail("Thu, 1 May 2008 10:00:00 +0900", "3", "u"));
  TForm1 form(folder.ProgramPath());
  FaultScope faults;
  // Mails are read in the order of their names: a.txt is already in the grid when b.txt fails, and
  // c.txt is not reached.
  InjectFault(FileOp::Read, EIO, "b.txt");
  try {
    form.FormShow();
    ADD_FAILURE() << "the start-up went on";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), 1117);
    EXPECT_STREQ(e.what(), "I/O error 1117");
  }
  const TStringGrid& grid = form.StringGrid1;
  EXPECT_EQ(Column(grid, 0),
            (std::vector<std::string>{kHeaders[0], "", "2008/05/01 11:00:00", "", ""}))
      << "the first file's entry stays, unsorted and untidied";
  EXPECT_EQ(grid.Cell(3, 2), "") << "no balance computed";
  // Unlike after a failed ledger read, this close writes: the ledger stage had finished, so the
  // grid lacks nothing that was saved before.
  form.FormClose();
  EXPECT_NE(ReadFileBytes(folder.LedgerPath()).find("2008/05/01 11:00:00"), std::string::npos)
      << "with no saved ledger to lose, the close saves what the grid holds";
}

TEST(Form, ClosingBeforeTheStartUpRanWritesNothing) {
  ProgramFolder folder;
  folder.WriteSettings();
  WriteFileBytes(folder.LedgerPath(), "saved ledger\r\n");
  TForm1 form(folder.ProgramPath());
  form.FormClose();
  EXPECT_EQ(ReadFileBytes(folder.LedgerPath()), "saved ledger\r\n");
}

// Runs a second run of the program on the folder in a process of its own,
// while the caller's run goes on: its start-up's error box text, then
// whether its close left the ledger's bytes as they were.
std::string SecondRun(const ProgramFolder& folder) {
  return RunInChildProcess([&] {
    // The bytes are taken before the start-up, so that a write by the start-up itself would show
    // up as well as one by the close.
    const std::string before = folder.LedgerBytes();
    TForm1 second(folder.ProgramPath());
    std::string report;
    try {
      second.FormShow();
      report = "started";
    } catch (const EInOutError& e) {
      report = ErrorBoxText(e);
    }
    // The toggle makes the grid differ from the file; without it, a close that wrote the same
    // bytes again would pass for one that wrote nothing.
    second.PressGrid(Left(1, 2));
    second.FormClose();
    return report + (folder.LedgerBytes() == before ? "|ledger unchanged" : "|ledger written");
  });
}

TEST(Form, ASecondRunOnTheLedgerSaysSoAtStartUpAndItsCloseWritesNothing) {
  ProgramFolder folder;
  folder.WriteSettings();
  folder.WriteLedger(3);
  {
    TForm1 first(folder.ProgramPath());
    first.FormShow();
    first.PressGrid(Left(1, 3));
    EXPECT_EQ(SecondRun(folder), "I/O error 32.\n" + folder.LedgerPath() + "\n" +
                                     std::string(kLedgerInUseNote) + "|ledger unchanged");
    first.FormClose();
    // A close does not end the run: the form still holds the ledger and can save a later mark. The
    // ledger is free for another process once the form is destroyed at the end of this block.
    first.PressGrid(Left(1, 4));
    first.FormClose();
  }
  EXPECT_EQ(SecondRun(folder), "started|ledger written") << "the first run has ended";
  TForm1 next(folder.ProgramPath());
  next.FormShow();
  EXPECT_EQ(Column(next.StringGrid1, 1),
            (std::vector<std::string>{kHeaders[1], "", "**", "**", "**"}))
      << "the first run's marks of rows 3 and 4, then the later run's of row 2";
}

TEST(Form, ALedgerNotAllUnderstoodIsSavedOnlyOverItsBackup) {
  const std::string saved =
      "2008/05/01 10:00:00,**,500,,Shop,\r\n"
      "2008/5/2 10:00,,700,,a date another program shortened,\r\n";
  struct Case {
    const char* what;
    std::string ledger;
    bool saved;
  };
  // The short date in the second line is not understood, so the close must copy the ledger to the
  // backup before it writes. The other ledger needs no backup, so the fault below does not touch
  // its save.
  const Case cases[] = {
      {"a line not understood", saved, false},
      {"every line understood", "2008/05/01 10:00:00,**,500,,Shop,\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    folder.WriteSettings();
    WriteFileBytes(folder.LedgerPath(), c.ledger);
    TForm1 form(folder.ProgramPath());
    form.FormShow();
    FaultScope faults;
    // The backup cannot be made: its temporary file is refused.
    InjectFault(FileOp::Open, EACCES, "Dunvel-backup.csv");
    std::string shown;
    try {
      form.FormClose();
    } catch (const EInOutError& e) {
      shown = ErrorBoxText(e);
    }
    std::string backup = folder.LedgerPath();
    backup.replace(backup.rfind("Dunvel.csv"), 10, "Dunvel-backup.csv");
    EXPECT_EQ(shown, c.saved ? "" : "File access denied.\n" + backup);
    EXPECT_EQ(ReadFileBytes(folder.LedgerPath()) == c.ledger, !c.saved);
    // A refused backup must leave no temporary file behind, and a save that needs no backup must
    // not make one.
    EXPECT_EQ(folder.LedgerFolderNames(), std::vector<std::string>{"Dunvel.csv"});
    // With the backup possible again, the next close makes it and saves.
    ClearFaults();
    form.FormClose();
    EXPECT_EQ(PlainFileExists(backup), !c.saved);
    if (!c.saved) {
      EXPECT_EQ(ReadFileBytes(backup), c.ledger);
    }
  }
}

TEST(Form, ALedgerFolderOfAPathPast259BytesIsUsedWholeAndNoOtherFileIsWritten) {
  ProgramFolder folder;
  // Each folder name has 150 bytes, within the usual limit of 255 for one name, while the two
  // together take the path past 259.
  std::filesystem::path deep = folder.Root() / std::string(150, 'd') / std::string(150, 'e');
  std::filesystem::create_directories(deep);
  const std::string deepBytes = FromNativePath(deep);
  const std::string ledger = deepBytes + "\\Dunvel.csv";
  ASSERT_GT(ledger.size(), 259u);
  // The file the old program wrote instead: the path cut to 259 bytes.
  std::filesystem::path cut = ToNativePath(ledger.substr(0, 259));
  ProgramFolder::WriteFile(cut, "unrelated");
  folder.WriteSettingsSavingTo(deepBytes);
  folder.WriteMail("m.txt", Mail("Thu, 1 May 2008 11:00:00 +0900", "1", "s"));
  {
    TForm1 form(folder.ProgramPath());
    form.FormShow();
    form.FormClose();
  }
  EXPECT_NE(ReadFileBytes(ledger).find("2008/05/01 11:00:00"), std::string::npos);
  EXPECT_EQ(ProgramFolder::ReadFile(cut), "unrelated");
}

TEST(Form, ErrorBoxesNameTheFileAsTheUserWroteIt) {
  ProgramFolder folder;
  folder.WriteSettings();
  folder.WriteMail("a.txt", Mail("Thu, 1 May 2008 11:00:00 +0900", "1", "s"));
  TForm1 form(folder.ProgramPath());
  FaultScope faults;
  InjectFault(FileOp::Read, EIO, "a.txt");
  try {
    form.FormShow();
    ADD_FAILURE() << "the start-up went on";
  } catch (const EInOutError& e) {
    std::string mailFolder = folder.LedgerPath();
    // The mail folder lies beside the ledger folder, so its path comes from replacing the last 17
    // bytes, "ledger\Dunvel.csv". The box must show this form with backslashes, not the native
    // path that was opened.
    mailFolder.replace(mailFolder.rfind("ledger\\Dunvel.csv"), 17, "mail\\");
    EXPECT_EQ(ErrorBoxText(e), "I/O error 1117.\n" + mailFolder + "a.txt");
  }
}

TEST(Form, ErrorBoxTextEndsInAPeriodWhenTheLastByteSortsAfterOne) {
  struct Case {
    const char* message;
    const char* text;
  };
  // A period is added when the last byte is greater than "." (0x2E): "-" (0x2D) and "!" stay bare,
  // while "/" (0x2F), digits and letters get one. The test is on bytes, not characters, so the
  // last case is decided by its second byte, 0x5C. An empty message stays empty.
  const Case cases[] = {{"File not found", "File not found."},
                        {"I/O error 32", "I/O error 32."},
                        {"Done.", "Done."},
                        {"Really!", "Really!"},
                        {"a-", "a-"},
                        {"/", "/."},
                        {"", ""},
                        {"\x95\x5c", "\x95\x5c."}};
  for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.text) << c.message;
}

}  // namespace
