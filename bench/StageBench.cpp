// The start-up stages and the close action, each beside what the system
// needs for the same bytes: reading the ledger file beside reading its bytes,
// the mail stage beside listing the folder and reading every mail file, the
// close action beside writing and flushing the bytes it writes, and the whole
// start-up beside reading every file it reads. Tidy, sort and balance work in
// memory and have no such counterpart; nor have the mails' texts read from
// memory (the helpers' own share of the mail stage), nor a toggle with the
// save that the save timer runs after it. Every case runs on real files in a
// temporary data folder, generated once per size and removed at the end.
//
// The argument of a case is the size: n mail files and an n-entry ledger
// file; for the close action and the toggle, the rows of the grid it writes.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/FormHost.h"
#include "app/Unit1.h"
#include "bench/BenchData.h"
#include "ledger/Balance.h"
#include "ledger/Ledger.h"
#include "ledgerfile/LedgerFile.h"
#include "mailimport/MailReader.h"
#include "platform/NativePath.h"
#include "platform/TextFile.h"
#include "settings/Settings.h"
#include "tests/support/TempFolder.h"

namespace {

// One generated data folder and what it holds.
struct DataFolder {
  std::filesystem::path Path;
  BenchCounts Counts;
  std::string LedgerBytes;  // the ledger file as generated, to put back after a close
  std::string ProgramPath() const { return FromNativePath(BenchProgramPath(Path)); }
};

// The data folders of one run, made on first use under one temporary folder.
class DataFolders {
 public:
  // n mail files and an n-entry ledger file.
  const DataFolder& Mails(int64_t n) { return Get(n, n, "mails-"); }
  // No mail; a ledger file that fills exactly rows grid rows.
  const DataFolder& LedgerOnly(int64_t rows) { return Get(0, rows - 2, "ledger-"); }

 private:
  const DataFolder& Get(int64_t mailFiles, int64_t entries, const std::string& kind) {
    std::string key = kind + std::to_string(mailFiles) + "-" + std::to_string(entries);
    auto found = folders_.find(key);
    if (found != folders_.end()) return found->second;
    BenchShape shape;
    shape.MailFiles = mailFiles;
    shape.LedgerEntries = entries;
    BenchData data(shape);
    DataFolder folder{root_.Path() / key, data.Counts(), data.LedgerFileBytes()};
    WriteBenchFolder(folder.Path, data);
    return folders_.emplace(key, std::move(folder)).first->second;
  }

  TempFolder root_;  // under TMPDIR
  std::map<std::string, DataFolder> folders_;
};

// A form whose settings stage has run on a data folder: the header row, the
// anchor row and the folders are in place, as before stage 4.
std::unique_ptr<TForm1> SettledForm(const DataFolder& folder) {
  auto form = std::make_unique<TForm1>(folder.ProgramPath());
  ReadSettings(folder.ProgramPath(), form->Settings, form->StringGrid1);
  form->Ledger.RowCursor = kAnchorRow;
  return form;
}

// A form after both readers: the grid the tidy step gets.
std::unique_ptr<TForm1> ReadForm(const DataFolder& folder) {
  std::unique_ptr<TForm1> form = SettledForm(folder);
  ReadCsv(form->Ledger, form->Settings, kLedgerFileName);
  ReadMailStage(form->Ledger, form->Settings);
  return form;
}

// Checked once before a case is timed: the program took in every entry of the data.
bool Holds(benchmark::State& state, const DataFolder& folder, const TStringGrid& grid) {
  if (grid.RowCount() == folder.Counts.RowsAfterStartUp()) return true;
  state.SkipWithError("the grid does not hold every entry of the data folder");
  return false;
}

bool StartUpHolds(benchmark::State& state, const DataFolder& folder) {
  TForm1 form(folder.ProgramPath());
  form.FormShow();
  return Holds(state, folder, form.StringGrid1);
}

// The system's limit for a file: open, read its bytes into a reused buffer, close.
int64_t ReadWholeFile(const char* path, std::vector<char>& buffer) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + path);
  int64_t total = 0;
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += n;
  ::close(fd);
  return total;
}

