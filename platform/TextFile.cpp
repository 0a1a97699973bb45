// Whole-file reads, writes and the safe replacement of a file, the same on
// every system, over the primitives of System.h.
#include "platform/TextFile.h"

#include <algorithm>
#include <string>

#include "platform/InOutError.h"
#include "platform/NativePath.h"
#include "platform/System.h"

namespace {

// Writes every byte; a write that takes none means the disk is full.
void WriteAll(const os::File& file, std::string_view bytes, const os::NativeString& path) {
  while (!bytes.empty()) {
    size_t n = os::WriteSome(file, bytes.data(), bytes.size(), path);
    if (n == 0) throw EInOutError(kDiskFullCode);
    bytes.remove_prefix(n);
  }
}

void CloseWritten(os::File& file, const os::NativeString& path) {
  if (!file.Close()) os::RaiseLastError(path);
}

// The folder a file lies in, "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Names of the temporary files tried before the folder counts as unusable.
constexpr unsigned kTemporaryNames = 1000;

os::NativeString NativeNumber(unsigned long n) {
  std::string digits = std::to_string(n);
  return os::NativeString(digits.begin(), digits.end());
}

// Reads the whole content of an existing file into buffer and returns it
// (valid until buffer changes). EInOutError when the file cannot be opened
// or read, or is a folder.
std::string_view ReadWholeNativeFile(const os::NativeString& path, std::string& buffer) {
  os::File file = os::OpenForReading(path);
  os::FileFacts facts = os::FactsOf(file, path);
  if (facts.Folder) throw EInOutError(kAccessDeniedCode);
  // Room for one byte more than the file holds: a read that leaves it
  // unfilled has met the end, and no further read is needed to learn that.
  size_t expected = facts.Plain ? static_cast<size_t>(facts.Size) : 0;
  size_t wanted = facts.Plain ? expected + 1 : size_t{1} << 16;
  if (buffer.size() < wanted) buffer.resize(std::max(wanted, buffer.size() * 2));
  size_t used = 0;
  for (;;) {
    if (used == buffer.size()) buffer.resize(buffer.size() * 2);
    size_t n = os::ReadSome(file, buffer.data() + used, buffer.size() - used, path);
    if (n == 0) break;
    used += n;
    if (facts.Plain && used >= expected && used < buffer.size()) break;
  }
  return std::string_view(buffer.data(), used);
}

}  // namespace

std::string ReadNativeFileBytes(const std::filesystem::path& nativePath) {
  std::string bytes;
  bytes.resize(ReadWholeNativeFile(nativePath.native(), bytes).size());
  return bytes;
}

std::string ReadFileBytes(std::string_view bytePath) {
  return ReadNativeFileBytes(ToNativePath(bytePath));
}

bool PlainFileExists(std::string_view bytePath) {
  return os::IsPlainFileAt(ToNativePath(bytePath).native());
}

void WriteFileBytes(std::string_view bytePath, std::string_view bytes) {
  os::NativeString path = ToNativePath(bytePath).native();
  os::File file = os::CreateForWriting(path, os::Creation::Afresh);
  WriteAll(file, bytes, path);
  CloseWritten(file, path);
}

struct FileReplacement::State {
  os::NativeString Target;  // the file replaced
  os::NativeString Folder;  // its folder, flushed after the rename
  os::NativeString Temp;    // the temporary file, until it takes the target's place
  os::Existing Replaced;    // what the target is, if it exists
  os::File File;
  uint64_t Written = 0;  // bytes written so far
};

FileReplacement::FileReplacement(std::string_view bytePath) : state_(std::make_unique<State>()) {
  std::filesystem::path target = ToNativePath(bytePath);
  State& s = *state_;
  s.Target = target.native();
  s.Folder = FolderOf(target).native();
  s.Replaced = os::Inspect(s.Target);
  // A folder or a read-only file stays as it is, and nothing is written.
  if (s.Replaced.Exists && (s.Replaced.Folder || s.Replaced.ReadOnly))
    throw EInOutError(kAccessDeniedCode);

  // A new file gets the mode of a plain create; the temporary file of a
  // replaced one is private until it takes over the old file's mode.
  os::Creation creation = s.Replaced.Exists ? os::Creation::NewPrivate : os::Creation::New;
  // The temporary file lies beside the target, named after it and this
  // process: ".Dunvel.csv.1234-0.tmp" on Linux, "~Dunvel.csv.1234-0.tmp" on Windows.
  os::NativeString stem =
      (std::filesystem::path(s.Folder) / (os::kTemporaryPrefix + target.filename().native()))
          .native();
  stem += os::NativeChar('.');
  stem += NativeNumber(os::ProcessId());
  stem += os::NativeChar('-');
  for (unsigned attempt = 0;; ++attempt) {
    os::NativeString temp = stem + NativeNumber(attempt);
    temp += std::filesystem::path(".tmp").native();
    s.File = os::CreateForWriting(temp, creation);
    if (s.File.IsOpen()) {
      s.Temp = std::move(temp);
      return;
    }
    if (attempt + 1 >= kTemporaryNames) os::RaiseLastError(s.Target);
  }
}

FileReplacement::~FileReplacement() {
  if (state_->Temp.empty()) return;
  state_->File.Close();
  os::RemoveFile(state_->Temp);
}

void FileReplacement::Write(std::string_view bytes) {
  State& s = *state_;
  WriteAll(s.File, bytes, s.Temp);
  // The disk starts on these bytes now, while the next piece is made, so that
  // Commit's flush has little left to wait for.
  os::StartWriteBack(s.File, s.Written, bytes.size());
  s.Written += bytes.size();
}

void FileReplacement::Commit() {
  State& s = *state_;
  os::CarryOver(s.File, s.Temp, s.Replaced);
  os::Flush(s.File, s.Temp);
  CloseWritten(s.File, s.Temp);
  os::MoveOver(s.Temp, s.Target);
  s.Temp.clear();
  // The rename itself is made durable by flushing the folder.
  os::FlushFolder(s.Folder);
}

void ReplaceFileBytes(std::string_view bytePath, std::string_view bytes) {
  FileReplacement file(bytePath);
  file.Write(bytes);
  file.Commit();
}
