#include "app/FormHost.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/TextFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/TempFolder.h"

namespace {

// One error box as the host asked for it.
struct Box {
  std::string caption;
  std::string text;
  friend bool operator==(const Box&, const Box&) = default;
};
void PrintTo(const Box& box, std::ostream* out) {
  *out << "[" << box.caption << "] " << box.text;
}

// A form on a folder that is its program folder, its mail folder (with no
// mail in it), its ledger folder and HOME, hosted for a window that records
// what the host asks of it.
class HostedForm : private FormWindow {
 public:
  HostedForm() {
    ::setenv("HOME", folder_.Path().c_str(), 1);
    WriteFileBytes(folder_.Bytes() + "\\Dunvel.ini",
                   "[FileSearch]\r\nTovanMailPath=" + folder_.Bytes() +
                       "\r\n[SaveDir]\r\nCsvSaveDir=" + folder_.Bytes() + "\r\n");
  }

  std::string LedgerPath() const { return folder_.Bytes() + "\\Dunvel.csv"; }
  std::filesystem::path LedgerFile() const { return folder_.Path() / "Dunvel.csv"; }
  std::string SettingsPath() const { return (folder_.Path() / "Dunvel.ini").native(); }
  TForm1& Form() { return form_; }
  FormHost& Host() { return host_; }
  const std::vector<Box>& Boxes() const { return boxes_; }
  int GridChanges() const { return gridChanges_; }
  // The times the save timer was started with, in order.
  const std::vector<int>& SaveTimers() const { return saveTimers_; }

  // A left click on the check cell of a row.
  void ClickCheck(int row) {
    host_.PressGrid({TMouseButton::mbLeft, false, false, true, {1, row}});
  }

 private:
  void ShowErrorBox(std::string_view caption, std::string_view text) override {
    boxes_.push_back({std::string(caption), std::string(text)});
  }
  void GridChanged() override { ++gridChanges_; }
  void StartSaveTimer(int milliseconds) override { saveTimers_.push_back(milliseconds); }