// The system's limit for a folder: list it and read every file in it.
int64_t ReadWholeFolder(const std::string& folder, std::vector<char>& buffer) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) throw std::runtime_error("cannot list " + folder);
  int64_t total = 0;
  std::string path;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    path = folder + "/" + entry->d_name;
    total += ReadWholeFile(path.c_str(), buffer);
  }
  ::closedir(dir);
  return total;
}

// The system's limit for a save: create the file, write the bytes, flush them to disk, close.
void WriteAndFlush(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("cannot write " + path);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("cannot flush " + path);
}

void SetBytes(benchmark::State& state, int64_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytesPerIteration);
}

void LedgerRead(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.Mails(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TForm1> form = SettledForm(folder);
    state.ResumeTiming();
    ReadCsv(form->Ledger, form->Settings, kLedgerFileName);
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  SetBytes(state, static_cast<int64_t>(folder.LedgerBytes.size()));
}

void LedgerReadLimit(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.Mails(state.range(0));
  std::vector<char> buffer(1 << 17);
  std::string path = (folder.Path / "Dunvel.csv").string();
  for (auto _ : state) benchmark::DoNotOptimize(ReadWholeFile(path.c_str(), buffer));
  SetBytes(state, static_cast<int64_t>(folder.LedgerBytes.size()));
}

void MailStage(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.Mails(state.range(0));
  if (!StartUpHolds(state, folder)) return;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TForm1> form = SettledForm(folder);
    ReadCsv(form->Ledger, form->Settings, kLedgerFileName);
    state.ResumeTiming();
    ReadMailStage(form->Ledger, form->Settings);
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}

void MailFolderLimit(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.Mails(state.range(0));
  std::vector<char> buffer(1 << 17);
  int64_t bytes = 0;
  for (auto _ : state) bytes = ReadWholeFolder((folder.Path / "mail").string(), buffer);
  SetBytes(state, bytes);
}

// The mails' texts read from bytes in memory, file by file on one thread,
// with nothing appended to a ledger: the work a helper does for the files it
// digests, without their system calls.
void MailTexts(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.Mails(state.range(0));
  std::unique_ptr<TForm1> form = SettledForm(folder);
  std::vector<std::string> files;
  int64_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path / "mail")) {
    files.push_back(ReadFileBytes(FromNativePath(entry.path())));
    bytes += static_cast<int64_t>(files.back().size());
  }
  MailText text(form->Settings);
  int64_t entries = 0;
  for (auto _ : state) {
    for (const std::string& file : files) {
      text.Begin();
      text.Read(file);
      text.Finish();
      entries += static_cast<int64_t>(text.TakeEntries().size());
    }
  }
  if (entries == 0) state.SkipWithError("the mails gave no entries");
  SetBytes(state, bytes);
}

// Times one in-memory stage on the grid that the stages before it leave.
template <typename Before, typename Stage>
void GridStage(benchmark::State& state, DataFolders& folders, Before before, Stage stage) {
  const DataFolder& folder = folders.Mails(state.range(0));
  std::unique_ptr<TForm1> prepared = ReadForm(folder);
  before(*prepared);
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<LedgerGrid>(prepared->Ledger);
    state.ResumeTiming();
    stage(*form);
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}

void Tidy(benchmark::State& state, DataFolders& folders) {
  GridStage(
      state, folders, [](TForm1&) {}, [](LedgerGrid& ledger) { ledger.Tidy(); });
}

void Sort(benchmark::State& state, DataFolders& folders) {
  GridStage(
      state, folders, [](TForm1& form) { form.Ledger.Tidy(); },
      [](LedgerGrid& ledger) { SortGridByCol(ledger.StringGrid1, kDateCol); });
}

void Balance(benchmark::State& state, DataFolders& folders) {
  GridStage(
      state, folders,
      [](TForm1& form) {
        form.Ledger.Tidy();
        SortGridByCol(form.StringGrid1, kDateCol);
      },
      [](LedgerGrid& ledger) { ComputeBalances(ledger.StringGrid1); });
}

// A form after a whole start-up on a ledger file of exactly rows rows.
std::unique_ptr<TForm1> ShownForm(const DataFolder& folder) {
  auto form = std::make_unique<TForm1>(folder.ProgramPath());
  form->FormShow();
  return form;
}

void CloseAction(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.LedgerOnly(state.range(0));
  std::unique_ptr<TForm1> form = ShownForm(folder);
  if (!Holds(state, folder, form->StringGrid1)) return;
  for (auto _ : state) form->FormClose();
  SetBytes(state, static_cast<int64_t>(std::filesystem::file_size(folder.Path / "Dunvel.csv")));
}

