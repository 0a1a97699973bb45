// Files on Windows through the wide-character file API. A file opened for
// reading lets others read it but not write it, and is refused while another
// program holds it open for writing ("I/O error 32"); a file written is
// created with reading shared. Failures carry the system's error code as it
// comes (2, 3, 5, 32, ...).
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/InOutError.h"
#include "platform/NativePath.h"
#include "platform/TextFile.h"

namespace {

[[noreturn]] void RaiseLastError() {
  throw EInOutError(static_cast<int>(GetLastError()));
}

// A file handle closed on every way out of a routine.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      if (IsOpen()) CloseHandle(handle_);
      handle_ = other.handle_;
      other.handle_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  // Closes now, so that an error of the close is seen.
  bool Close() {
    BOOL ok = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok != 0;
  }

 private:
  HANDLE handle_;
};

HANDLE OpenForReading(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

HANDLE CreateForWriting(const std::wstring& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes every byte; a write that takes fewer bytes than it was given means
// the disk is full.
void WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) RaiseLastError();
    if (written == 0) throw EInOutError(101);
    bytes.remove_prefix(written);
  }
}

// The folder of a path with its trailing "\", or empty for a bare name.
std::wstring FolderOf(const std::wstring& path) {
  std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::wstring NameOf(const std::wstring& path) {
  std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Creates a new file in the folder of target, named after it; returns its
// handle and sets temp to its path.
HANDLE CreateTemporaryFile(const std::wstring& target, std::wstring& temp) {
  std::wstring stem = FolderOf(target) + L"~" + NameOf(target) + L"." +
                      std::to_wstring(GetCurrentProcessId()) + L"-";
  for (unsigned attempt = 0;; ++attempt) {
    temp = stem + std::to_wstring(attempt) + L".tmp";
    HANDLE file = CreateForWriting(temp, CREATE_NEW);
    if (file != INVALID_HANDLE_VALUE) return file;
    DWORD error = GetLastError();
    if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && attempt < 1000) continue;
    throw EInOutError(static_cast<int>(error));
  }
}

}  // namespace

std::string ReadNativeFileBytes(const std::filesystem::path& nativePath) {
  FileHandle file(OpenForReading(nativePath.native()));
  if (!file.IsOpen()) RaiseLastError();
  std::string bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 &&
      static_cast<unsigned long long>(size.QuadPart) < bytes.max_size())
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char chunk[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.Get(), chunk, sizeof chunk, &n, nullptr)) RaiseLastError();
    if (n == 0) break;
    bytes.append(chunk, n);
  }
  return bytes;
}

std::string ReadFileBytes(std::string_view bytePath) {
  return ReadNativeFileBytes(ToNativePath(bytePath));
}

bool PlainFileExists(std::string_view bytePath) {
  DWORD attributes = GetFileAttributesW(ToNativePath(bytePath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void WriteFileBytes(std::string_view bytePath, std::string_view bytes) {
  FileHandle file(CreateForWriting(ToNativePath(bytePath).native(), CREATE_ALWAYS));
  if (!file.IsOpen()) RaiseLastError();
  WriteAll(file.Get(), bytes);
  if (!file.Close()) RaiseLastError();
}

struct FileReplacement::State {
  std::wstring Target;                         // the file replaced
  std::wstring Temp;                           // the temporary file, until it is moved
  DWORD Attributes = INVALID_FILE_ATTRIBUTES;  // the replaced file's, carried over
  FileHandle File{INVALID_HANDLE_VALUE};
};

FileReplacement::FileReplacement(std::string_view bytePath) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.Target = ToNativePath(bytePath).native();
  s.Attributes = GetFileAttributesW(s.Target.c_str());
  if (s.Attributes != INVALID_FILE_ATTRIBUTES) {
    // A folder or a read-only file stays as it is, and nothing is written.
    if (s.Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
      throw EInOutError(ERROR_ACCESS_DENIED);
  } else if (DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
    throw EInOutError(static_cast<int>(error));
  }
  std::wstring temp;
  HANDLE file = CreateTemporaryFile(s.Target, temp);
  s.Temp = std::move(temp);
  s.File = FileHandle(file);
}

FileReplacement::~FileReplacement() {
  if (!state_->Temp.empty()) {
    if (state_->File.IsOpen()) state_->File.Close();
    DeleteFileW(state_->Temp.c_str());
  }
}

void FileReplacement::Write(std::string_view bytes) {
  WriteAll(state_->File.Get(), bytes);
}

void FileReplacement::Commit() {
  State& s = *state_;
  if (!FlushFileBuffers(s.File.Get())) RaiseLastError();
  if (!s.File.Close()) RaiseLastError();
  // The replaced file's attributes (archive, hidden, ...) carry over.
  if (s.Attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(s.Temp.c_str(), s.Attributes);
  if (!MoveFileExW(s.Temp.c_str(), s.Target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    RaiseLastError();
  s.Temp.clear();
}

void ReplaceFileBytes(std::string_view bytePath, std::string_view bytes) {
  FileReplacement file(bytePath);
  file.Write(bytes);
  file.Commit();
}
