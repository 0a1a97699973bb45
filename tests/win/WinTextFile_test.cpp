// The file layer on Windows: bytes, sharing with other programs, the
// system's error codes, the atomic replace, the run's hold on its ledger,
// hard links, stale temporary files, the path limit and CP932 names.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileChunks.h"
#include "platform/InOutError.h"
#include "platform/KeptFile.h"
#include "platform/TextFile.h"
#include "tests/support/FilesRead.h"
#include "tests/win/WinFolder.h"

namespace {

// The message of the EInOutError a call raises, or "no error".
std::string ErrorOf(const std::function<void()>& call) {
  // The code stands before the message, as in "32 I/O error 32", so a comparison checks both at
  // once.
  try {
    call();
  } catch (const EInOutError& e) {
    return std::to_string(e.ErrorCode()) + " " + e.what();
  }
  return "no error";
}

TEST(WinTextFile, WritesAndReadsBackEveryByte) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\data.csv";
  std::string bytes;
  // The 256 values include zero, CR, LF and 1A, which a text-mode stream on Windows would
  // translate or take as the end of the file.
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  AppendLine(bytes, "line");
  WriteFileBytes(path, bytes);
  EXPECT_EQ(ReadFileBytes(path), bytes);
  WriteFileBytes(path, "short");
  EXPECT_EQ(ReadFileBytes(path), "short") << "an existing file is emptied first";
  EXPECT_TRUE(PlainFileExists(path));
  // A folder exists but is no plain file, so the answer for it is the same as for a missing name.
  EXPECT_FALSE(PlainFileExists(folder.Bytes()));
  EXPECT_FALSE(PlainFileExists(folder.Bytes() + "\\missing.csv"));
}

TEST(WinTextFile, FailuresCarryTheSystemsErrorCodes) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "sub");
  const std::string base = folder.Bytes();
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* error;
  };
  // Windows keeps a missing file (2) apart from a missing folder (3), and opening a folder as a
  // file gives 5. "Error!" is the text the documents folder test treats as failure; used as a
  // folder name it must end as a plain error 3.
  const Case cases[] = {
      {"read a missing file", [&] { ReadFileBytes(base + "\\none.txt"); }, "2 File not found"},
      {"read in a missing folder", [&] { ReadFileBytes(base + "\\no\\none.txt"); },
       "3 Invalid filename"},
      {"read a folder", [&] { ReadFileBytes(base + "\\sub"); }, "5 File access denied"},
      {"create in a missing folder", [&] { WriteFileBytes(base + "\\no\\x.csv", "x"); },
       "3 Invalid filename"},
      {"create over a folder", [&] { WriteFileBytes(base + "\\sub", "x"); },
       "5 File access denied"},
      {"replace in a missing folder", [&] { ReplaceFileBytes(base + "\\no\\x.csv", "x"); },
       "3 Invalid filename"},
      {"replace in the relative folder Error!",
       [&] { ReplaceFileBytes("Error!\\Dunvel.csv", "x"); }, "3 Invalid filename"},
      {"replace a folder", [&] { ReplaceFileBytes(base + "\\sub", "x"); }, "5 File access denied"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.error) << c.what;
}

