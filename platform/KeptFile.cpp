// The kept file and its saves, the same on every system, over the
// primitives of System.h.
#include "platform/KeptFile.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileName.h"
#include "platform/FileWrites.h"
#include "platform/InOutError.h"
#include "platform/NativePath.h"
#include "platform/System.h"
#include "platform/TextFile.h"

namespace {

// The folder a file lies in, "." for a bare name.
os::NativeString FolderOf(const os::NativeString& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::filesystem::path(".").native() : folder.native();
}

os::NativeString FileNameOf(const os::NativeString& path) {
  return std::filesystem::path(path).filename().native();
}

os::NativeString InFolder(const os::NativeString& folder, const os::NativeString& name) {
  return (std::filesystem::path(folder) / name).native();
}

os::NativeString NativeAscii(std::string_view text) {
  return os::NativeString(text.begin(), text.end());
}

// "Dunvel.csv" has the backup "Dunvel-backup.csv".
os::NativeString BackupName(const os::NativeString& name) {
  std::filesystem::path path(name);
  return path.stem().native() + NativeAscii("-backup") + path.extension().native();
}

// Names of the temporary files tried before the folder counts as unusable.
constexpr unsigned kTemporaryNames = 1000;

// A temporary file and its path: closed and removed when it ends, unless it
// has taken its place under its own name (its path is then cleared). The
// file of an in-place save has no path: it is only closed.
struct Temporary {
  Temporary() = default;
  ~Temporary() { Discard(); }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  void Discard() {
    File.Close();
    if (!Path.empty()) os::RemoveFile(Path);
    Path.clear();
  }

  os::File File;
  os::NativeString Path;
};

// The start of the names of the temporary files beside a file: the
// temporary-file mark and the file's name, ".Dunvel.csv." on Linux and
// "~Dunvel.csv." on Windows; then the writer's process id, "-", a number and
// ".tmp".
os::NativeString TemporaryStem(const os::NativeString& name) {
  os::NativeString stem(1, os::kTemporaryPrefix);
  stem += name;
  stem += os::NativeChar('.');
  return stem;
}

// Creates a new temporary file beside name in folder.
void CreateTemporary(Temporary& temp, const os::NativeString& folder, const os::NativeString& name,
                     os::Creation creation) {
  os::NativeString stem =
      InFolder(folder, TemporaryStem(name)) + NativeAscii(std::to_string(os::ProcessId()) + "-");
  for (unsigned attempt = 0;; ++attempt) {
    os::NativeString path = stem + NativeAscii(std::to_string(attempt) + ".tmp");
    temp.File = os::CreateForWriting(path, creation);
    if (temp.File.IsOpen()) {
      temp.Path = std::move(path);
      return;
    }
    if (attempt + 1 >= kTemporaryNames) os::RaiseLastError(InFolder(folder, name));
  }
}

bool IsDigit(os::NativeChar unit) {
  return unit >= '0' && unit <= '9';
}

// Takes a run of decimal digits off the front of text; false when none is there.
bool TakeNumber(os::NativeStringView& text, unsigned long& number) {
  // No process id has more digits; a longer run is no writer's.
  constexpr size_t kMaxDigits = 10;
  size_t digits = 0;
  number = 0;
  while (digits < text.size() && IsDigit(text[digits])) {
    if (digits == kMaxDigits) return false;
    number = number * 10 + static_cast<unsigned long>(text[digits] - '0');
    ++digits;
  }
  text.remove_prefix(digits);
  return digits > 0;
}

// The process that wrote a temporary file beside name, read from the
// temporary file's own name; 0 when it is not such a file's name.
unsigned long TemporaryWriter(os::NativeStringView entry, const os::NativeString& name) {
  os::NativeString stem = TemporaryStem(name);
  if (entry.substr(0, stem.size()) != stem) return 0;
  entry.remove_prefix(stem.size());
  unsigned long writer = 0;
  unsigned long attempt = 0;
  if (!TakeNumber(entry, writer) || entry.empty() || entry.front() != '-') return 0;
  entry.remove_prefix(1);
  if (!TakeNumber(entry, attempt) || entry != NativeAscii(".tmp")) return 0;
  return writer;
}

// Removes the temporary files of the file name and of its backup that an
// earlier save left in folder, each only when the process that wrote it is
// gone. Any other name stays.
void RemoveStaleTemporaries(const os::NativeString& folder, const os::NativeString& name) {
  const os::NativeString backup = BackupName(name);
  os::NativeString listed = folder;
  if (!os::IsSeparator(listed.back())) listed.push_back(os::kSeparator);
  std::vector<os::NativeString> stale;
  os::ListAllNames(listed, [&](os::NativeStringView entry) {
    unsigned long writer = TemporaryWriter(entry, name);
    if (writer == 0) writer = TemporaryWriter(entry, backup);
    if (writer != 0 && writer != os::ProcessId() && os::ProcessGone(writer))
      stale.emplace_back(entry);
  });
  for (const os::NativeString& entry : stale) os::RemoveFile(InFolder(folder, entry));
}

// Copies the file at from to the new file at to beside it, through a
// temporary file renamed over to: a backup is there whole or not at all. It
// keeps what from keeps where it can, else it is readable by its owner alone.
void CopyWhole(const os::NativeString& from, const os::Existing& facts,
               const os::NativeString& folder, const os::NativeString& to) {
  os::File source = os::OpenForReading(from);
  Temporary copy;
  CreateTemporary(copy, folder, FileNameOf(to), os::Creation::NewPrivate);
  std::string buffer(size_t{1} << 20, '\0');
  while (size_t n = os::ReadSome(source, buffer.data(), buffer.size(), from))
    WriteAllBytes(copy.File, std::string_view(buffer.data(), n), copy.Path);
  os::CarryOver(copy.File, copy.Path, from, facts);
  os::Flush(copy.File, copy.Path);
  CloseWritten(copy.File, copy.Path);
  os::MoveOver(copy.Path, to);
  copy.Path.clear();
  os::FlushFolder(folder);
}

}  // namespace

