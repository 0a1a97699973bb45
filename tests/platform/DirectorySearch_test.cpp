#include "platform/DirectorySearch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/FilesAhead.h"
#include "platform/InOutError.h"
#include "platform/System.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/FilesRead.h"
#include "tests/support/HangGuard.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(DirectorySearch, FindsPlainFilesEndingInTheExtensionInByteOrder) {
  TempFolder folder;
  for (const char* name : {"b.txt", "a.TXT", "c.txt.bak", ".hidden.txt", "d.text", "e.Txt",
                           "\xE8\xA1\xA8.txt", "\xF0\x9F\x98\x80.txt"})
    std::ofstream(folder.Path() / name) << name;
  std::filesystem::create_directory(folder.Path() / "folder.txt");

  EXPECT_EQ(FolderContents(folder.Bytes() + "\\", {".txt"}),
            (std::vector<std::string>{"a.TXT", "b.txt", "e.Txt", "\xE8\xA1\xA8.txt",
                                      "\xF0\x9F\x98\x80.txt"}))
      << "a name without a CP932 form (U+1F600) is read by its native path";
  EXPECT_EQ(FolderContents(folder.Bytes(), {""}).size(), 7u)
      << "an empty extension takes every plain file";
  EXPECT_TRUE(FolderContents(folder.Bytes() + "\\missing\\", {".txt"}).empty());
}

// A list of extensions: one listing in one order, each file read once
// however many of the extensions its name ends in.
TEST(DirectorySearch, ReadsEachFileThatEndsInAnyOfTheExtensionsOnce) {
  TempFolder folder;
  const std::string mailExtension = ".\x83\x81\x81\x5b\x83\x8b";  // ".メール" in CP932
  for (const char* name : {"a.eml", "b.txt", "c.EML", "d.mbox", "e.txt.eml", "f.doc", "g.txt",
                           "h.\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB"})
    std::ofstream(folder.Path() / name) << name;
  using Names = std::vector<std::string>;
  struct Case {
    Names extensions;
    Names read;
  };
  const Case cases[] = {
      {{".txt", ".eml"}, {"a.eml", "b.txt", "c.EML", "e.txt.eml", "g.txt"}},
      {{".eml", ".txt"}, {"a.eml", "b.txt", "c.EML", "e.txt.eml", "g.txt"}},
      {{".txt", "txt", ".TXT"}, {"b.txt", "g.txt"}},
      {{".mbox", mailExtension}, {"d.mbox", "h.\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB"}},
      {{".doc", ""},
       {"a.eml", "b.txt", "c.EML", "d.mbox", "e.txt.eml", "f.doc", "g.txt",
        "h.\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB"}},
      {{}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FolderContents(folder.Bytes(), c.extensions), c.read)
        << testing::PrintToString(c.extensions);
}

// The order holds however far into the names the first difference lies:
// within the bytes that every name shares and past them, among bytes of
// 0x80 and up, and where one name is the start of another.
TEST(DirectorySearch, ListsAndReadsNamesInByteOrderWhereverTheyDiffer) {
  const std::vector<std::vector<std::string>> cases = {
      {"Mail 2008-05-12 15.40.18 #2.txt", "Mail 2008-05-12 15.40.18 #10.txt",
       "Mail 2008-05-12 15.40.19 #1.txt", "Mail 2008-05-11 23.59.59 #3.txt"},
      {"abcdefgh.txt", "abcdefghi.txt", "abcdefghij.txt", "abcdefghijklmnopq.txt",
       "abcdefghijklmnopp.txt", "abcdefghijklmnop.txt"},
      {"same-prefix-1234567.txt", "same-prefix-1234568.txt", "same-prefix-12345678.txt",
       "same-prefix-123456789.txt", "same-prefix-1234567\xE8\xA1\xA8.txt"},
      {"\xE8\xA1\xA8\xE7\xA4\xBA-a.txt", "\xE8\xA1\xA8\xE7\xA4\xBA-B.txt", "z.txt", "~.txt"},
  };
  for (const std::vector<std::string>& names : cases) {
    SCOPED_TRACE(names.front());
    TempFolder folder;
    for (const std::string& name : names) std::ofstream(folder.Path() / name) << name;
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());

    EXPECT_EQ(FolderContents(folder.Bytes(), {".txt"}), expected);
  }
}

