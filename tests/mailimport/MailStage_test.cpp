#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ledger/Ledger.h"
#include "mailimport/MailReader.h"
#include "platform/FileChunks.h"
#include "platform/InOutError.h"
#include "platform/NativePath.h"
#include "platform/TextFile.h"
#include "settings/Settings.h"
#include "tests/mailimport/MailText.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/HangGuard.h"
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

// Three mail files, read in the order a.txt, b.txt, c.txt; the entries of a
// and c, and the mail of b unless b is given.
const Entry kFirst{"2008/05/01 11:00:00", "1,000", "First"};
const Entry kSecond{"2008/05/01 09:00:00", "2,000", "Second"};
const Entry kThird{"2008/05/01 10:00:00", "3,000", "Third"};
void WriteThreeMails(const MailFolder& folder,
                     const std::string& b = Mail("Thu, 1 May 2008 09:00:00 +0900", "2,000",
                                                 "Second", MailForm::ShiftJis)) {
  folder.Write("a.txt",
               Mail("Thu, 1 May 2008 11:00:00 +0900", "1,000", "First", MailForm::ShiftJis));
  folder.Write("b.txt", b);
  folder.Write("c.txt",
               Mail("Thu, 1 May 2008 10:00:00 +0900", "3,000", "Third", MailForm::ShiftJis));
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
  WriteThreeMails(folder);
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
    EXPECT_EQ(AppendedEntries(ledger), Entries{kFirst})
        << "the first file's entry stays; the third file is not read";
  }
}

// The ledger file read on another thread while the mails are read: here a
// reading that ends well after three small mail files have been read, with
// the ledger's rows written or with an error. The mails' entries are
// appended after the ledger's rows and judged against them, as when the
// stage follows the reading; an error of the ledger comes before any of the
// stage's. A reading left to the stage's thread is the same.
TEST(MailStage, MailsReadWhileTheLedgerFileIsReadWaitForIt) {
  const Entry ledgerEntry{kThird.Date, "3,000", "From the ledger"};
  struct Case {
    const char* what;
    bool ledgerFails;
    bool mailFails;  // b.txt cannot be opened
    Entries expected;
    const char* error;
  };
  const Case cases[] = {
      {"both read", false, false, {ledgerEntry, kFirst, kSecond}, ""},
      {"a mail file fails", false, true, {ledgerEntry, kFirst}, "File access denied"},
      {"the ledger file fails", true, false, {}, "Read beyond end of file"},
      {"both fail", true, true, {}, "Read beyond end of file"},
  };
  MailFolder folder;
  WriteThreeMails(folder);
  // On a thread of its own, or left to the stage's (deferred).
  for (const Case& c : cases)
    for (std::launch policy : {std::launch::async, std::launch::deferred}) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(policy == std::launch::async ? "on its own thread" : "deferred");
      FaultScope faults;
      LedgerGrid ledger;
      std::future<void> ledgerRead = std::async(policy, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (c.ledgerFails) throw EInOutError(100);
        ledger.WriteCsvRow(ledgerEntry.Date, "", ledgerEntry.Amount, ledgerEntry.Merchant);
      });
      // Set once the ledger's thread runs: no thread starts while a fault is set.
      if (c.mailFails) InjectFault(FileOp::Open, EACCES, "/b.txt");
      std::string error;
      try {
        HangGuard guard;
        ReadMailStage(ledger, folder.Settings(), ListMailFolder(folder.Settings()),
                      std::move(ledgerRead));
      } catch (const EInOutError& e) {
        error = e.what();
      }
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(AppendedEntries(ledger), c.expected);
    }
}

TEST(MailStage, MailFileExtensionMayNameSeveralExtensions) {
  MailFolder folder;
  folder.Write("a.eml", Mail("Thu, 1 May 2008 11:00:00 +0900", "1,000", "EML", MailForm::ShiftJis));
  folder.Write("b.txt", Mail("Thu, 1 May 2008 09:00:00 +0900", "2,000", "TXT", MailForm::ShiftJis));
  folder.Write("c.mbox",
               Mail("Thu, 1 May 2008 10:00:00 +0900", "3,000", "MBOX", MailForm::ShiftJis));
  const Entry eml{"2008/05/01 11:00:00", "1,000", "EML"};
  const Entry txt{"2008/05/01 09:00:00", "2,000", "TXT"};
  EXPECT_EQ(ReadStage(folder.Settings(".txt;.eml")), (Entries{eml, txt})) << "in name order";
  EXPECT_EQ(ReadStage(folder.Settings(" .TXT ; .eml;")), (Entries{eml, txt}));
  EXPECT_EQ(ReadStage(folder.Settings(".txt")), (Entries{txt})) << "one extension, as before";
  EXPECT_EQ(ReadStage(folder.Settings(".txt;txt")), (Entries{txt})) << "each file once";
}

