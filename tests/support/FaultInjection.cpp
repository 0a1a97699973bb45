#include "FaultInjection.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Fault {
  FileOp op;
  int err;
  std::string pathPart;
  int count;
};

struct State {
  std::mutex mutex;
  std::vector<Fault> faults;
  std::map<int, std::string> openPaths;  // descriptors opened through open(), by path
  int fired = 0;
};

State& Faults() {
  static State* state = new State;  // never destroyed: the calls may come during exit
  return *state;
}

// True (with errno set) when an injected fault takes this call.
bool Take(FileOp op, const std::string& path) {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (Fault& f : s.faults) {
    if (f.op != op || f.count <= 0) continue;
    if (!f.pathPart.empty() && path.find(f.pathPart) == std::string::npos) continue;
    --f.count;
    ++s.fired;
    errno = f.err;
    return true;
  }
  return false;
}

std::string PathOf(int fd) {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.openPaths.find(fd);
  return it == s.openPaths.end() ? std::string() : it->second;
}

bool Armed() {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const Fault& f : s.faults)
    if (f.count > 0) return true;
  return false;
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int OpenWith(const char* realName, const char* path, int flags, mode_t mode) {
  using OpenFn = int (*)(const char*, int, ...);
  static OpenFn real = Next<OpenFn>(realName);
  if (Take(FileOp::Open, path)) return -1;
  int fd = real(path, flags, mode);
  if (fd >= 0) {
    State& s = Faults();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.openPaths[fd] = path;
  }
  return fd;
}

}  // namespace

void InjectFault(FileOp op, int err, const std::string& pathPart, int count) {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.faults.push_back({op, err, pathPart, count});
}

void ClearFaults() {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.faults.clear();
  s.fired = 0;
}

int FaultsFired() {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.fired;
}

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return OpenWith("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return OpenWith("open64", path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
  static auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (Armed() && Take(FileOp::Read, PathOf(fd))) return -1;
  return real(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (Armed() && Take(FileOp::Write, PathOf(fd))) return -1;
  return real(fd, buffer, size);
}

int fsync(int fd) {
  static auto real = Next<int (*)(int)>("fsync");
  if (Armed() && Take(FileOp::Fsync, PathOf(fd))) return -1;
  return real(fd);
}

int close(int fd) {
  static auto real = Next<int (*)(int)>("close");
  std::string path = PathOf(fd);
  {
    State& s = Faults();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.openPaths.erase(fd);
  }
  int rc = real(fd);
  if (rc == 0 && Armed() && Take(FileOp::Close, path)) return -1;
  return rc;
}

int rename(const char* from, const char* to) {
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  if (Take(FileOp::Rename, to)) return -1;
  return real(from, to);
}

}  // extern "C"