// Files named m000.txt, m001.txt, ..., each holding its own name.
std::string MailName(std::size_t i) {
  char name[16];
  std::snprintf(name, sizeof name, "m%03zu.txt", i);
  return name;
}

std::vector<std::string> WriteMails(const TempFolder& folder, std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    names.push_back(MailName(i));
    std::ofstream(folder.Path() / names.back(), std::ios::binary) << names.back();
  }
  return names;
}

// What a stage of the folder search did: the files read to their end, and
// the error that stopped it ("" when none did).
struct Outcome {
  std::vector<std::string> Ended;
  std::string Error;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << outcome.Ended.size() << " files, error \"" << outcome.Error << "\"";
}

// A reader that runs an action once, when the first file has been read,
// so that a later file changes while the search is under way. A file
// digested ahead comes as its bytes, kept where they were read; a digester
// refuses (throws for) the bytes refused names.
class ChangingReader final : public ChunkReader {
 public:
  explicit ChangingReader(std::function<void()> change,
                          std::function<bool(std::string_view)> refused = nullptr)
      : change_(std::move(change)), refused_(std::move(refused)) {}
  void Begin() override { read_.Begin(); }
  void Read(std::string_view chunk) override { read_.Read(chunk); }
  void End() override {
    read_.End();
    if (change_) std::exchange(change_, nullptr)();
  }
  std::unique_ptr<FileDigester> MakeDigester() override { return std::make_unique<Kept>(refused_); }
  void TakeDigested(FileDigester& digester) override {
    const std::string& bytes = static_cast<Kept&>(digester).Bytes;
    Begin();
    if (!bytes.empty()) Read(bytes);
    End();
  }
  void FetchAhead(FileDigester& digester) override {
    fetched_.push_back({read_.Files().size(), static_cast<Kept&>(digester).Bytes});
  }
  const FilesRead& Files() const { return read_; }
  // Each file a hint named, by its bytes, with how many files had begun then.
  struct Hint {
    std::size_t Begun;
    std::string Bytes;
  };
  const std::vector<Hint>& Fetched() const { return fetched_; }

 private:
  struct Kept final : FileDigester {
    explicit Kept(const std::function<bool(std::string_view)>& refused) : Refused(refused) {}
    void Digest(std::string_view bytes) override {
      if (Refused && Refused(bytes)) throw std::runtime_error("refused");
      Bytes.assign(bytes);
    }
    const std::function<bool(std::string_view)>& Refused;
    std::string Bytes;
  };

  FilesRead read_;
  std::vector<Hint> fetched_;
  std::function<void()> change_;
  std::function<bool(std::string_view)> refused_;
};

Outcome Search(const TempFolder& folder, const std::function<void()>& change = nullptr,
               const std::function<bool(std::string_view)>& refused = nullptr) {
  ChangingReader reader(change, refused);
  Outcome outcome;
  try {
    HangGuard guard;
    ReadPlainFiles(folder.Bytes(), {{".txt"}}, reader);
  } catch (const EInOutError& error) {
    outcome.Error = error.what();
  }
  outcome.Ended = reader.Files().EndedFiles();
  return outcome;
}

