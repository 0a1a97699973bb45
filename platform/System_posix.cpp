// The system primitives on Linux (and other POSIX systems): file descriptors,
// errno translated to the run time's codes, readdir, flock on a folder for
// the run's hold, extended attributes for what a replaced file keeps.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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

// Without O_NONBLOCK the open of a FIFO waits for a writer, for ever if
// none comes. A plain file reads the same either way.
constexpr int kReadingFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

File OpenForReading(const NativeString& path) {
  File file(::open(path.c_str(), kReadingFlags));
  if (!file.IsOpen()) RaiseLastError(path);
  return file;
}

File OpenFolderForNames(const NativeString& folder) {
  return File(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

File OpenForReadingIn(const File& folder, const NativeChar* name, const NativeString& path) {
  if (!folder.IsOpen()) return OpenForReading(path);
  File file(::openat(folder.Get(), name, kReadingFlags));
  if (!file.IsOpen()) RaiseLastError(path);
  return file;
}

OwnFileTable::OwnFileTable(const File& folder) : given_(folder) {
#ifdef __linux__
  if (::unshare(CLONE_FILES) != 0) return;
  own_ = true;
  // The table is a copy of the process's: the folder becomes its first
  // file, and the copies of the others go, so that every file the thread
  // opens lies past the folder.
  if (!folder.IsOpen() || ::dup2(folder.Get(), 0) != 0) return;
  here_ = File(0);
  closesTogether_ = ::close_range(1, ~0u, 0) == 0;
#endif
}

void OwnFileTable::Done(File& file) {
  if (closesTogether_)
    file.Release();
  else
    file.Close();
}

void OwnFileTable::CloseOpened() {
#ifdef __linux__
  if (closesTogether_) ::close_range(1, ~0u, 0);
#endif
}

FileFacts FactsOf(const File& file, const NativeString& path) {
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) RaiseLastError(path);
  uint64_t modified = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                      static_cast<uint64_t>(info.st_mtim.tv_nsec);
  return {S_ISDIR(info.st_mode), S_ISREG(info.st_mode), static_cast<uint64_t>(info.st_size),
          modified};
}

std::optional<size_t> ReadSmallFile(const File& file, char* buffer, size_t size,
                                    const NativeString& path) {
  // The end alone: fstat fills in every fact the file system keeps, which
  // costs about half of what the read of a mail costs.
  off_t end = ::lseek(file.Get(), 0, SEEK_END);
  if (end <= 0) return std::nullopt;  // no end (a pipe), or the end is the start
  if (static_cast<uint64_t>(end) < size) {
    ssize_t n;
    do n = ::pread(file.Get(), buffer, size, 0);
    while (n < 0 && errno == EINTR);
    if (n == end) return static_cast<size_t>(n);
  }
  if (::lseek(file.Get(), 0, SEEK_SET) != 0) RaiseLastError(path);
  return std::nullopt;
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

const size_t kMaxPathUnits = PATH_MAX - 1;

NativeString FinalPath(const NativeString& path) {
  // As many links as the system itself follows before it gives up (ELOOP).
  constexpr int kMaxLinks = 40;
  NativeString current = path;
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink(current, ec);
    if (ec) return current;
    current = target.is_absolute()
                  ? target.native()
                  : (std::filesystem::path(current).parent_path() / target).native();
  }
  RaiseFileError(ELOOP, path);
}

Existing Inspect(const NativeString& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) RaiseLastError(path);
    return {};
  }
  // The read-only attribute: no write bit for the owner. Read from the bits,
  // not by access(), so that it holds for every user alike.
  return {true,
          S_ISDIR(info.st_mode),
          (info.st_mode & S_IWUSR) == 0,
          static_cast<uint32_t>(info.st_mode & 07777),
          static_cast<uint64_t>(info.st_nlink),
          static_cast<uint32_t>(info.st_uid),
          static_cast<uint32_t>(info.st_gid)};
}