// The folder was listed, then a mail file was swapped for something that is
// no plain file before it was opened. A FIFO (whose open would wait for a
// writer for ever) or a device is skipped, as the listing skips it; a folder
// is "File access denied" as it is on Windows, where it cannot be opened as
// a file. The other files are read either way.
TEST(MailStage, AFileSwappedForAFifoOrADeviceAfterTheListingIsSkipped) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> swap;
    const char* error;
  };
  const Case cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, ""},
      {"device that never ends", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, ""},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "File access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MailFolder folder;
    WriteThreeMails(folder);
    FaultScope faults;
    const fs::path b = folder.Path() / "b.txt";
    RunBefore(FileOp::Open, "/b.txt", [&] {
      fs::remove(b);
      c.swap(b);
    });
    LedgerGrid ledger;
    std::string error;
    {
      HangGuard guard;
      try {
        ReadMailStage(ledger, folder.Settings());
      } catch (const EInOutError& e) {
        error = e.what();
      }
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(AppendedEntries(ledger), error.empty() ? (Entries{kFirst, kThird}) : Entries{kFirst});
  }
}

// Another program writes a mail file while the start-up reads it: the
// stage stops there with "I/O error 32", as on Windows, where the writer
// holds the file; what the file gave is not kept, and the files after it are
// not read. At the next start the file is whole and gives its entry. A mail
// of a few kilobytes is read in one call and shows a change by its size; a
// long one, read in several, by its size or its modification time.
TEST(MailStage, AFileThatChangesWhileItIsReadStopsTheStageAndAddsNothing) {
  const std::string cut =
      Mail("Thu, 1 May 2008 09:00:00 +0900", "2,000", "ABC SH", MailForm::ShiftJis);
  const std::string whole = cut.substr(0, cut.size() - 2) + "OP\r\n";
  // The same mail after a line longer than one read.
  const std::string longLine = std::string(kFileChunkBytes + kFileChunkBytes / 2, 'x') + "\r\n";
  const std::string longCut = longLine + cut;
  auto rewrite = [](const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  };
  // The same bytes written again, with a later modification time.
  auto sameAgain = [&](const fs::path& p, const std::string& bytes) {
    rewrite(p, bytes);
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(1));
  };
  struct Case {
    const char* what;
    std::string before;  // the file when the stage opens it
    std::function<void(const fs::path&)> change;
    std::string after;  // the file at the next start
  };
  const Case cases[] = {
      {"the rest of the mail written", cut, [&](const fs::path& p) { rewrite(p, whole); }, whole},
      {"the rest of a long mail written", longCut,
       [&](const fs::path& p) { rewrite(p, longLine + whole); }, longLine + whole},
      {"a long mail written again", longCut, [&](const fs::path& p) { sameAgain(p, longCut); },
       longLine + whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MailFolder folder;
    WriteThreeMails(folder, c.before);
    const fs::path b = folder.Path() / "b.txt";
    LedgerGrid ledger;
    {
      FaultScope faults;
      RunBefore(FileOp::Read, "/b.txt", [&] { c.change(b); });
      try {
        ReadMailStage(ledger, folder.Settings());
        ADD_FAILURE() << "the stage went on";
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 32);
        EXPECT_STREQ(e.what(), "I/O error 32");
      }
      EXPECT_EQ(FaultsFired(), 0);
    }
    EXPECT_EQ(AppendedEntries(ledger), Entries{kFirst});
    folder.Write("b.txt", c.after);
    EXPECT_EQ(ReadStage(folder.Settings()),
              (Entries{kFirst, {"2008/05/01 09:00:00", "2,000", "Corner shop"}, kThird}))
        << "the next start";
  }
}

// A figure of this process's memory from /proc/self/status, in KiB: VmRSS
// what is resident now, VmHWM the most that was resident since the start or
// since the peak was last set back.
long MemoryKiB(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field) && line[field.size()] == ':')
      return std::stol(line.substr(field.size() + 1));
  return -1;
}