void CloseActionLimit(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.LedgerOnly(state.range(0));
  std::unique_ptr<TForm1> form = ShownForm(folder);
  form->FormClose();
  std::string bytes = ReadFileBytes(FromNativePath(folder.Path / "Dunvel.csv"));
  std::string path = (folder.Path / "written.csv").string();
  for (auto _ : state) WriteAndFlush(path, bytes);
  SetBytes(state, static_cast<int64_t>(bytes.size()));
}

// The window the host of ToggleAndSave runs in: no timer (the case calls the
// timer's end itself), boxes on standard error.
class NoWindow final : public FormWindow {
  void ShowErrorBox(std::string_view, std::string_view text) override {
    std::fprintf(stderr, "error box: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  void GridChanged() override {}
  void StartSaveTimer(int) override {}
};

// A click that toggles a mark, then its save as the save timer runs it: the
// cost of a toggle when every toggle comes after the last one's save.
void ToggleAndSave(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.LedgerOnly(state.range(0));
  std::unique_ptr<TForm1> form = ShownForm(folder);
  if (!Holds(state, folder, form->StringGrid1)) return;
  NoWindow window;
  FormHost host(*form, window);
  const GridPress click{TMouseButton::mbLeft, false, false, true, {kCheckCol, 2}};
  for (auto _ : state) {
    host.PressGrid(click);
    host.SaveTimerFired();
  }
}

void StartUp(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.Mails(state.range(0));
  if (!StartUpHolds(state, folder)) return;
  for (auto _ : state) {
    std::unique_ptr<TForm1> form = ShownForm(folder);
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}

void StartUpLimit(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.Mails(state.range(0));
  std::vector<char> buffer(1 << 17);
  std::string ini = (folder.Path / "Dunvel.ini").string();
  std::string csv = (folder.Path / "Dunvel.csv").string();
  for (auto _ : state) {
    ReadWholeFile(ini.c_str(), buffer);
    ReadWholeFile(csv.c_str(), buffer);
    ReadWholeFolder((folder.Path / "mail").string(), buffer);
  }
}

// The whole run of the program on its files: start-up, then close. The
// ledger file is put back as generated before every run.
void StartUpAndClose(benchmark::State& state, DataFolders& folders) {
  const DataFolder& folder = folders.Mails(state.range(0));
  std::string csv = FromNativePath(folder.Path / "Dunvel.csv");
  if (!StartUpHolds(state, folder)) return;
  for (auto _ : state) {
    state.PauseTiming();
    WriteFileBytes(csv, folder.LedgerBytes);
    state.ResumeTiming();
    std::unique_ptr<TForm1> form = ShownForm(folder);
    form->FormClose();
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  WriteFileBytes(csv, folder.LedgerBytes);
}

using Case = void (*)(benchmark::State&, DataFolders&);

void Register(DataFolders& folders, const char* name, Case run, std::vector<int64_t> sizes) {
  benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(
      name, [&folders, run](benchmark::State& state) { run(state, folders); });
  for (int64_t size : sizes) bench->Arg(size);
  bench->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  DataFolders folders;
  const std::vector<int64_t> sizes = {10000, 100000, 1000000};
  Register(folders, "LedgerRead", LedgerRead, sizes);
  Register(folders, "LedgerRead/limit", LedgerReadLimit, sizes);
  Register(folders, "MailStage", MailStage, sizes);
  Register(folders, "MailStage/limit", MailFolderLimit, sizes);
  Register(folders, "MailTexts", MailTexts, sizes);
  Register(folders, "Tidy", Tidy, sizes);
  Register(folders, "Sort", Sort, sizes);
  Register(folders, "Balance", Balance, sizes);
  Register(folders, "StartUp", StartUp, sizes);
  Register(folders, "StartUp/limit", StartUpLimit, sizes);
  Register(folders, "CloseAction", CloseAction, {20000, 200000, 2000000});
  Register(folders, "CloseAction/limit", CloseActionLimit, {20000, 200000, 2000000});
  Register(folders, "ToggleAndSave", ToggleAndSave, {200000});
  Register(folders, "StartUpAndClose", StartUpAndClose, sizes);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
