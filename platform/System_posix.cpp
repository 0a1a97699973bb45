// The system primitives on Linux (and other POSIX systems): file descriptors,
// errno translated to the run time's codes, readdir.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/Encoding.h"
#include "platform/InOutError.h"
#include "platform/System.h"

namespace os {

struct FolderEntry {
  unsigned char Type;  // the entry's d_type
};

const NativeChar kTemporaryPrefix = '.';

FileTraits::Native FileTraits::Invalid() {
  return -1;
}

bool FileTraits::Close(Native handle) {
  return ::close(handle) == 0;
}

void RaiseLastError(const NativeString& path) {
  RaiseFileError(errno, path);
}

File OpenForReading(const NativeString& path) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer, for ever if
  // none comes. A plain file reads the same either way.
  File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.IsOpen()) RaiseLastError(path);
  return file;
}

FileFacts FactsOf(const File& file, const NativeString& path) {
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) RaiseLastError(path);
  uint64_t modified = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                      static_cast<uint64_t>(info.st_mtim.tv_nsec);
  return {S_ISDIR(info.st_mode), S_ISREG(info.st_mode), static_cast<uint64_t>(info.st_size),
          modified};
}

size_t ReadSome(const File& file, char* buffer, size_t size, const NativeString& path) {
  for (;;) {
    ssize_t n = ::read(file.Get(), buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) RaiseLastError(path);
  }
}

size_t WriteSome(const File& file, const char* bytes, size_t size, const NativeString& path) {
  for (;;) {
    ssize_t n = ::write(file.Get(), bytes, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) RaiseLastError(path);
  }
}

File CreateForWriting(const NativeString& path, Creation creation) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (creation == Creation::Afresh ? O_TRUNC : O_EXCL);
  // A new file gets the mode a plain create gives (0666 less the umask).
  mode_t mode = creation == Creation::NewPrivate ? 0600 : 0666;
  File file(::open(path.c_str(), flags, mode));
  if (!file.IsOpen() && !(creation != Creation::Afresh && errno == EEXIST)) RaiseLastError(path);
  return file;
}

void Flush(const File& file, const NativeString& path) {
  if (::fsync(file.Get()) != 0) RaiseLastError(path);
}

void StartWriteBack([[maybe_unused]] const File& file, [[maybe_unused]] uint64_t offset,
                    [[maybe_unused]] size_t size) {
#ifdef DUNVEL_HAVE_SYNC_FILE_RANGE
  ::sync_file_range(file.Get(), static_cast<off_t>(offset), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
#endif
}

Existing Inspect(const NativeString& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) RaiseLastError(path);
    return {};
  }
  // The read-only attribute: no write bit for the owner. Read from the bits,
  // not by access(), so that it holds for every user alike.
  return {true, S_ISDIR(info.st_mode), (info.st_mode & S_IWUSR) == 0,
          static_cast<uint32_t>(info.st_mode & 07777)};
}

void CarryOver(const File& file, const NativeString& path, const Existing& existing) {
  if (existing.Exists && ::fchmod(file.Get(), static_cast<mode_t>(existing.Keep)) != 0)
    RaiseLastError(path);
}

void MoveOver(const NativeString& from, const NativeString& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) RaiseLastError(to);
}

void FlushFolder(const NativeString& folder) {
  File dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.IsOpen()) ::fsync(dir.Get());
}

void RemoveFile(const NativeString& path) {
  ::unlink(path.c_str());
}

bool IsPlainFileAt(const NativeString& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool IsSeparator(NativeChar unit) {
  return unit == '/';
}

void ListFolder(const NativeString& folder,
                const std::function<void(NativeStringView name, const FolderEntry& entry)>& visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    NativeStringView name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    visit(name, FolderEntry{entry->d_type});
  }
  ::closedir(dir);
}

bool IsPlainFile(const NativeString& folder, NativeStringView name, const FolderEntry& entry) {
  if (entry.Type == DT_REG) return true;
  if (entry.Type != DT_LNK && entry.Type != DT_UNKNOWN) return false;
  struct stat info {};
  NativeString path = folder;
  path.append(name);
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

NativeString NativeText(std::string_view bytes) {
  NativeString native;
  if (!Cp932ToUtf8(bytes, native)) native.assign(bytes);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::string ByteText(NativeStringView native) {
  std::string bytes;
  if (!Utf8ToCp932(native, bytes)) bytes.assign(native);
  return bytes;
}

unsigned long ProcessId() {
  return static_cast<unsigned long>(::getpid());
}

std::optional<NativeString> ProgramFile() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return self.native();
}

}  // namespace os
