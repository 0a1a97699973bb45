#include "tests/support/FaultInjection.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Fault {
  FileOp op;
  int err;
  std::string pathPart;
  int count;
  int skip;  // matching calls still let through
};

struct Action {
  FileOp op;
  std::string pathPart;
  std::function<void()> run;
};

struct DiskSpace {
  bool limited = false;
  std::string pathPart;
  long long room = 0;
  bool full = false;  // a write has already failed for want of space
};

struct State {
  std::mutex mutex;
  std::vector<Fault> faults;
  std::vector<Action> actions;
  std::map<int, std::string> openPaths;  // descriptors opened through open(), by path
  DiskSpace space;
  int fired = 0;
  int threads = 0;       // threads started
  int threadLimit = -1;  // the most threads that may start, -1 for no limit
  int processors = -1;   // the processors reported, -1 for the real ones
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
    if (f.skip > 0) {
      --f.skip;
      return false;
    }
    --f.count;
    ++s.fired;
    errno = f.err;
    return true;
  }
  return false;
}

// Runs the first action waiting for this call, once. It runs outside the
// lock, so that its own file calls go through.
void RunAction(FileOp op, const std::string& path) {
  std::function<void()> run;
  {
    State& s = Faults();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find_if(s.actions.begin(), s.actions.end(), [&](const Action& a) {
      return a.op == op && path.find(a.pathPart) != std::string::npos;
    });
    if (it == s.actions.end()) return;
    run = std::move(it->run);
    s.actions.erase(it);
  }
  run();
}

// A thread with a table of open files of its own (unshare with
// CLONE_FILES) numbers its descriptors apart from the process: their paths
// are kept apart too, and go with the thread.
thread_local bool tableOfItsOwn = false;
thread_local std::map<int, std::string> ownPaths;

std::string PathOf(int fd) {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  const std::map<int, std::string>& paths = tableOfItsOwn ? ownPaths : s.openPaths;
  auto it = paths.find(fd);
  return it == paths.end() ? std::string() : it->second;
}

bool Armed() {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const Fault& f : s.faults)
    if (f.count > 0) return true;
  return s.space.limited || !s.actions.empty();
}

// How many of size bytes a write to path may write under the disk-space
// limit; -1 (with errno set) when the disk is full.
long long Room(const std::string& path, size_t size) {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  DiskSpace& space = s.space;
  if (!space.limited || path.find(space.pathPart) == std::string::npos)
    return static_cast<long long>(size);
  if (space.room == 0) {
    if (!space.full) ++s.fired;
    space.full = true;
    errno = ENOSPC;
    return -1;
  }
  long long allowed = std::min(space.room, static_cast<long long>(size));
  space.room -= allowed;
  return allowed;
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

FileOp OpenOp(int flags) {
  return (flags & O_DIRECTORY) ? FileOp::OpenFolder : FileOp::Open;
}

void RememberPath(int fd, const char* path) {
  if (fd < 0) return;
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  (tableOfItsOwn ? ownPaths : s.openPaths)[fd] = path;
}

int OpenWith(const char* realName, const char* path, int flags, mode_t mode) {
  using OpenFn = int (*)(const char*, int, ...);
  static OpenFn real = Next<OpenFn>(realName);
  RunAction(OpenOp(flags), path);
  if (Take(OpenOp(flags), path)) return -1;
  int fd = real(path, flags, mode);
  RememberPath(fd, path);
  return fd;
}

// The C++ library opens folders to list them with openat().
int OpenAtWith(const char* realName, int dirFd, const char* path, int flags, mode_t mode) {
  using OpenAtFn = int (*)(int, const char*, int, ...);
  static OpenAtFn real = Next<OpenAtFn>(realName);
  if (Take(OpenOp(flags), path)) return -1;
  int fd = real(dirFd, path, flags, mode);
  RememberPath(fd, path);
  return fd;
}

}  // namespace

void InjectFault(FileOp op, int err, const std::string& pathPart, int count, int skip) {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.faults.push_back({op, err, pathPart, count, skip});
}

void LimitDiskSpace(const std::string& pathPart, long long room) {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.space = {true, pathPart, room, false};
}

void RunBefore(FileOp op, const std::string& pathPart, std::function<void()> action) {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.actions.push_back({op, pathPart, std::move(action)});
}

void ClearFaults() {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.faults.clear();
  s.actions.clear();
  s.space = {};
  s.fired = 0;
  s.threads = 0;
  s.threadLimit = -1;
  s.processors = -1;
}

void LimitThreads(int count) {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.threadLimit = count;
}

void ReportProcessors(int count) {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.processors = count;
}

int ThreadsStarted() {
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.threads;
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

int openat(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return OpenAtWith("openat", dirFd, path, flags, mode);
}

int openat64(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return OpenAtWith("openat64", dirFd, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
  static auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (Armed()) {
    std::string path = PathOf(fd);
    RunAction(FileOp::Read, path);
    if (Take(FileOp::Read, path)) return -1;
  }
  return real(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (!Armed()) return real(fd, buffer, size);
  std::string path = PathOf(fd);
  if (Take(FileOp::Write, path)) return -1;
  long long room = Room(path, size);
  if (room < 0) return -1;
  return real(fd, buffer, static_cast<size_t>(room));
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
    (tableOfItsOwn ? ownPaths : s.openPaths).erase(fd);
  }
  int rc = real(fd);
  if (rc == 0 && Armed() && Take(FileOp::Close, path)) return -1;
  return rc;
}

int unshare(int flags) {
  static auto real = Next<int (*)(int)>("unshare");
  int rc = real(flags);
  if (rc == 0 && (flags & CLONE_FILES) != 0) tableOfItsOwn = true;
  return rc;
}

DIR* opendir(const char* path) {
  static auto real = Next<DIR* (*)(const char*)>("opendir");
  if (Take(FileOp::OpenFolder, path)) return nullptr;
  return real(path);
}

int rename(const char* from, const char* to) {
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  if (Take(FileOp::Rename, to)) return -1;
  return real(from, to);
}

// The mail files met ahead on helper threads would take the faults meant
// for the reader's own calls, in an order of their own. While a fault or an
// action is set, no thread can be started, and the files are read through
// the reader's calls alone; without one, threads start as for the user.
int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
  using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static auto real = Next<CreateFn>("pthread_create");
  if (Armed() || real == nullptr) return EAGAIN;
  State& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.threadLimit >= 0 && s.threads >= s.threadLimit) return EAGAIN;
  int rc = real(thread, attr, start, arg);
  if (rc == 0) ++s.threads;
  return rc;
}

int sched_getaffinity(pid_t pid, size_t size, cpu_set_t* set) {
  static auto real = Next<int (*)(pid_t, size_t, cpu_set_t*)>("sched_getaffinity");
  int processors = 0;
  {
    State& s = Faults();
    std::lock_guard<std::mutex> lock(s.mutex);
    processors = s.processors;
  }
  if (processors < 0) return real(pid, size, set);
  CPU_ZERO_S(size, set);
  for (int cpu = 0; cpu < processors; ++cpu) CPU_SET_S(static_cast<size_t>(cpu), size, set);
  return 0;
}

}  // extern "C"
