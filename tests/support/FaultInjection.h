// Fault injection for tests: makes chosen file operations of this process
// fail with a chosen errno, so that every failure path of the start-up
// sequence and the close action can be driven without special files or
// privileges. Linking this library into a test executable interposes the C
// library's file calls; production code is untouched. While a fault or an
// action is set, no thread can be started, so that the mail files are not
// met ahead on helper threads but read through the reader's own calls,
// in the order the faults are set for.
#pragma once

#include <functional>
#include <string>

// OpenFolder is the opening of a folder (to list it, or to flush it after a
// rename); Open is the opening of anything else.
enum class FileOp { Open, OpenFolder, Read, Write, Fsync, Rename, Close };

// Makes the next `count` calls of op on a path containing pathPart (empty:
// any path) fail with err, after letting the first `skip` such calls through.
// Faults stay until they are used up or cleared.
void InjectFault(FileOp op, int err, const std::string& pathPart = "", int count = 1, int skip = 0);

// Leaves only `room` bytes of disk space for writes to paths containing
// pathPart: writes succeed until the room is used up (the one that crosses
// it writes what fits), and every write after that fails with ENOSPC, as on
// a disk that fills during a save. The first failing write counts as fired.
void LimitDiskSpace(const std::string& pathPart, long long room);

// Runs action once, just before the next call of op on a path containing
// pathPart; the call then goes on as it would. So a test changes a file
// between two steps of the program's work on it: swaps it for a FIFO after
// the folder was listed, or writes to it while it is read. The action is
// used up before it runs, so that its own file calls do not run it again.
void RunBefore(FileOp op, const std::string& pathPart, std::function<void()> action);

// Removes every fault and action not yet used.
void ClearFaults();

// How many injected faults have fired since the last ClearFaults.
int FaultsFired();

// How many threads were started since the last ClearFaults (none while a
// fault or an action is set): a search of a folder of several files starts
// its helpers to meet them ahead.
int ThreadsStarted();

// Lets only so many threads start until the next ClearFaults; the ones
// after are refused as a system out of threads refuses them.
void LimitThreads(int count);

// Until the next ClearFaults, the processors a thread may run on are
// reported as the first count of the machine's, however many it has, so
// that the helpers a search starts can be chosen for any count.
void ReportProcessors(int count);

// Clears the faults when it goes out of scope.
struct FaultScope {
  FaultScope() { ClearFaults(); }
  ~FaultScope() { ClearFaults(); }
  FaultScope(const FaultScope&) = delete;
  FaultScope& operator=(const FaultScope&) = delete;
};
