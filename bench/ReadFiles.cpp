// What the machine needs merely to read the files the start-up reads, as a
// whole process: every file named, and every file of every folder named
// (hidden names aside), opened, read to its end and closed. The plain way
// reads one file after the other with open, fstat, read and close, as the
// start-up did before it met them ahead; the batched way hands the same calls
// to the kernel many files at a time through io_uring, so that one system
// call stands for a whole batch. On Windows the plain way is the Win32
// calls with which the program reads each mail file, GetFileType aside: the
// folder listed with FindFirstFileW and FindNextFileW, then CreateFileW
// (opened for reading as the program opens it), GetFileInformationByHandleEx
// for the file's standard and basic facts, ReadFile to the end and
// CloseHandle; there is no batched way. It prints the files and bytes read.
//
// dunvel-read-files [--batched] <file-or-folder>...
#ifdef _WIN32
#include <windows.h>
// After windows.h, whose macros it uses.
#include <shellapi.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#ifdef DUNVEL_HAVE_LIBURING
#include <liburing.h>
#endif

namespace {

struct Totals {
  int64_t Files = 0;
  int64_t Bytes = 0;
};

#ifdef _WIN32

[[noreturn]] void Fail(const std::wstring& what, DWORD err) {
  std::fprintf(stderr, "%ls: system error %lu\n", what.c_str(), static_cast<unsigned long>(err));
  std::exit(1);
}

// The paths to read: each file named, and each folder's files in listing
// order (names beginning with "." and folders left out).
std::vector<std::wstring> PathsToRead(int argc, wchar_t** argv, int first) {
  std::vector<std::wstring> paths;
  for (int i = first; i < argc; ++i) {
    std::wstring named = argv[i];
    DWORD attributes = GetFileAttributesW(named.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      paths.push_back(named);
      continue;
    }
    if (named.back() != L'\\' && named.back() != L'/') named.push_back(L'\\');
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((named + L"*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) Fail(named, GetLastError());
    do {
      if (data.cFileName[0] != L'.' && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        paths.push_back(named + data.cFileName);
    } while (FindNextFileW(search, &data));
    if (DWORD err = GetLastError(); err != ERROR_NO_MORE_FILES) Fail(named, err);
    FindClose(search);
  }
  return paths;
}

Totals ReadPlain(const std::vector<std::wstring>& paths) {
  std::vector<char> buffer(std::size_t{1} << 20);
  Totals totals;
  for (const std::wstring& path : paths) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail(path, GetLastError());
    FILE_STANDARD_INFO standard{};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
      Fail(path, GetLastError());
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr))
        Fail(path, GetLastError());
      if (n == 0) break;
      totals.Bytes += n;
    }
    CloseHandle(file);
    ++totals.Files;
  }
  return totals;
}

#else

[[noreturn]] void Fail(const std::string& what, int err) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(err));
  std::exit(1);
}

// The paths to read: each file named, and each folder's files in listing order.
std::vector<std::string> PathsToRead(int argc, char** argv, int first) {
  std::vector<std::string> paths;
  for (int i = first; i < argc; ++i) {
    DIR* dir = ::opendir(argv[i]);
    if (dir == nullptr) {
      paths.emplace_back(argv[i]);
      continue;
    }
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.') paths.push_back(std::string(argv[i]) + "/" + entry->d_name);
    }
    ::closedir(dir);
  }
  return paths;
}

// Reads the rest of an open file with plain reads.
void ReadRest(int fd, std::vector<char>& buffer, Totals& totals, const std::string& path) {
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) Fail(path, errno);
    if (n == 0) return;
    totals.Bytes += n;
  }
}

Totals ReadPlain(const std::vector<std::string>& paths) {
  std::vector<char> buffer(std::size_t{1} << 20);
  Totals totals;
  for (const std::string& path : paths) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) Fail(path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) Fail(path, errno);
    ReadRest(fd, buffer, totals, path);
    ::close(fd);
    ++totals.Files;
  }
  return totals;
}

#endif  // _WIN32

