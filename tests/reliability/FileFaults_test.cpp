// Every file operation of the start-up sequence and of the close action,
// failing in turn: the error shown is the run time's message for the code,
// the ledger file on disk is as it was when the operation failed, no
// temporary file stays, the backup holds the ledger as the run found it
// (unless making it was what failed), and the next start-up shows every
// entry, mark and balance it would have shown had nothing failed.
#include <errno.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/InOutError.h"
#include "tests/reliability/World.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultInjection.h"

namespace {

// The mails: b.txt and c.txt were taken over at an earlier start and are in
// the ledger file; a.txt is new.
void WriteWorld(const ProgramFolder& folder) {
  WriteWorldSettings(folder);
  folder.WriteMail("b.txt", SjisMail("Sat, 10 May 2008 09:30:00 +0900", "2,500", "ABC SHOP"));
  folder.WriteMail("c.txt", JisMail("Sun, 11 May 2008 18:05:41 +0900", "300", "TOVAN MART"));
  TForm1 earlier(folder.ProgramPath());
  earlier.FormShow();
  earlier.PressGrid({TMouseButton::mbLeft, false, false, true, {1, 2}});  // a confirmed entry
  earlier.FormClose();
  folder.WriteMail("a.txt", SjisMail("Mon, 12 May 2008 15:40:18 +0900", "1,234", "Shop, B"));
}

// What a start-up without faults shows, and the ledger file its close writes.
struct Outcome {
  GridCells cells;
  std::string savedLedger;
};

const Outcome& FaultFreeOutcome() {
  static const Outcome outcome = [] {
    ProgramFolder folder;
    WriteWorld(folder);
    TForm1 form(folder.ProgramPath());
    form.FormShow();
    Outcome o{CellsOf(form.StringGrid1), ""};
    form.FormClose();
    o.savedLedger = folder.LedgerBytes();
    return o;
  }();
  return outcome;
}

enum class Action { StartUp, Close };
// What the failing action leaves in the ledger file.
enum class LedgerAfter { Kept, Saved };

struct FaultCase {
  Action action;
  const char* file;       // for the table
  const char* fileMatch;  // the part of the path the fault applies to
  FileOp op;
  int err;
  const char* errName;
  std::string message;  // shown in the error box; empty: no error
  LedgerAfter ledger;
  int skip = 0;        // matching calls let through before the fault
  bool backup = true;  // a close leaves the backup (a start-up never makes one)
};

// The temporary files of the ledger and of its backup.
const char* const kLedgerTemp = "/.Dunvel.csv.";
const char* const kBackupTemp = "/.Dunvel-backup.csv.";

const char* OpName(FileOp op) {
  switch (op) {
    case FileOp::Open:
      return "open";
    case FileOp::OpenFolder:
      return "open folder";
    case FileOp::Read:
      return "read";
    case FileOp::Write:
      return "write";
    case FileOp::Fsync:
      return "flush";
    case FileOp::Rename:
      return "replace";
    case FileOp::Close:
      return "close";
  }
  return "?";
}

#define E(code) code, #code

using enum Action;
using enum LedgerAfter;

const std::vector<FaultCase> kCases = {
    // Start-up sequence.
    {StartUp, "settings file", "Dunvel.ini", FileOp::Open, E(EACCES), "", Kept},
    {StartUp, "settings file", "Dunvel.ini", FileOp::Read, E(EIO), "", Kept},
    {StartUp, "ledger file", "Dunvel.csv", FileOp::Open, E(ENOENT), "File not found", Kept},
    {StartUp, "ledger file", "Dunvel.csv", FileOp::Open, E(ENOTDIR), "Invalid filename", Kept},
    {StartUp, "ledger file", "Dunvel.csv", FileOp::Open, E(EMFILE), "Too many open files", Kept},
    {StartUp, "ledger file", "Dunvel.csv", FileOp::Open, E(EACCES), "File access denied", Kept},
    {StartUp, "ledger file", "Dunvel.csv", FileOp::Open, E(EBUSY), "I/O error 32", Kept},
    {StartUp, "ledger file", "Dunvel.csv", FileOp::Read, E(EIO), "I/O error 1117", Kept},
    {StartUp, "ledger file", "Dunvel.csv", FileOp::Read, E(EINTR), "", Kept},
    {StartUp, "ledger file", "Dunvel.csv", FileOp::Close, E(EIO), "", Kept},
    {StartUp, "mail folder", "/mail", FileOp::OpenFolder, E(EACCES), "", Kept},
    {StartUp, "second mail file", "b.txt", FileOp::Open, E(ENOENT), "File not found", Kept},
    {StartUp, "second mail file", "b.txt", FileOp::Open, E(ENAMETOOLONG), "Invalid filename", Kept},
    {StartUp, "second mail file", "b.txt", FileOp::Open, E(ENFILE), "Too many open files", Kept},
    {StartUp, "second mail file", "b.txt", FileOp::Open, E(EPERM), "File access denied", Kept},
    {StartUp, "second mail file", "b.txt", FileOp::Read, E(EIO), "I/O error 1117", Kept},
    {StartUp, "second mail file", "b.txt", FileOp::Read, E(EAGAIN), "I/O error 33", Kept},
    // Close action: the backup made, then the temporary file, written,
    // flushed, closed and put in place of the ledger file; then the folder
    // flushed. A backup that cannot be made does not stop the save.
    {Close, "ledger file, copied", "ledger/Dunvel.csv", FileOp::Open, E(EACCES), "", Saved, 0,
     false},
    {Close, "ledger file, copied", "ledger/Dunvel.csv", FileOp::Read, E(EIO), "", Saved, 0, false},
    {Close, "backup's temporary file", kBackupTemp, FileOp::Open, E(EACCES), "", Saved, 0, false},
    {Close, "backup's temporary file", kBackupTemp, FileOp::Write, E(ENOSPC), "", Saved, 0, false},
    {Close, "backup's temporary file", kBackupTemp, FileOp::Fsync, E(EIO), "", Saved, 0, false},
    {Close, "backup file", "Dunvel-backup.csv", FileOp::Rename, E(EACCES), "", Saved, 0, false},
    {Close, "temporary file", kLedgerTemp, FileOp::Open, E(ENOTDIR), "Invalid filename", Kept},
    {Close, "temporary file", kLedgerTemp, FileOp::Open, E(EMFILE), "Too many open files", Kept},
    // A folder that takes no new file: the ledger is written in place.
    {Close, "temporary file", kLedgerTemp, FileOp::Open, E(EACCES), "", Saved},
    {Close, "temporary file", kLedgerTemp, FileOp::Open, E(ENOSPC), "Disk full", Kept},
    {Close, "temporary file", kLedgerTemp, FileOp::Open, E(EROFS), "", Saved},
    {Close, "temporary file", kLedgerTemp, FileOp::Write, E(ENOSPC), "Disk full", Kept},
    {Close, "temporary file", kLedgerTemp, FileOp::Write, E(EDQUOT), "Disk full", Kept},
    {Close, "temporary file", kLedgerTemp, FileOp::Write, E(EFBIG), "Disk full", Kept},
    {Close, "temporary file", kLedgerTemp, FileOp::Write, E(EIO), "I/O error 1117", Kept},
    {Close, "temporary file", kLedgerTemp, FileOp::Write, E(EINTR), "", Saved},
    {Close, "temporary file", kLedgerTemp, FileOp::Fsync, E(EIO), "I/O error 1117", Kept},
    {Close, "temporary file", kLedgerTemp, FileOp::Fsync, E(ENOSPC), "Disk full", Kept},
    {Close, "temporary file", kLedgerTemp, FileOp::Close, E(EIO), "I/O error 1117", Kept},
    {Close, "temporary file", kLedgerTemp, FileOp::Close, E(EDQUOT), "Disk full", Kept},
    {Close, "ledger file", "Dunvel.csv", FileOp::Rename, E(EBUSY), "I/O error 32", Kept},
    {Close, "ledger file", "Dunvel.csv", FileOp::Rename, E(EACCES), "File access denied", Kept},
    {Close, "ledger file", "Dunvel.csv", FileOp::Rename, E(ENOSPC), "Disk full", Kept},
    {Close, "ledger file", "Dunvel.csv", FileOp::Rename, E(EXDEV), "I/O error 18", Kept},
    {Close, "ledger folder", "/ledger", FileOp::OpenFolder, E(EMFILE), "", Saved},
    // The flushes of the backup's file and folder and of the ledger's
    // temporary file come first.
    {Close, "ledger folder", "/ledger", FileOp::Fsync, E(EIO), "", Saved, 3},
};

#undef E

// Runs the action under the fault; the message of the error it raised, or "".
std::string RunWithFault(TForm1& form, const FaultCase& c) {
  InjectFault(c.op, c.err, c.fileMatch, 1, c.skip);
  try {
    if (c.action == StartUp)
      form.FormShow();
    else
      form.FormClose();
  } catch (const EInOutError& e) {
    return ErrorBoxText(e.what());
  }
  return "";
}

// The names in the ledger folder, sorted.
std::vector<std::string> SortedNames(const ProgramFolder& folder) {
  std::vector<std::string> names = folder.LedgerFolderNames();
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string> kLedgerAndBackup = {"Dunvel-backup.csv", "Dunvel.csv"};
const std::vector<std::string> kLedgerAlone = {"Dunvel.csv"};

std::string BackupBytes(const ProgramFolder& folder) {
  return ProgramFolder::ReadFile(folder.LedgerFolder() / "Dunvel-backup.csv");
}

std::string Describe(const FaultCase& c) {
  return std::string(c.file) + " " + OpName(c.op) + " " + c.errName;
}

TEST(FileFaults, EveryFailingOperationShowsItsMessageAndLosesNothing) {
  const Outcome& faultFree = FaultFreeOutcome();
  std::cout << "| action | file | operation | errno | shown | ledger file |\n"
               "|---|---|---|---|---|---|\n";
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(Describe(c));
    ProgramFolder folder;
    WriteWorld(folder);
    const std::string before = folder.LedgerBytes();
    {
      TForm1 form(folder.ProgramPath());
      std::string shown;
      {
        FaultScope faults;
        if (c.action == Close) form.FormShow();
        shown = RunWithFault(form, c);
        EXPECT_EQ(FaultsFired(), 1) << "the fault met its operation";
      }
      EXPECT_EQ(shown, c.message.empty() ? "" : ErrorBoxText(c.message));
      EXPECT_EQ(folder.LedgerBytes(), c.ledger == Kept ? before : faultFree.savedLedger);
      bool backup = c.action == Close && c.backup;
      EXPECT_EQ(SortedNames(folder), backup ? kLedgerAndBackup : kLedgerAlone);
      if (backup) {
        EXPECT_EQ(BackupBytes(folder), before);
      }
      std::cout << "| " << (c.action == StartUp ? "start-up" : "close") << " | " << c.file << " | "
                << OpName(c.op) << " | " << c.errName << " | "
                << (shown.empty() ? "no error" : "\"" + shown + "\"") << " | "
                << (c.ledger == Kept ? "unchanged" : "saved") << " |\n";

      // The user closes the window (again, after a failed close) and the run
      // ends; then the next start.
      form.FormClose();
    }
    TForm1 next(folder.ProgramPath());
    next.FormShow();
    EXPECT_EQ(CellsOf(next.StringGrid1), faultFree.cells) << "the next start shows everything";
  }
}

// A ledger that needs several writes, so that the disk can fill in the middle.
void WriteManyMails(const ProgramFolder& folder) {
  std::string mails;
  for (int minute = 0; minute < 60; ++minute)
    mails += SjisMail("Tue, 13 May 2008 10:" + std::string(minute < 10 ? "0" : "") +
                          std::to_string(minute) + ":00 +0900",
                      "1" + std::to_string(minute), std::string(200, 'M'));
  folder.WriteMail("d.txt", mails);
}

TEST(FileFaults, ADiskThatFillsDuringTheSaveKeepsTheOldLedgerWhole) {
  ProgramFolder folder;
  WriteWorld(folder);
  WriteManyMails(folder);
  const std::string before = folder.LedgerBytes();
  TForm1 form(folder.ProgramPath());
  form.FormShow();
  {
    FaultScope faults;
    LimitDiskSpace(".tmp", 4096);
    try {
      form.FormClose();
      ADD_FAILURE() << "the save went through a full disk";
    } catch (const EInOutError& e) {
      EXPECT_EQ(ErrorBoxText(e.what()), "Disk full.");
    }
    EXPECT_EQ(FaultsFired(), 1);
  }
  EXPECT_EQ(folder.LedgerBytes(), before);
  EXPECT_EQ(SortedNames(folder), kLedgerAndBackup);
  EXPECT_EQ(BackupBytes(folder), before);
  form.FormClose();  // room again
  EXPECT_GT(folder.LedgerBytes().size(), 4096u + before.size());
}

TEST(FileFaults, AnInPlaceSaveThatFailsHalfWayLeavesTheBackupAndTheNextCloseSaves) {
  const Outcome& faultFree = FaultFreeOutcome();
  ProgramFolder folder;
  WriteWorld(folder);
  const std::string before = folder.LedgerBytes();
  {
    TForm1 form(folder.ProgramPath());
    form.FormShow();
    {
      FaultScope faults;
      // The folder takes no new file, so the ledger is written in place;
      // the disk fills 20 bytes past the old ledger's end.
      InjectFault(FileOp::Open, EACCES, kLedgerTemp);
      LimitDiskSpace("ledger/Dunvel.csv", static_cast<long long>(before.size()) + 20);
      try {
        form.FormClose();
        ADD_FAILURE() << "the save went through a full disk";
      } catch (const EInOutError& e) {
        EXPECT_EQ(ErrorBoxText(e.what()), "Disk full.");
      }
      EXPECT_EQ(FaultsFired(), 2);
    }
    EXPECT_EQ(folder.LedgerBytes(), faultFree.savedLedger.substr(0, before.size() + 20))
        << "part new";
    EXPECT_EQ(SortedNames(folder), kLedgerAndBackup);
    EXPECT_EQ(BackupBytes(folder), before) << "the ledger as the run found it";
    form.FormClose();  // room again
    EXPECT_EQ(folder.LedgerBytes(), faultFree.savedLedger);
    EXPECT_EQ(BackupBytes(folder), before);
  }
  TForm1 next(folder.ProgramPath());
  next.FormShow();
  EXPECT_EQ(CellsOf(next.StringGrid1), faultFree.cells);
}

// The mount namespace of this process only, so that a mount made in it is
// seen by no other process. False when the system does not allow one.
bool EnterOwnMountNamespace() {
  if (::geteuid() == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
  } else {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Fills the file system of folder until a write fails, then frees one page.
void FillAllButAPage(const std::filesystem::path& folder) {
  std::string filler = (folder / "filler").string();
  {
    std::ofstream out(filler, std::ios::binary);
    std::string block(4096, 'f');
    while (out.write(block.data(), block.size()) && out.flush()) {
    }
  }
  std::filesystem::resize_file(filler, std::filesystem::file_size(filler) / 4096 * 4096 - 4096);
}

// Runs in a child process: the ledger folder on a small file system of its
// own, filled so that the new ledger does not fit. Reports each finding as a
// line on out.
std::string SaveOnASmallFileSystem(const ProgramFolder& folder) {
  if (!EnterOwnMountNamespace()) return "skip: no mount namespace";
  if (::mount("tmpfs", folder.LedgerFolder().c_str(), "tmpfs", 0, "size=128k") != 0)
    return "skip: tmpfs cannot be mounted";
  std::string report;
  WriteWorld(folder);
  WriteManyMails(folder);
  const std::string before = folder.LedgerBytes();
  FillAllButAPage(folder.LedgerFolder());
  TForm1 form(folder.ProgramPath());
  form.FormShow();
  try {
    form.FormClose();
    report += "saved on a full disk\n";
  } catch (const EInOutError& e) {
    report += "shown: " + ErrorBoxText(e.what()) + "\n";
  }
  report += folder.LedgerBytes() == before ? "old ledger whole\n" : "old ledger changed\n";
  report += BackupBytes(folder) == before ? "backup whole\n" : "backup missing\n";
  std::vector<std::string> names = folder.LedgerFolderNames();
  report += "names: " + std::to_string(names.size()) + "\n";
  std::filesystem::remove(folder.LedgerFolder() / "filler");
  form.FormClose();
  report += folder.LedgerBytes().size() > before.size() + 4096 ? "saved with room\n" : "";
  return report;
}

TEST(FileFaults, ARealFullFileSystemKeepsTheOldLedgerWhole) {
  ProgramFolder folder;
  std::string report = RunInChildProcess([&] { return SaveOnASmallFileSystem(folder); });
  if (report.starts_with("skip: ")) GTEST_SKIP() << report.substr(6);
  EXPECT_EQ(report,
            "shown: Disk full.\nold ledger whole\nbackup whole\nnames: 3\nsaved with room\n");
}

}  // namespace