// The files from first on to count.
std::vector<std::string> Slice(const std::vector<std::string>& names, std::size_t first,
                               std::size_t count) {
  return {names.begin() + static_cast<std::ptrdiff_t>(first),
          names.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The cases below are about the files met ahead on helper threads; where
// no thread can be started they would only repeat the cases of the files
// read one by one.
bool FilesAreReadAhead() {
  TempFolder folder;
  WriteMails(folder, 2);
  ClearFaults();
  Search(folder);
  return ThreadsStarted() > 0;
}

// A system file of the kernel's that holds fewer bytes than its size says.
constexpr const char* kShorterThanItsSize = "/sys/devices/system/cpu/online";

// A file beyond those met ahead, changed once the search is under way,
// fails, is skipped or is read as the reader's own calls would have it: the
// stage stops at it with its message and keeps every file before it, or
// skips a file that is no plain file, or reads a larger one in chunks.
TEST(DirectorySearch, AFileReadAheadFailsOrIsSkippedWhereTheReaderWouldStop) {
  if (!FilesAreReadAhead()) GTEST_SKIP() << "no thread could be started: no file is read ahead";
  // The first file the helpers cannot meet while the first is read.
  const std::size_t later = os::kFilesAhead;
  const std::string large(2 * os::kFileAheadBytes + 5, 'x');
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    std::string error;            // "" when the stage goes on
    bool skipped;                 // the file gives nothing and the stage goes on
    const char* needs = nullptr;  // a system file the case links to, where the machine has it
  };
  const Case cases[] = {
      {"removed", [](const fs::path& p) { fs::remove(p); }, "File not found", false},
      {"a folder",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       "File access denied", false},
      {"a FIFO",
       [](const fs::path& p) {
         fs::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
       },
       "", true},
      {"a link to a device",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_symlink("/dev/zero", p);
       },
       "", true},
      {"larger than a read ahead",
       [&](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << large; },
       "", false},
      // A plain file that holds fewer bytes than its size says, as one that
      // is cut while it is read: a link to a system file of the kernel's.
      {"shorter than its size",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_symlink(kShorterThanItsSize, p);
       },
       "I/O error 32", false, kShorterThanItsSize},
  };
  // One helper that only reads, and three that digest what they read whole.
  for (int processors : {1, 4}) {
    for (const Case& c : cases) {
      if (c.needs && !fs::exists(c.needs)) continue;
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(processors);
      TempFolder folder;
      std::vector<std::string> names = WriteMails(folder, later + 3);
      Outcome expected{names, c.error};
      if (!c.error.empty()) expected.Ended = Slice(names, 0, later);
      if (c.skipped)
        expected.Ended.erase(expected.Ended.begin() + static_cast<std::ptrdiff_t>(later));
      if (c.error.empty() && !c.skipped) expected.Ended[later] = large;

      ClearFaults();
      ReportProcessors(processors);
      EXPECT_EQ(Search(folder, [&] { c.change(folder.Path() / names[later]); }), expected);
      EXPECT_EQ(ThreadsStarted(), static_cast<int>(os::HelpersFor(processors)));
    }
  }
  ClearFaults();
}