#ifdef DUNVEL_HAVE_LIBURING
// A batch of files: opened together, then asked for their facts and read
// together, then closed with the next batch's opens.
Totals ReadBatched(const std::vector<std::string>& paths) {
  constexpr unsigned kBatch = 64;
  constexpr std::size_t kSlotBytes = std::size_t{64} << 10;
  constexpr uint64_t kAtPosition = ~uint64_t{0};  // the read moves the file's position
  io_uring ring{};
  if (int err = io_uring_queue_init(3 * kBatch, &ring, 0); err < 0) Fail("io_uring", -err);
  std::vector<char> buffers(kBatch * kSlotBytes);
  std::vector<char> rest(std::size_t{1} << 20);
  std::vector<struct statx> facts(kBatch);
  int fds[kBatch];
  unsigned toClose = 0;
  Totals totals;
  auto reap = [&](unsigned count, auto onResult) {
    io_uring_submit_and_wait(&ring, count);
    for (unsigned seen = 0; seen < count; ++seen) {
      io_uring_cqe* cqe = nullptr;
      if (int err = io_uring_wait_cqe(&ring, &cqe); err < 0) Fail("io_uring", -err);
      onResult(static_cast<unsigned>(io_uring_cqe_get_data64(cqe)), cqe->res);
      io_uring_cqe_seen(&ring, cqe);
    }
  };
  for (std::size_t at = 0; at < paths.size(); at += kBatch) {
    unsigned count = static_cast<unsigned>(std::min<std::size_t>(kBatch, paths.size() - at));
    for (unsigned i = 0; i < toClose; ++i) {
      io_uring_sqe* sqe = io_uring_get_sqe(&ring);
      io_uring_prep_close(sqe, fds[i]);
      io_uring_sqe_set_data64(sqe, kBatch);
    }
    for (unsigned i = 0; i < count; ++i) {
      io_uring_sqe* sqe = io_uring_get_sqe(&ring);
      io_uring_prep_openat(sqe, AT_FDCWD, paths[at + i].c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK,
                           0);
      io_uring_sqe_set_data64(sqe, i);
    }
    reap(toClose + count, [&](unsigned i, int res) {
      if (i == kBatch) return;
      if (res < 0) Fail(paths[at + i], -res);
      fds[i] = res;
    });
    for (unsigned i = 0; i < count; ++i) {
      io_uring_sqe* sqe = io_uring_get_sqe(&ring);
      io_uring_prep_statx(sqe, fds[i], "", AT_EMPTY_PATH, STATX_SIZE | STATX_MTIME, &facts[i]);
      io_uring_sqe_set_data64(sqe, i);
      sqe = io_uring_get_sqe(&ring);
      io_uring_prep_read(sqe, fds[i], &buffers[i * kSlotBytes], kSlotBytes, kAtPosition);
      io_uring_sqe_set_data64(sqe, kBatch + 1 + i);
    }
    reap(2 * count, [&](unsigned i, int res) {
      if (i <= kBatch) {
        if (res < 0) Fail(paths[at + i], -res);
        return;
      }
      i -= kBatch + 1;
      if (res < 0) Fail(paths[at + i], -res);
      totals.Bytes += res;
      if (static_cast<std::size_t>(res) == kSlotBytes)
        ReadRest(fds[i], rest, totals, paths[at + i]);
    });
    totals.Files += count;
    toClose = count;
  }
  for (unsigned i = 0; i < toClose; ++i) ::close(fds[i]);
  io_uring_queue_exit(&ring);
  return totals;
}
#endif

}  // namespace

#ifdef _WIN32
int main() {
  // The arguments in their wide form, so that no name is lost to the code page.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) Fail(L"command line", GetLastError());
  if (argc > 1 && std::wcscmp(argv[1], L"--batched") == 0) {
    std::fprintf(stderr, "no batched read on Windows\n");
    return 2;
  }
  if (argc <= 1) {
    std::fprintf(stderr, "usage: dunvel-read-files <file-or-folder>...\n");
    return 2;
  }
  Totals totals = ReadPlain(PathsToRead(argc, argv, 1));
  LocalFree(argv);
#else
int main(int argc, char** argv) {
  bool batched = argc > 1 && std::strcmp(argv[1], "--batched") == 0;
  int first = batched ? 2 : 1;
  if (argc <= first) {
    std::fprintf(stderr, "usage: %s [--batched] <file-or-folder>...\n", argv[0]);
    return 2;
  }
  std::vector<std::string> paths = PathsToRead(argc, argv, first);
#ifdef DUNVEL_HAVE_LIBURING
  Totals totals = batched ? ReadBatched(paths) : ReadPlain(paths);
#else
  if (batched) {
    std::fprintf(stderr, "built without liburing: no batched read\n");
    return 2;
  }
  Totals totals = ReadPlain(paths);
#endif
#endif  // _WIN32
  std::printf("%lld files, %lld bytes\n", static_cast<long long>(totals.Files),
              static_cast<long long>(totals.Bytes));
  return 0;
}