// A 3 GB mail file (sparse: a mail, 3 GB of NUL bytes, a mail) and a small
// one after it, read by the stage in a child process: the stage reads both
// files to their ends, and its peak memory, above what the process held
// before it, stays within a bound far below the file's size. (The child
// starts with the memory of the test process it was forked from, which
// earlier tests may have left large; the peak is set back to that first.)
TEST(MailStage, ReadsAFileOfThreeGigabytesInBoundedMemory) {
  constexpr off_t kBigFileBytes = off_t{3} << 30;
  constexpr long kBoundKiB = 48 << 10;
  MailFolder folder;
  {
    const std::string head =
        Mail("Thu, 1 May 2008 11:00:00 +0900", "1,000", "Head", MailForm::ShiftJis);
    const std::string tail =
        "\r\n" + Mail("Thu, 1 May 2008 12:00:00 +0900", "2,000", "Tail", MailForm::ShiftJis);
    int fd = ::open((folder.Path() / "big.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    const off_t tailAt = kBigFileBytes - static_cast<off_t>(tail.size());
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), tailAt), static_cast<ssize_t>(tail.size()));
    ASSERT_EQ(::close(fd), 0);
  }
  folder.Write("mail.txt",
               Mail("Thu, 1 May 2008 13:00:00 +0900", "3,000", "Small", MailForm::ShiftJis));
  ASSERT_EQ(fs::file_size(folder.Path() / "big.txt"), static_cast<uintmax_t>(kBigFileBytes));

  const std::string result = RunInChildProcess([&] {
    std::string read;
    LedgerGrid ledger;
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak set back to what is resident
    const long before = MemoryKiB("VmRSS");
    try {
      ReadMailStage(ledger, folder.Settings());
    } catch (const std::exception& e) {
      read = std::string("error: ") + e.what() + "\n";
    }
    read = std::to_string(MemoryKiB("VmHWM") - before) + "\n" + read;
    for (const Entry& e : AppendedEntries(ledger))
      read += e.Date + "|" + e.Amount + "|" + e.Merchant + "\n";
    return read;
  });
  const std::size_t firstLine = result.find('\n');
  ASSERT_NE(firstLine, std::string::npos);
  const long peak = std::stol(result.substr(0, firstLine));
  EXPECT_EQ(result.substr(firstLine + 1),
            "2008/05/01 11:00:00|1,000|Head\n"
            "2008/05/01 12:00:00|2,000|Tail\n"
            "2008/05/01 13:00:00|3,000|Small\n");
  std::cout << "peak memory of the stage: " << peak << " KiB\n";
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, kBoundKiB);
}

// The mails read ahead, on helper threads where the files were read, give
// what reading each file in turn gives: a folder of every saved form,
// several times over (the later copies' entries held by the first's), new
// notices in both forms between them, an empty file, two mails whose dates
// give no time stamp, and a mail too large to be read ahead whole.
TEST(MailStage, MailsReadAheadGiveWhatReadingEachFileInTurnGives) {
  std::vector<std::string> forms;
  std::vector<fs::path> formFiles;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(DUNVEL_SAVED_FORMS) / "mail"))
    formFiles.push_back(entry.path());
  std::sort(formFiles.begin(), formFiles.end());
  for (const fs::path& file : formFiles) forms.push_back(ReadNativeFileBytes(file));
  ASSERT_GT(forms.size(), 10u);

  MailFolder folder;
  std::vector<std::string> names;
  auto write = [&](const std::string& bytes) {
    char name[16];
    std::snprintf(name, sizeof name, "m%04zu.txt", names.size());
    folder.Write(name, bytes);
    names.emplace_back(name);
  };
  for (int round = 0; round < 6; ++round) {
    for (const std::string& form : forms) {
      write(form);
      const std::size_t n = names.size();
      char date[48];
      std::snprintf(date, sizeof date, "Thu, 1 May 2008 %02zu:%02zu:%02zu +0900", 10 + n / 3600,
                    n / 60 % 60, n % 60);
      write(Mail(date, std::to_string(n) + ",000", "Shop " + std::to_string(n),
                 n % 2 == 0 ? MailForm::ShiftJis : MailForm::Iso2022Jp));
    }
  }
  write("");
  write(Mail("sometime", "1", "Undated", MailForm::ShiftJis));
  write(Mail("some other time", "2", "Undated again", MailForm::Iso2022Jp));
  write(Mail("Fri, 2 May 2008 10:00:00 +0900", "3", "Large", MailForm::ShiftJis) +
        std::string(64 << 10, 'x') + "\r\n" +
        Mail("Fri, 2 May 2008 11:00:00 +0900", "4", "After the filler", MailForm::ShiftJis));
  const ProgramSettings settings = folder.Settings();

  LedgerGrid oneByOne;
  for (const std::string& name : names) ReadMailFile(oneByOne, settings, folder.Path() / name);
  const Entries expected = AppendedEntries(oneByOne);
  ASSERT_GT(expected.size(), names.size() / 2);

  // Three helpers, which digest the files they read whole.
  ClearFaults();
  ReportProcessors(4);
  EXPECT_EQ(ReadStage(settings), expected);
  EXPECT_EQ(ThreadsStarted(), 3);
  ClearFaults();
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