// The processors counted are those the thread may run on, which the
// threads it starts inherit, not all the machine's.
TEST(DirectorySearch, TheProcessorsCountedAreThoseTheThreadMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &before)) ++cpu;
  CPU_SET(cpu, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned held = os::UsableProcessors();
  ::sched_setaffinity(0, sizeof before, &before);
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(os::UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
}

// One helper where the process may run on one processor, two on two, else
// one for each processor but the reader's, at most eight; the search digests
// ahead where there are two or more.
TEST(DirectorySearch, TheHelpersAreAsManyAsTheProcessorsTheProcessMayRunOnAllow) {
  if (!FilesAreReadAhead()) GTEST_SKIP() << "no thread could be started: no file is read ahead";
  TempFolder folder;
  std::vector<std::string> names = WriteMails(folder, 3 * os::kFilesAhead);
  for (auto [processors, helpers] : {std::pair{1, 1}, {2, 2}, {3, 2}, {4, 3}, {9, 8}, {64, 8}}) {
    SCOPED_TRACE(processors);
    ClearFaults();
    ReportProcessors(processors);
    EXPECT_EQ(Search(folder), (Outcome{names, ""}));
    EXPECT_EQ(ThreadsStarted(), helpers);
    EXPECT_EQ(SearchDigestsAhead(), helpers > 1);
  }
  ClearFaults();
}

// A file whose digesting fails is left to the reader with the bytes its
// helper read, whatever that helper reads next: here every third file.
TEST(DirectorySearch, AFileADigesterRefusesIsLeftToTheReaderWithItsBytes) {
  if (!FilesAreReadAhead()) GTEST_SKIP() << "no thread could be started: no file is read ahead";
  TempFolder folder;
  std::vector<std::string> names = WriteMails(folder, 3 * os::kFilesAhead);
  std::set<std::string_view> refused;
  for (std::size_t i = 0; i < names.size(); i += 3) refused.insert(names[i]);
  ClearFaults();
  ReportProcessors(4);  // three helpers, which digest
  EXPECT_EQ(
      Search(folder, nullptr, [&](std::string_view bytes) { return refused.contains(bytes); }),
      (Outcome{names, ""}));
  EXPECT_EQ(ThreadsStarted(), 3);
  ClearFaults();
}

// The reader is told of a file digested ahead before its turn, never after
// it nor of a file its place held before: every file a hint names is one
// not yet begun, in the order of the hints.
TEST(DirectorySearch, AFileDigestedAheadIsHintedBeforeItsTurn) {
  if (!FilesAreReadAhead()) GTEST_SKIP() << "no thread could be started: no file is read ahead";
  TempFolder folder;
  std::vector<std::string> names = WriteMails(folder, 3 * os::kFilesAhead);
  std::size_t hints = 0;
  for (int processors : {2, 4, 9}) {
    SCOPED_TRACE(processors);
    ClearFaults();
    ReportProcessors(processors);
    ChangingReader reader(nullptr);
    {
      HangGuard guard;
      ReadPlainFiles(folder.Bytes(), {{".txt"}}, reader);
    }
    ASSERT_EQ(reader.Files().EndedFiles(), names);
    hints += reader.Fetched().size();
    std::size_t lastHinted = 0;
    for (const ChangingReader::Hint& hint : reader.Fetched()) {
      auto named = static_cast<std::size_t>(std::find(names.begin(), names.end(), hint.Bytes) -
                                            names.begin());
      ASSERT_LT(named, names.size()) << hint.Bytes;
      EXPECT_GE(named, hint.Begun) << hint.Bytes;
      EXPECT_GT(named, lastHinted) << hint.Bytes;
      lastHinted = named;
    }
  }
  // Whether a helper is ahead of the reader is the machine's timing; over
  // three searches of 384 files some are.
  EXPECT_GT(hints, 0u);
  ClearFaults();
}

// Where the system starts some of the helpers and refuses the next, the
// ones started are stopped and the reader reads every file itself, in
// order, with nothing lost and nothing read twice.
TEST(DirectorySearch, HelpersThatCannotAllStartLeaveEveryFileToTheReader) {
  if (!FilesAreReadAhead()) GTEST_SKIP() << "no thread could be started: no file is read ahead";
  TempFolder folder;
  std::vector<std::string> names = WriteMails(folder, 3 * os::kFilesAhead);
  for (int started = 0; started < 3; ++started) {
    SCOPED_TRACE(started);
    ClearFaults();
    ReportProcessors(4);  // three helpers
    LimitThreads(started);
    EXPECT_EQ(Search(folder), (Outcome{names, ""}));
    EXPECT_EQ(ThreadsStarted(), started);
  }
  ClearFaults();
}

// The process's open files, by number, each as the system names it.
std::map<std::string, std::string> OpenFiles() {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;  // the listing's own, closed by now
    fs::path target = fs::read_symlink(entry.path(), error);
    if (!error) files[entry.path().filename().string()] = target.string();
  }
  return files;
}

// The helpers close every file they open, on tables of open files of their
// own or on the process's, and no file of the process: after a search the
// process holds the same files open as before, each still reading as it
// did, whether the helpers read the files whole or left one to the reader.
TEST(DirectorySearch, ASearchLeavesTheProcesssOpenFilesAsTheyWere) {
  if (!FilesAreReadAhead()) GTEST_SKIP() << "no thread could be started: no file is read ahead";
  TempFolder folder;
  std::vector<std::string> names = WriteMails(folder, 3 * os::kFilesAhead);
  const std::string large(os::kFileAheadBytes + 1, 'x');
  std::ofstream(folder.Path() / names[7], std::ios::binary | std::ios::trunc) << large;
  std::vector<std::string> expected = names;
  expected[7] = large;
  // Open files of the process's own, numbered among the helpers' files.
  TempFolder keptFolder;
  std::vector<os::File> kept;
  for (int k = 0; k < 24; ++k) {
    const fs::path path = keptFolder.Path() / ("kept" + std::to_string(k));
    std::ofstream(path) << k;
    kept.emplace_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(kept.back().IsOpen());
  }
  const std::map<std::string, std::string> before = OpenFiles();

  ClearFaults();
  EXPECT_EQ(Search(folder), (Outcome{expected, ""}));
  EXPECT_EQ(ThreadsStarted(), static_cast<int>(os::HelpersFor(os::UsableProcessors())));
  EXPECT_EQ(OpenFiles(), before);
  for (int k = 0; k < 24; ++k) {
    char bytes[8] = {};
    EXPECT_EQ(::pread(kept[static_cast<std::size_t>(k)].Get(), bytes, sizeof bytes, 0),
              static_cast<ssize_t>(std::to_string(k).size()));
    EXPECT_EQ(std::string(bytes), std::to_string(k));
  }
}