// Windows lets two handles coexist only if each one's sharing permits the other's access. The
// three blocks vary the other program's side of that rule.
TEST(WinTextFile, ReadingSharesWithReadersAndIsRefusedWhileAnotherProgramWrites) {
  TempFolder folder;
  std::filesystem::path native = folder.Path() / "mail.txt";
  std::string path = folder.Bytes() + "\\mail.txt";
  WriteNativeFile(native, "Date: x\r\n");
  {
    HeldFile reader(native, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(ReadFileBytes(path), "Date: x\r\n") << "another reader does not stand in the way";
  }
  {
    // This writer shares everything the reader needs, so the refusal comes from ReadFileBytes,
    // whose own open does not share writing.
    HeldFile writer(native, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_EQ(ErrorOf([&] { ReadFileBytes(path); }), "32 I/O error 32");
  }
  {
    // With a sharing mode of 0 even a pure reader shuts out both reading and writing.
    HeldFile exclusive(native, GENERIC_READ, 0);
    ASSERT_TRUE(exclusive.IsOpen());
    EXPECT_EQ(ErrorOf([&] { ReadFileBytes(path); }), "32 I/O error 32");
    EXPECT_EQ(ErrorOf([&] { WriteFileBytes(path, "x"); }), "32 I/O error 32");
  }
  // The refused write must not have emptied the file.
  EXPECT_EQ(ReadFileBytes(path), "Date: x\r\n");
}

// The mail stage's reading: in chunks of the buffer, and refused, before
// anything is read, while another program holds the file open for writing.
TEST(WinTextFile, ChunkedReadingJoinsTheChunksAndIsRefusedWhileAnotherProgramWrites) {
  TempFolder folder;
  std::filesystem::path native = folder.Path() / L"\u8868.txt";
  const std::string bytes = "Date: Mon, 12 May 2008 15:40:18 +0900\r\n";
  WriteNativeFile(native, bytes);
  // A buffer smaller than the mail forces several chunks.
  char buffer[7];
  {
    FilesRead read;
    EXPECT_TRUE(ReadFileChunks(native.native(), read, buffer));
    EXPECT_EQ(read.EndedFiles(), std::vector<std::string>{bytes});
    // Rounded up, 39 bytes in chunks of 7 make (39 + 6) / 7 = 6: five full chunks and one of 4
    // bytes.
    EXPECT_EQ(read.Files().at(0).Chunks, (bytes.size() + 6) / 7);
  }
  {
    HeldFile reader(native, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.IsOpen());
    FilesRead read;
    EXPECT_TRUE(ReadFileChunks(native, read));
    EXPECT_EQ(read.EndedFiles(), std::vector<std::string>{bytes});
  }
  {
    HeldFile writer(native, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.IsOpen());
    FilesRead read;
    EXPECT_EQ(ErrorOf([&] { ReadFileChunks(native, read); }), "32 I/O error 32");
    // No file was even begun, so the receiver needs no undoing after a refusal.
    EXPECT_TRUE(read.Files().empty());
  }
}

// Listed in sorted order for comparison with SortedNames: "-" (2D) comes before "." (2E), so the
// backup is first.
const std::vector<std::wstring> kLedgerAndBackup = {L"Dunvel-backup.csv", L"Dunvel.csv"};

// The names in a folder, sorted.
std::vector<std::wstring> SortedNames(const std::filesystem::path& folder) {
  // The system promises no order for directory entries, so they are sorted before a comparison.
  std::vector<std::wstring> names = NativeNames(folder);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WinTextFile, ReplacePutsTheNewBytesInPlaceAndLeavesNoTemporaryFile) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\Dunvel.csv";
  // With no earlier file there is nothing to back up, so the folder then holds the ledger alone.
  ReplaceFileBytes(path, "first");
  EXPECT_EQ(ReadFileBytes(path), "first");
  EXPECT_EQ(NativeNames(folder.Path()), std::vector<std::wstring>{L"Dunvel.csv"});
  std::filesystem::path native = folder.Path() / "Dunvel.csv";
  ASSERT_TRUE(SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ReplaceFileBytes(path, "second");
  EXPECT_EQ(ReadFileBytes(path), "second");
  EXPECT_EQ(GetFileAttributesW(native.c_str()) & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN)
      << "the replaced file's attributes carry over";
  EXPECT_EQ(SortedNames(folder.Path()), kLedgerAndBackup);
  // The backup holds the bytes from before the second save.
  EXPECT_EQ(ReadFileBytes(folder.Bytes() + "\\Dunvel-backup.csv"), "first");
}

TEST(WinTextFile, AReplacementInPiecesTakesEffectOnlyAtItsCommit) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\Dunvel.csv";
  WriteFileBytes(path, "old");
  // Hold is not called on this run, so ReadFileBytes can look at the ledger throughout; a held one
  // would refuse it with error 32.
  KeptFile run(path);
  {
    // Leaving the block without Commit discards the temporary file. The backup is already made by
    // then and stays.
    FileReplacement replacement(run);
    replacement.Write("new ");
    replacement.Write("bytes");
    EXPECT_EQ(ReadFileBytes(path), "old") << "nothing changes before the commit";
    EXPECT_EQ(NativeNames(folder.Path()).size(), 3u)
        << "the backup, and the pieces in a temporary file";
  }
  EXPECT_EQ(ReadFileBytes(path), "old") << "a replacement left without commit changes nothing";
  EXPECT_EQ(SortedNames(folder.Path()), kLedgerAndBackup);
  {
    // The same run can start another replacement after an abandoned one.
    FileReplacement replacement(run);
    replacement.Write("new ");
    replacement.Write("bytes");
    replacement.Commit();
  }
  EXPECT_EQ(ReadFileBytes(path), "new bytes");
  EXPECT_EQ(SortedNames(folder.Path()), kLedgerAndBackup);
}

TEST(WinTextFile, ARunHoldsItsLedgerOpenAgainstOtherWritersAndRuns) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\Dunvel.csv";
  std::filesystem::path native = folder.Path() / "Dunvel.csv";
  WriteFileBytes(path, "old");
  {
    KeptFile run(path);
    run.Hold();
    // Sharing is checked between handles, not processes, so a second KeptFile in this process
    // stands in for another run.
    KeptFile second(path);
    EXPECT_EQ(ErrorOf([&] { second.Hold(); }), "32 I/O error 32");
    EXPECT_EQ(ErrorOf([&] { ReadFileBytes(path); }), "32 I/O error 32")
        << "a reader that refuses writers is refused";
    // The temporary HeldFile closes at the end of its statement, so a successful open would not
    // disturb the steps that follow.
    EXPECT_FALSE(HeldFile(native, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).IsOpen());
    EXPECT_TRUE(HeldFile(native, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).IsOpen())
        << "a reader that lets others write may read";

    // The run's own saves go through, and the hold stands after each.
    for (const char* bytes : {"first save", "second save"}) {
      // Each commit puts new contents under the ledger's name while the run holds it. The checks
      // after the loop show that no other writer can get in afterwards.
      FileReplacement save(run);
      save.Write(bytes);
      save.Commit();
    }
    EXPECT_EQ(ErrorOf([&] { second.Hold(); }), "32 I/O error 32");
    EXPECT_FALSE(HeldFile(native, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).IsOpen());
  }
  // The end of the block released the hold, without which this read would fail with error 32.
  EXPECT_EQ(ReadFileBytes(path), "second save");
  // Two saves went through, yet the backup is "old" and not "first save": a run backs up the
  // ledger as it was before its first save.
  EXPECT_EQ(ReadFileBytes(folder.Bytes() + "\\Dunvel-backup.csv"), "old");
  KeptFile next(path);
  EXPECT_EQ(ErrorOf([&] { next.Hold(); }), "no error") << "a run that ended holds nothing";

  // A run that found no ledger holds the one its first save makes.
  std::string fresh = folder.Bytes() + "\\fresh.csv";
  KeptFile first(fresh);
  // Holding a missing file raises no error. The hold begins with the save below, and the late run
  // then meets it.
  first.Hold();
  {
    FileReplacement save(first);
    save.Write("made");
    save.Commit();
  }
  KeptFile late(fresh);
  EXPECT_EQ(ErrorOf([&] { late.Hold(); }), "32 I/O error 32");
}