namespace {

// The access ACL, kept by the system as an extended attribute of this name.
constexpr char kAccessAcl[] = "system.posix_acl_access";

// The extended attributes of a file by name; nothing where the file system
// keeps none.
std::vector<std::string> AttributeNames(const NativeString& path) {
  std::string names;
  for (;;) {
    ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return {};
    names.resize(static_cast<size_t>(size));
    size = ::listxattr(path.c_str(), names.data(), names.size());
    if (size >= 0) {
      names.resize(static_cast<size_t>(size));
      break;
    }
    if (errno != ERANGE) return {};  // grew meanwhile: ask again
  }
  std::vector<std::string> list;
  for (size_t at = 0; at < names.size();) {
    size_t end = names.find('\0', at);
    if (end == std::string::npos) end = names.size();
    if (end > at) list.emplace_back(names, at, end - at);
    at = end + 1;
  }
  return list;
}

// False when the value cannot be read (it went meanwhile).
bool AttributeValue(const NativeString& path, const std::string& name, std::string& value) {
  for (;;) {
    ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<size_t>(size));
    size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (size >= 0) {
      value.resize(static_cast<size_t>(size));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// A failure that no other way of saving escapes: the disk is full.
bool IsLackOfSpace(int err) {
  return err == ENOSPC || err == EDQUOT;
}

// Gives the new file every extended attribute of the replaced one, and no
// access ACL that the replaced one lacks (a new file takes one from its
// folder's default ACL). False when the system refuses one of them.
bool CarryAttributes(int fd, const NativeString& path, const NativeString& replaced) {
  std::vector<std::string> names = AttributeNames(replaced);
  std::string value;
  for (const std::string& name : names) {
    if (!AttributeValue(replaced, name, value)) continue;
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      if (IsLackOfSpace(errno)) RaiseLastError(path);
      return false;
    }
  }
  if (std::find(names.begin(), names.end(), kAccessAcl) == names.end() &&
      ::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return false;
  }
  return true;
}

}  // namespace

bool CarryOver(const File& file, const NativeString& path, const NativeString& replaced,
               const Existing& existing) {
  if (!existing.Exists) return true;
  int fd = file.Get();
  struct stat self {};
  if (::fstat(fd, &self) != 0) RaiseLastError(path);
  // The owner first: a change of owner clears the set-id bits that the mode
  // then puts back.
  bool kept = (self.st_uid == existing.Owner && self.st_gid == existing.Group) ||
              ::fchown(fd, existing.Owner, existing.Group) == 0;
  kept = kept && CarryAttributes(fd, path, replaced);
  mode_t mode = kept ? static_cast<mode_t>(existing.Keep) : S_IRUSR | S_IWUSR;
  if (::fchmod(fd, mode) != 0) RaiseLastError(path);
  return kept;
}

File OpenInPlace(const NativeString& path) {
  File file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (!file.IsOpen()) RaiseLastError(path);
  return file;
}

void CutAt(const File& file, uint64_t size, const NativeString& path) {
  if (::ftruncate(file.Get(), static_cast<off_t>(size)) != 0) RaiseLastError(path);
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

const bool kHoldBarsOwnSaves = false;

HoldOutcome TakeHold(const NativeString&, const NativeString& folder, File& hold) {
  // A folder that cannot be opened (none there, no right to read it) or a
  // file system without locks (some network ones): no hold.
  File dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.IsOpen()) return HoldOutcome::Unavailable;
  if (::flock(dir.Get(), LOCK_EX | LOCK_NB) == 0) {
    hold = std::move(dir);
    return HoldOutcome::Taken;
  }
  return errno == EWOULDBLOCK ? HoldOutcome::HeldElsewhere : HoldOutcome::Unavailable;
}

void ListAllNames(const NativeString& folder,
                  const std::function<void(NativeStringView name)>& visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    NativeStringView name = entry->d_name;
    if (name != "." && name != "..") visit(name);
  }
  ::closedir(dir);
}

bool ProcessGone(unsigned long id) {
  // No process has an id beyond these; kill() would take such a number for
  // a process group.
  if (id == 0 || id > static_cast<unsigned long>(INT_MAX)) return false;
  // A process of another user answers EPERM: it runs.
  return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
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

size_t PageBytes() {
  return static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

void DiscardPages(char* first, size_t bytes) {
  // Only a hint: memory that cannot be taken back stays as it is.
  ::madvise(first, bytes, MADV_DONTNEED);
}

void* AllocatePages(size_t bytes) {
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return pages;
}

void FreePages(void* pages, size_t bytes) {
  ::munmap(pages, bytes);
}

unsigned long ProcessId() {
  return static_cast<unsigned long>(::getpid());
}

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

void WaitableCount::WaitWhile(std::size_t value) {
  count_.wait(value, std::memory_order_acquire);
}

void WaitableCount::WakeOne() {
  count_.notify_one();
}

void WaitableCount::WakeAll() {
  count_.notify_all();
}

std::optional<NativeString> ProgramFile() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return self.native();
}

}  // namespace os