// Every size around the most that is read ahead whole: each file whole,
// in name order.
TEST(DirectorySearch, FilesOfEverySizeAroundTheReadAheadAreReadWhole) {
  TempFolder folder;
  std::vector<std::string> expected;
  std::size_t i = 0;
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, os::kFileAheadBytes - 1, os::kFileAheadBytes,
        os::kFileAheadBytes + 1, kFileChunkBytes, kFileChunkBytes + 1, std::size_t{3}}) {
    std::string bytes(size, static_cast<char>('a' + i));
    std::ofstream(folder.Path() / MailName(i++), std::ios::binary) << bytes;
    expected.push_back(bytes);
  }
  for (std::size_t j = 0; j < 2 * os::kFilesAhead; ++j) {
    std::ofstream(folder.Path() / MailName(i++), std::ios::binary) << j;
    expected.push_back(std::to_string(j));
  }
  EXPECT_EQ(FolderContents(folder.Bytes(), {".txt"}), expected);
}

// Permissions as a user has them (the tests run as root in CI, whom no
// permission stops): a file the user may not read stops the stage with
// "File access denied", among the first files met ahead or past them, and
// the files before it are kept.
TEST(DirectorySearch, AFileTheUserMayNotReadStopsTheStageWhereverItLies) {
  std::optional<TestUser> user = MakeTestUser("dunvel-reader");
  if (!user) GTEST_SKIP() << "not root: no other user to run as";
  const std::string way = FilesAreReadAhead() ? "read ahead" : "read one by one";
  for (std::size_t unreadable : {std::size_t{2}, os::kFilesAhead + 1}) {
    SCOPED_TRACE(unreadable);
    TempFolder folder;
    ::chmod(folder.Path().c_str(), 0755);
    std::vector<std::string> names = WriteMails(folder, os::kFilesAhead + 4);
    for (const std::string& name : names) ::chmod((folder.Path() / name).c_str(), 0644);
    ::chmod((folder.Path() / names[unreadable]).c_str(), 0);

    std::string outcome = RunAsUser(*user, [&] {
      ClearFaults();
      Outcome seen = Search(folder);
      bool kept = seen.Ended == Slice(names, 0, unreadable);
      return seen.Error + (kept ? ", the files before it kept, " : ", other files read, ") +
             (ThreadsStarted() > 0 ? "read ahead" : "read one by one");
    });
    EXPECT_EQ(outcome, "File access denied, the files before it kept, " + way);
  }
}

// A list made ahead, on a thread of its own or, where none can be started,
// when the files are read, reads every file as the search does, in order.
TEST(DirectorySearch, AListMadeAheadReadsTheFilesAsTheSearchDoes) {
  TempFolder folder;
  std::vector<std::string> names = WriteMails(folder, 2 * os::kFilesAhead + 3);
  std::sort(names.begin(), names.end());
  for (bool threads : {true, false}) {
    SCOPED_TRACE(threads ? "listed on a thread" : "no thread");
    ClearFaults();
    if (!threads) LimitThreads(0);
    PlainFileList list(folder.Bytes(), {".txt", ".eml"});
    FilesRead read;
    {
      HangGuard guard;
      ReadPlainFiles(std::move(list), read);
    }
    EXPECT_EQ(read.EndedFiles(), names);
    if (!threads) {
      EXPECT_EQ(ThreadsStarted(), 0);
    }
  }
  ClearFaults();
}

// A folder the system cannot name fails the read, not the making of the
// list: the stages between them run first, as when the folder was listed
// where it is read.
TEST(DirectorySearch, AListThatCannotBeMadeFailsWhereItIsRead) {
  std::string folder(os::kMaxPathUnits + 1, 'a');
  std::optional<PlainFileList> list;
  ASSERT_NO_THROW(list.emplace(folder, std::vector<std::string>{".txt"}));
  FilesRead read;
  try {
    ReadPlainFiles(std::move(*list), read);
    ADD_FAILURE() << "the read did not fail";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), kInvalidFilenameCode);
  }
  EXPECT_TRUE(read.EndedFiles().empty());
}

}  // namespace