// Moving a new file over the name would leave copy.csv with the old bytes and part the two names.
// Writing into the existing file keeps them together, so both must read "new".
TEST(WinTextFile, ALedgerOfTwoHardLinksIsWrittenInPlace) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\Dunvel.csv";
  std::filesystem::path native = folder.Path() / "Dunvel.csv";
  std::filesystem::path second = folder.Path() / "copy.csv";
  WriteFileBytes(path, "old ledger");
  // Some file systems have no hard links; the test is skipped there instead of failing.
  if (!CreateHardLinkW(second.c_str(), native.c_str(), nullptr))
    GTEST_SKIP() << "no hard links here: " << GetLastError();
  ReplaceFileBytes(path, "new");
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(ReadNativeFileBytes(second), "new") << "the other name keeps the file";
  EXPECT_EQ(ReadFileBytes(folder.Bytes() + "\\Dunvel-backup.csv"), "old ledger");
}

TEST(WinTextFile, ASaveGoesThroughASymbolicLinkToItsTarget) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "shared");
  std::filesystem::path target = folder.Path() / "shared" / "ledger.csv";
  std::filesystem::path link = folder.Path() / "Dunvel.csv";
  WriteNativeFile(target, "old");
  // Making a link takes a privilege or developer mode on Windows; Wine 8
  // says it made one and makes none.
  DWORD attributes = CreateSymbolicLinkW(link.c_str(), target.c_str(), 0)
                         ? GetFileAttributesW(link.c_str())
                         : INVALID_FILE_ATTRIBUTES;
  // GetFileAttributesW describes the link itself and not its target, so the reparse bit shows
  // whether a link was really made.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    GTEST_SKIP() << "no symbolic link could be made here";
  ReplaceFileBytes(folder.Bytes() + "\\Dunvel.csv", "new");
  // A replacement of the link's own name would have left a plain file here and the old bytes in
  // the target.
  EXPECT_NE(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
      << "the link stays";
  EXPECT_EQ(ReadNativeFileBytes(target), "new");
  // The backup takes its folder and name from the target: it is ledger-backup.csv in "shared", not
  // a file beside the link.
  EXPECT_EQ(ReadNativeFileBytes(folder.Path() / "shared" / "ledger-backup.csv"), "old");
}

