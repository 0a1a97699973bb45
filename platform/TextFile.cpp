#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/InOutError.h"
#include "platform/NativePath.h"
#include "platform/ReadWholeFile.h"

namespace {

// A file descriptor closed on every way out of a routine.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int Get() const { return fd_; }
  // Closes now, reporting the error a delayed write may leave for close().
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& nativePath) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno, nativePath);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::filesystem::path FolderOf(const std::filesystem::path& nativePath) {
  std::filesystem::path folder = nativePath.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

std::string_view ReadWholeNativeFile(const std::string& native, std::string& buffer) {
  FileHandle file(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) RaiseFileError(errno, native);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) RaiseFileError(errno, native);
  if (S_ISDIR(info.st_mode)) RaiseFileError(EISDIR, native);
  // Room for one byte more than the file holds: a read that leaves it
  // unfilled has met the end, and no further read is needed to learn that.
  bool regular = S_ISREG(info.st_mode);
  size_t expected = regular ? static_cast<size_t>(info.st_size) : 0;
  size_t wanted = regular ? expected + 1 : size_t{1} << 16;
  if (buffer.size() < wanted) buffer.resize(std::max(wanted, buffer.size() * 2));
  size_t used = 0;
  for (;;) {
    if (used == buffer.size()) buffer.resize(buffer.size() * 2);
    ssize_t n = ::read(file.Get(), buffer.data() + used, buffer.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno, native);
    }
    used += static_cast<size_t>(n);
    if (regular && used >= expected && used < buffer.size()) break;
  }
  return std::string_view(buffer.data(), used);
}

std::string ReadNativeFileBytes(const std::filesystem::path& nativePath) {
  std::string bytes;
  bytes.resize(ReadWholeNativeFile(nativePath.native(), bytes).size());
  return bytes;
}

std::string ReadFileBytes(std::string_view bytePath) {
  return ReadNativeFileBytes(ToNativePath(bytePath));
}

bool PlainFileExists(std::string_view bytePath) {
  std::error_code ec;
  return std::filesystem::is_regular_file(ToNativePath(bytePath), ec);
}

void WriteFileBytes(std::string_view bytePath, std::string_view bytes) {
  std::string native = ToNativePath(bytePath).native();
  FileHandle file(::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.Get() < 0) RaiseFileError(errno, native);
  WriteAll(file.Get(), bytes, native);
  if (file.Close() != 0) RaiseFileError(errno, native);
}

struct FileReplacement::State {
  std::string Target;  // the file replaced
  std::string Folder;  // its folder, flushed after the rename
  std::string Temp;    // the temporary file, until it is renamed
  bool Replacing = false;
  mode_t Mode = 0666;
  FileHandle File{-1};
  off_t Written = 0;  // bytes written so far
};

FileReplacement::FileReplacement(std::string_view bytePath) : state_(std::make_unique<State>()) {
  std::filesystem::path target = ToNativePath(bytePath);
  State& s = *state_;
  s.Target = target.native();
  s.Folder = FolderOf(target).native();

  // A new file gets the mode a plain create gives (0666 less the umask); a
  // replaced one keeps its own.
  struct stat existing {};
  if (::stat(s.Target.c_str(), &existing) == 0) {
    s.Replacing = true;
    if (S_ISDIR(existing.st_mode)) RaiseFileError(EISDIR, s.Target);
    // The read-only attribute: no write bit for the owner. Checked by the bits,
    // not by access(), so that it holds for every user alike.
    if ((existing.st_mode & S_IWUSR) == 0) RaiseFileError(EACCES, s.Target);
    s.Mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    RaiseFileError(errno, s.Target);
  }

  int fd = -1;
  std::string temp;
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    temp = (std::filesystem::path(s.Folder) /
            ("." + target.filename().native() + "." + std::to_string(::getpid()) + "-" +
             std::to_string(attempt) + ".tmp"))
               .native();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, s.Replacing ? 0600 : s.Mode);
    if (fd < 0 && (errno != EEXIST || attempt > 1000)) RaiseFileError(errno, s.Target);
  }
  s.Temp = std::move(temp);
  s.File = FileHandle(fd);
}

FileReplacement::~FileReplacement() {
  if (!state_->Temp.empty()) {
    if (state_->File.Get() >= 0) state_->File.Close();
    ::unlink(state_->Temp.c_str());
  }
}

void FileReplacement::Write(std::string_view bytes) {
  State& s = *state_;
  WriteAll(s.File.Get(), bytes, s.Temp);
  // The disk starts on these bytes now, while the next piece is made, so that
  // Commit's flush has little left to wait for. Only a start: an error shows
  // in that flush.
  ::sync_file_range(s.File.Get(), s.Written, static_cast<off_t>(bytes.size()),
                    SYNC_FILE_RANGE_WRITE);
  s.Written += static_cast<off_t>(bytes.size());
}

void FileReplacement::Commit() {
  State& s = *state_;
  if (s.Replacing && ::fchmod(s.File.Get(), s.Mode) != 0) RaiseFileError(errno, s.Temp);
  if (::fsync(s.File.Get()) != 0) RaiseFileError(errno, s.Temp);
  if (s.File.Close() != 0) RaiseFileError(errno, s.Temp);
  if (::rename(s.Temp.c_str(), s.Target.c_str()) != 0) RaiseFileError(errno, s.Target);
  s.Temp.clear();
  // The rename itself is made durable by flushing the folder.
  FileHandle dir(::open(s.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
}

void ReplaceFileBytes(std::string_view bytePath, std::string_view bytes) {
  FileReplacement file(bytePath);
  file.Write(bytes);
  file.Commit();
}