  TempFolder folder_;
  TForm1 form_{folder_.Bytes() + "\\Dunvel"};
  FormHost host_{form_, *this};
  std::vector<Box> boxes_;
  int gridChanges_ = 0;
  std::vector<int> saveTimers_;
};

// The ledger line of the anchor row, marked.
constexpr std::string_view kMarkedAnchor = "\r\n,**,,,,\r\n";

const std::string kTitle(kApplicationTitle);
// A part of the names of the temporary files a save writes the new ledger to.
constexpr const char* kTemporaryLedger = ".Dunvel.csv.";

// The size of the process's address space, from /proc/self/status.
std::size_t VirtualMemoryBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

TEST(FormHost, TheStartUpRunsAtTheFirstShowOnlyAndTheWindowShowsTheGridAfterIt) {
  HostedForm hosted;
  WriteFileBytes(hosted.LedgerPath(), "header\r\n,,,,,\r\n2008/05/02 08:00:00,**,500,,Shop,\r\n");
  EXPECT_FALSE(hosted.Form().StartUpRan());
  hosted.Host().WindowShown();
  EXPECT_TRUE(hosted.Form().StartUpRan());
  EXPECT_EQ(hosted.Form().StringGrid1.Cell(0, 2), "2008/05/02 08:00:00");
  EXPECT_EQ(hosted.GridChanges(), 1);

  // A restore after minimising, or a show after hiding, reads nothing again.
  hosted.Form().StringGrid1.SetCell(0, 2, "kept");
  hosted.Host().WindowShown();
  EXPECT_EQ(hosted.Form().StringGrid1.Cell(0, 2), "kept");
  EXPECT_EQ(hosted.GridChanges(), 1);
  EXPECT_TRUE(hosted.Boxes().empty());
}

TEST(FormHost, AStartUpErrorIsShownAndTheWindowShowsTheGridAsTheErrorLeftIt) {
  HostedForm hosted;
  WriteFileBytes(hosted.LedgerPath(), "header\r\n,,,,,\r\n2008/05/02 08:00:00,**,500,,Shop,\r\n");
  FaultScope faults;
  InjectFault(FileOp::Open, EACCES, "Dunvel.csv");
  hosted.Host().WindowShown();
  EXPECT_EQ(hosted.Boxes(),
            (std::vector<Box>{{kTitle, "File access denied.\n" + hosted.LedgerPath()}}));
  EXPECT_EQ(hosted.GridChanges(), 1);
  EXPECT_EQ(hosted.Form().StringGrid1.RowCount(), 5) << "the later stages did not run";

  hosted.Host().WindowShown();
  EXPECT_EQ(hosted.Boxes().size(), 1u) << "the start-up runs once, failed or not";
}

TEST(FormHost, ASaveThatFailsIsShownOnlyWhereABoxMayBeShown) {
  struct Case {
    const char* name;
    bool closeRequest;  // else SaveNow with mayShowError
    bool fails;
    bool boxAllowed;
    bool saved;
    std::vector<Box> boxes;
    bool asked;  // whether mayShowError was asked
  };
  // Named with the folder of each case's own form.
  const Box denied{kTitle, "File access denied.\n"};
  const Case cases[] = {
      {"a close request that saves", true, false, true, true, {}, false},
      {"a close request that fails", true, true, true, false, {denied}, false},
      {"a save that works asks nothing", false, false, true, true, {}, false},
      {"a failed save where a box may show", false, true, true, false, {denied}, true},
      {"a failed save where none may", false, true, false, false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostedForm hosted;
    hosted.Host().WindowShown();
    hosted.Form().StringGrid1.SetCell(1, 1, "**");
    FaultScope faults;
    if (c.fails) InjectFault(FileOp::Open, EACCES);
    bool asked = false;
    bool saved = c.closeRequest ? hosted.Host().CloseRequested() : hosted.Host().SaveNow([&] {
      asked = true;
      return c.boxAllowed;
    });
    EXPECT_EQ(saved, c.saved);
    std::vector<Box> boxes = c.boxes;
    for (Box& box : boxes) box.text += hosted.LedgerPath();
    EXPECT_EQ(hosted.Boxes(), boxes);
    EXPECT_EQ(asked, c.asked);
    if (c.saved) {
      EXPECT_NE(ReadFileBytes(hosted.LedgerPath()).find("\r\n,**,,,,\r\n"), std::string::npos);
    } else {
      EXPECT_FALSE(PlainFileExists(hosted.LedgerPath()));
    }
  }
}

TEST(FormHost, EveryCloseRequestSavesAgainUntilOneSucceeds) {
  HostedForm hosted;
  hosted.Host().WindowShown();
  FaultScope faults;
  InjectFault(FileOp::Open, EACCES, "", 2);
  EXPECT_FALSE(hosted.Host().CloseRequested());
  EXPECT_FALSE(hosted.Host().CloseRequested());
  EXPECT_EQ(hosted.Boxes().size(), 2u);
  EXPECT_TRUE(hosted.Host().CloseRequested());
  EXPECT_EQ(hosted.Boxes().size(), 2u);
  EXPECT_TRUE(PlainFileExists(hosted.LedgerPath()));
}

TEST(FormHost, AToggleSavesTheLedgerWhenTheSaveTimerRunsOutOneSaveForABurst) {
  HostedForm hosted;
  hosted.Host().WindowShown();
  hosted.ClickCheck(1);
  hosted.ClickCheck(1);
  hosted.ClickCheck(1);
  EXPECT_EQ(hosted.SaveTimers(), std::vector<int>{FormHost::kSaveDelayMs})
      << "one timer for a burst";
  EXPECT_FALSE(PlainFileExists(hosted.LedgerPath())) << "nothing is written at the click";

  hosted.Host().SaveTimerFired();
  const std::string saved = ReadFileBytes(hosted.LedgerPath());
  EXPECT_NE(saved.find(kMarkedAnchor), std::string::npos) << saved;
  ASSERT_TRUE(hosted.Host().CloseRequested());
  EXPECT_EQ(ReadFileBytes(hosted.LedgerPath()), saved) << "the bytes a close writes";

  // A press that toggles nothing starts no timer; the next toggle starts one.
  hosted.Host().PressGrid({TMouseButton::mbLeft, false, false, true, {2, 1}});
  EXPECT_EQ(hosted.SaveTimers().size(), 1u);
  hosted.ClickCheck(1);
  EXPECT_EQ(hosted.SaveTimers().size(), 2u);
  EXPECT_TRUE(hosted.Boxes().empty());
}

TEST(FormHost, ASaveTimerAfterAnotherSaveWritesNothing) {
  HostedForm hosted;
  hosted.Host().WindowShown();
  hosted.ClickCheck(1);
  ASSERT_TRUE(hosted.Host().SaveNow([] { return true; }));  // as at the session's end
  ASSERT_TRUE(std::filesystem::remove(hosted.LedgerFile()));
  hosted.Host().SaveTimerFired();
  EXPECT_FALSE(PlainFileExists(hosted.LedgerPath()));
}

TEST(FormHost, AFailingSaveAfterAToggleIsShownOnceUntilASaveWorks) {
  HostedForm hosted;
  WriteFileBytes(hosted.LedgerPath(), "header\r\n,,,,,\r\n");
  hosted.Host().WindowShown();
  const Box full{kTitle, "Disk full.\n" + hosted.LedgerPath()};
  FaultScope faults;
  auto toggleAndSave = [&] {
    hosted.ClickCheck(1);
    hosted.Host().SaveTimerFired();
  };

  // The disk fills while the new ledger is written beside the old one.
  InjectFault(FileOp::Write, ENOSPC, kTemporaryLedger, 3);
  toggleAndSave();
  toggleAndSave();
  EXPECT_EQ(hosted.Boxes(), std::vector<Box>{full});
  EXPECT_FALSE(hosted.Host().CloseRequested()) << "a close request shows its failure";
  EXPECT_EQ(hosted.Boxes().size(), 2u);
  EXPECT_EQ(ReadFileBytes(hosted.LedgerPath()), "header\r\n,,,,,\r\n");
  EXPECT_EQ(hosted.SaveTimers().size(), 2u) << "each toggle after a failed save starts the timer";

  toggleAndSave();  // the faults are used up: this save works
  EXPECT_NE(ReadFileBytes(hosted.LedgerPath()).find(kMarkedAnchor), std::string::npos);
  EXPECT_EQ(hosted.Boxes().size(), 2u);

  InjectFault(FileOp::Write, ENOSPC, kTemporaryLedger);
  toggleAndSave();
  EXPECT_EQ(hosted.Boxes().size(), 3u) << "a failure after a save that worked is shown again";
}

TEST(FormHost, AStartUpThatDidNotTakeTheLedgerOverNeverWritesIt) {
  HostedForm hosted;
  const std::string saved = "header\r\n,,,,,\r\n2008/05/02 08:00:00,**,500,,Shop,\r\n";
  WriteFileBytes(hosted.LedgerPath(), saved);
  {
    FaultScope faults;
    InjectFault(FileOp::Open, EACCES, "Dunvel.csv");
    hosted.Host().WindowShown();
  }
  hosted.ClickCheck(1);
  hosted.Host().SaveTimerFired();
  EXPECT_TRUE(hosted.Host().SaveAtExit());
  EXPECT_EQ(ReadFileBytes(hosted.LedgerPath()), saved);
}

TEST(FormHost, ASaveAtExitWritesWhatACloseWritesAndAFailureGoesToStandardError) {
  HostedForm hosted;
  hosted.Host().WindowShown();
  hosted.ClickCheck(1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(hosted.Host().SaveAtExit());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::string saved = ReadFileBytes(hosted.LedgerPath());
  EXPECT_NE(saved.find(kMarkedAnchor), std::string::npos);

  hosted.ClickCheck(1);
  FaultScope faults;
  InjectFault(FileOp::Write, ENOSPC, kTemporaryLedger);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(hosted.Host().SaveAtExit());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Dunvel: the ledger was not saved: Disk full.\n" + hosted.LedgerPath() + "\n");
  EXPECT_TRUE(hosted.Boxes().empty()) << "no box at the program's end";
  EXPECT_EQ(ReadFileBytes(hosted.LedgerPath()), saved) << "the ledger file stays as it was";
}

// The start-up runs out of memory (a settings file of 1 GiB under a limit of
// a quarter of that): the box shows the run time's words, not the name of
// the C++ exception. In a child process, so that the limit binds it alone.
TEST(FormHost, MemoryThatRunsOutIsShownAsTheRunTimeWordsIt) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer's allocator stops the program instead of failing";
#endif
  const std::string shown = RunInChildProcess([]() -> std::string {
    HostedForm hosted;
    std::string settings = hosted.SettingsPath();
    if (::truncate(settings.c_str(), off_t{1} << 30) != 0) return "no settings file of 1 GiB";
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = VirtualMemoryBytes() + (std::size_t{256} << 20);
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return "no memory limit";
    hosted.Host().WindowShown();
    std::string boxes;
    for (const Box& box : hosted.Boxes()) boxes += box.text + "\n";
    return boxes;
  });
  EXPECT_EQ(shown, "Out of memory.\n");
}

}  // namespace