struct KeptFile::State {
  std::string BytePath;
  os::File Hold;              // the hold against other runs, while it is taken
  bool HoldWanted = false;    // the run holds the file (else a save of its own)
  bool StaleRemoved = false;  // earlier saves' temporary files are gone
  bool BackupDone = false;    // the backup is made, or a save went on without it
  bool BackupRequired = false;
};

KeptFile::KeptFile(std::string_view bytePath) : state_(std::make_unique<State>()) {
  state_->BytePath = bytePath;
}

KeptFile::~KeptFile() = default;

const std::string& KeptFile::BytePath() const {
  return state_->BytePath;
}

void KeptFile::Hold() {
  State& s = *state_;
  s.HoldWanted = true;
  NamingFile(s.BytePath, [&] {
    os::NativeString target = os::FinalPath(ToNativePath(s.BytePath).native());
    if (os::TakeHold(target, FolderOf(target), s.Hold) == os::HoldOutcome::HeldElsewhere)
      throw EInOutError(kSharingViolationCode);
  });
}

void KeptFile::RequireBackup() {
  state_->BackupRequired = true;
}

namespace {

// The backup's path for the error box: beside the path as the user wrote
// it, unless a link leads to a file elsewhere.
std::string BackupBytePath(std::string_view bytePath, bool linked, const os::NativeString& backup) {
  if (linked) return os::ByteText(backup);
  return ExtractFilePath(bytePath) + os::ByteText(FileNameOf(backup));
}

}  // namespace

