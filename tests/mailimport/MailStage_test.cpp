#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "mailimport/MailReader.h"
#include "platform/InOutError.h"
#include "platform/NativePath.h"
#include "settings/Settings.h"
#include "tests/mailimport/MailText.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Entries = std::vector<Entry>;

// A fresh mail folder, removed with its content when the test ends.
class MailFolder {
 public:
  const fs::path& Path() const { return folder_.Path(); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path() / name, std::ios::binary) << bytes;
  }

  // The settings of a mail folder given as TovanMailPath: the byte text with
  // its "\" appended.
  ProgramSettings Settings(const std::string& extension = ".txt") const {
    ProgramSettings settings = TestSettings();
    settings.MailDir = folder_.Bytes() + "\\";
    settings.MailExt = extension;
    return settings;
  }

 private:
  TempFolder folder_;
};

std::string Mail(const std::string& date, const std::string& amount, const std::string& merchant,
                 MailForm form) {
  return EncodeMail("Date: " + date + "\nSubject: notice\n\n・ご利用金額（税込）：" + amount +
                        "円\n・ご利用加盟店：" + merchant + "\n",
                    form);
}

Entries ReadStage(const ProgramSettings& settings) {
  LedgerGrid ledger;
  ReadMailStage(ledger, settings);
  return AppendedEntries(ledger);
}

TEST(MailStage, ReadsThePlainFilesEndingInTheExtensionInNameOrder) {
  MailFolder folder;
  folder.Write("1-ascii.txt",
               EncodeMail(MailSource("notice-ascii-merchant.eml"), MailForm::ShiftJis));
  folder.Write(
      "2-japanese.TXT",
      EncodeMail(MailSource("notice-japanese-merchant.eml"), MailForm::Iso2022Jp) +
          Mail("Mon, 12 May 2008 15:40:18 +0900", "9,999", "Later file", MailForm::ShiftJis));
  folder.Write("3-other.eml",
               Mail("Tue, 1 Jul 2008 10:00:00 +0900", "300", "EML", MailForm::ShiftJis));
  folder.Write(".4-hidden.txt",
               Mail("Tue, 1 Jul 2008 11:00:00 +0900", "400", "Hidden", MailForm::ShiftJis));
  fs::create_directory(folder.Path() / "5-folder.txt");
  std::ofstream(folder.Path() / "5-folder.txt" / "inner.txt", std::ios::binary)
      << Mail("Tue, 1 Jul 2008 12:00:00 +0900", "500", "Inner", MailForm::ShiftJis);
  // A name with no Shift-JIS form is still read, by its own path.
  folder.Write("6-\xF0\x9F\x93\xA7.txt",
               Mail("Wed, 2 Jul 2008 08:30:00 +0900", "600", "Mailbox", MailForm::ShiftJis));
  folder.Write("7-notes",
               Mail("Thu, 3 Jul 2008 10:00:00 +0900", "700", "Notes", MailForm::ShiftJis));

  const Entry ascii{"2008/05/12 15:40:18", "1,234", "Corner shop"};
  const Entry japanese{"2008/06/04 09:05:33", "5,800",
                       "\x26\x24\x34\x4D\x78\x4D\x51\x32\x43\x4C\x41\x45\x39\x21\x27"
                       "\x3B\x33\x45\x44\x3D\x71\x45\x39\x1B\x28\x42"};
  const Entry mailbox{"2008/07/02 08:30:00", "600", "Mailbox"};
  EXPECT_EQ(ReadStage(folder.Settings()), (Entries{ascii, japanese, mailbox}))
      << "the later file's mail with the same stamp adds nothing";
  EXPECT_EQ(ReadStage(folder.Settings(".eml")), (Entries{{"2008/07/01 10:00:00", "300", "EML"}}));
}

TEST(MailStage, AFolderWithoutMailsAddsNothing) {
  MailFolder folder;
  EXPECT_EQ(ReadStage(folder.Settings()), Entries{}) << "empty folder";
  folder.Write("notes.doc", Mail("Tue, 1 Jul 2008 10:00:00 +0900", "300", "X", MailForm::ShiftJis));
  EXPECT_EQ(ReadStage(folder.Settings()), Entries{}) << "no matching name";
  ProgramSettings missing = folder.Settings();
  missing.MailDir = FromNativePath(folder.Path() / "missing") + "\\";
  EXPECT_EQ(ReadStage(missing), Entries{}) << "missing folder";
}

TEST(MailStage, AFileThatCannotBeOpenedStopsTheStageAndKeepsEarlierEntries) {
  struct Case {
    int err;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {EACCES, 5, "File access denied"},
      // The file was removed after the folder was listed.
      {ENOENT, 2, "File not found"},
      {EMFILE, 4, "Too many open files"},
  };
  MailFolder folder;
  folder.Write("a.txt",
               Mail("Thu, 1 May 2008 11:00:00 +0900", "1,000", "First", MailForm::ShiftJis));
  folder.Write("b.txt",
               Mail("Thu, 1 May 2008 09:00:00 +0900", "2,000", "Second", MailForm::ShiftJis));
  folder.Write("c.txt",
               Mail("Thu, 1 May 2008 10:00:00 +0900", "3,000", "Third", MailForm::ShiftJis));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    LedgerGrid ledger;
    FaultScope faults;
    InjectFault(FileOp::Open, c.err, "/b.txt");
    try {
      ReadMailStage(ledger, folder.Settings());
      ADD_FAILURE() << "the stage went on";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(FaultsFired(), 1);
    EXPECT_EQ(AppendedEntries(ledger), (Entries{{"2008/05/01 11:00:00", "1,000", "First"}}))
        << "the first file's entry stays; the third file is not read";
  }
}

TEST(MailStage, ReadMailFileRaisesTheRunTimesErrorForAPathItCannotRead) {
  MailFolder folder;
  fs::create_directory(folder.Path() / "mail.txt");
  struct Case {
    fs::path path;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {folder.Path() / "absent.txt", 2, "File not found"},
      {folder.Path() / "absent" / "m.txt", 3, "Invalid filename"},
      {folder.Path() / "mail.txt", 5, "File access denied"},
  };
  for (const Case& c : cases) {
    LedgerGrid ledger;
    try {
      ReadMailFile(ledger, TestSettings(), c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code) << c.path;
      EXPECT_STREQ(e.what(), c.message) << c.path;
    }
    EXPECT_EQ(ledger.RowCursor, kAnchorRow);
  }
}

}  // namespace