TEST(WinTextFile, TheFirstHeldSaveRemovesTemporaryFilesWhoseProcessIsGone) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\Dunvel.csv";
  WriteFileBytes(path, "old");
  // A process that has ended: its id is free.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so it is given a modifiable string and not a
  // literal.
  std::wstring command = L"cmd.exe /c exit";
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &startup, &process));
  // Windows keeps a process id in use while a handle to the process is open, so waiting is not
  // enough: both handles are closed before the id counts as gone.
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const std::wstring gone = std::to_wstring(process.dwProcessId);
  const std::wstring own = std::to_wstring(GetCurrentProcessId());
  // The name is "~", the ledger's name, the process id, a number after "-", and ".tmp". Only a
  // file of this form whose process has ended may be removed.
  const std::wstring stale = L"~Dunvel.csv." + gone + L"-0.tmp";
  // Each name misses one condition: the first belongs to this live process, the second lacks the
  // "-" and number, and the third is unrelated.
  const std::wstring kept[] = {L"~Dunvel.csv." + own + L"-3.tmp", L"~Dunvel.csv." + gone + L".tmp",
                               L"notes.txt"};
  WriteNativeFile(folder.Path() / stale, "half");
  for (const auto& name : kept) WriteNativeFile(folder.Path() / name, "other");
  KeptFile run(path);
  run.Hold();
  {
    FileReplacement save(run);
    save.Write("new");
    save.Commit();
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / stale));
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(folder.Path() / name));
}

TEST(WinTextFile, ReplaceLeavesAReadOnlyLedgerAsItWas) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\Dunvel.csv";
  std::filesystem::path native = folder.Path() / "Dunvel.csv";
  WriteFileBytes(path, "old");
  ASSERT_TRUE(SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(ErrorOf([&] { ReplaceFileBytes(path, "new"); }), "5 File access denied");
  EXPECT_EQ(ReadFileBytes(path), "old");
  // The refusal comes before anything is created: neither a backup nor a temporary file is left.
  EXPECT_EQ(NativeNames(folder.Path()), std::vector<std::wstring>{L"Dunvel.csv"});
  // DeleteFile refuses a read-only file, so the attribute is cleared before the temporary folder
  // goes.
  SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WinTextFile, ReplaceOfALedgerHeldOpenWithoutSharingFailsAndKeepsIt) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\Dunvel.csv";
  std::filesystem::path native = folder.Path() / "Dunvel.csv";
  WriteFileBytes(path, "old");
  {
    // A spreadsheet that has the ledger open lets others read it, nothing more.
    HeldFile spreadsheet(native, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(spreadsheet.IsOpen());
    std::string error = ErrorOf([&] { ReplaceFileBytes(path, "new"); });
    // Either code is accepted, as both mean that the other handle blocked the replacement.
    EXPECT_TRUE(error == "5 File access denied" || error == "32 I/O error 32") << error;
  }
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(SortedNames(folder.Path()), kLedgerAndBackup) << "the backup was made first";
}

TEST(WinTextFile, ByteTextPathsAreCp932WhateverTheSystemCodePage) {
  TempFolder folder;
  // "表示.csv": the trail byte of 表 is 0x5C, the byte of "\".
  std::string path = folder.Bytes() + "\\\x95\x5c\x8e\xa6.csv";
  WriteFileBytes(path, "x");
  // The system's own listing shows one file with the full name, so 5C was not taken as a separator
  // and no other code page was used.
  EXPECT_EQ(NativeNames(folder.Path()), std::vector<std::wstring>{L"\u8868\u793a.csv"});
  EXPECT_EQ(ReadFileBytes(path), "x");
  ReplaceFileBytes(path, "y");
  EXPECT_EQ(ReadFileBytes(path), "y");
}

TEST(WinTextFile, APathPastMaxPathIsRefusedAndNeverCut) {
  TempFolder folder;
  std::string path = folder.Bytes() + "\\";
  // The filler brings the path to exactly 259 bytes: a start of 60 bytes gets 195 letters and the
  // 4 of ".csv".
  path += std::string(259 - path.size() - 4, 'n') + ".csv";
  ASSERT_EQ(path.size(), 259u);
  WriteFileBytes(path, "unrelated");
  // The longer path begins with the whole name of the existing file. If it were cut to 259, the
  // write and the replace would hit that file and the read would return "unrelated".
  const std::string longer = path + "-beyond";
  EXPECT_EQ(ErrorOf([&] { WriteFileBytes(longer, "x"); }), "3 Invalid filename");
  EXPECT_EQ(ErrorOf([&] { ReplaceFileBytes(longer, "x"); }), "3 Invalid filename");
  EXPECT_EQ(ErrorOf([&] { ReadFileBytes(longer); }), "3 Invalid filename");
  EXPECT_EQ(ReadFileBytes(path), "unrelated");
  // A refused replace must not leave a backup or a temporary file either.
  EXPECT_EQ(NativeNames(folder.Path()).size(), 1u);
}

}  // namespace