struct FileReplacement::State {
  explicit State(KeptFile::State& kept) : Kept(kept) {}
  ~State() {
    New.Discard();
    // A save that let go of the hold takes it again; so does the save that
    // made the file, where only a file that exists can be held.
    if (Kept.HoldWanted && !Kept.Hold.IsOpen() && !Target.empty())
      os::TakeHold(Target, Folder, Kept.Hold);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void Begin();
  void MakeBackup(bool linked);
  bool StartReplacement();

  KeptFile::State& Kept;
  os::NativeString Target;  // the file replaced, once links are followed
  os::NativeString Folder;  // its folder, flushed after the rename
  os::Existing Replaced;    // what the target is, if it exists
  Temporary New;            // the new file; in place, the target itself, with no path
  bool InPlace = false;
  uint64_t Written = 0;  // bytes written so far
};

void FileReplacement::State::Begin() {
  os::NativeString written = ToNativePath(Kept.BytePath).native();
  Target = os::FinalPath(written);
  Folder = FolderOf(Target);
  Replaced = os::Inspect(Target);
  // A folder or a read-only file stays as it is, and nothing is written.
  if (Replaced.Exists && (Replaced.Folder || Replaced.ReadOnly))
    throw EInOutError(kAccessDeniedCode);
  // While the run holds the file no other run is saving it: a temporary
  // file of a process that is gone will never be finished.
  if (Kept.Hold.IsOpen() && !Kept.StaleRemoved) {
    RemoveStaleTemporaries(Folder, FileNameOf(Target));
    Kept.StaleRemoved = true;
  }
  if (os::kHoldBarsOwnSaves) Kept.Hold.Close();
  if (Replaced.Exists && !Kept.BackupDone) MakeBackup(Target != written);
  if (StartReplacement()) return;
  InPlace = true;
  New.File = os::OpenInPlace(Target);
}

// Makes the run's backup of the target, where it can be made; without one
// the save goes on, unless the file's content was not all understood.
void FileReplacement::State::MakeBackup(bool linked) {
  os::NativeString backup = InFolder(Folder, BackupName(FileNameOf(Target)));
  try {
    NamingFile(BackupBytePath(Kept.BytePath, linked, backup),
               [&] { CopyWhole(Target, Replaced, Folder, backup); });
    Kept.BackupDone = true;
  } catch (const EInOutError&) {
    if (Kept.BackupRequired) throw;
  }
}

// Starts the new file beside the target; false when the target is to be
// written in place instead, because a replacement would not keep it whole.
bool FileReplacement::State::StartReplacement() {
  if (Replaced.Exists && Replaced.Links > 1) return false;  // a rename parts the names
  // A new file gets the mode of a plain create; the temporary file of a
  // replaced one is private until it takes over what the old file keeps.
  os::Creation creation = Replaced.Exists ? os::Creation::NewPrivate : os::Creation::New;
  try {
    CreateTemporary(New, Folder, FileNameOf(Target), creation);
  } catch (const EInOutError& error) {
    // A folder the user may not write takes no new file, yet the file
    // itself may still be written.
    if (Replaced.Exists && error.ErrorCode() == kAccessDeniedCode) return false;
    throw;
  }
  if (os::CarryOver(New.File, New.Path, Target, Replaced)) return true;
  New.Discard();
  return false;
}

FileReplacement::FileReplacement(KeptFile& file) : state_(std::make_unique<State>(*file.state_)) {
  NamingFile(file.BytePath(), [this] { state_->Begin(); });
}

FileReplacement::~FileReplacement() = default;

void FileReplacement::Write(std::string_view bytes) {
  State& s = *state_;
  NamingFile(s.Kept.BytePath, [&] {
    WriteAllBytes(s.New.File, bytes, s.InPlace ? s.Target : s.New.Path);
    s.Written += bytes.size();
  });
}

void FileReplacement::Commit() {
  State& s = *state_;
  NamingFile(s.Kept.BytePath, [&] {
    if (s.InPlace) {
      os::CutAt(s.New.File, s.Written, s.Target);
      os::Flush(s.New.File, s.Target);
      CloseWritten(s.New.File, s.Target);
    } else {
      os::Flush(s.New.File, s.New.Path);
      CloseWritten(s.New.File, s.New.Path);
      os::MoveOver(s.New.Path, s.Target);
      s.New.Path.clear();
      // The rename itself is made durable by flushing the folder.
      os::FlushFolder(s.Folder);
    }
    // The backup made now, or none: the run's later saves make none.
    s.Kept.BackupDone = true;
  });
}

void ReplaceFileBytes(std::string_view bytePath, std::string_view bytes) {
  KeptFile kept(bytePath);
  FileReplacement file(kept);
  file.Write(bytes);
  file.Commit();
}
