// The per-system primitives that the portable half of the platform layer is
// written over: open, read, write, flush and replace a file, list a folder,
// convert between byte texts and the system's names, the process's own
// facts. Each system implements them in System_posix.cpp or System_win.cpp
// (the CP932 tables in Encoding_*.cpp, the documents folder in
// DocumentsDir_*.cpp); everything the two systems share is written once,
// over these, in the portable files. Private to the platform layer.
//
// A primitive that fails raises EInOutError with the code the program's
// users know (see InOutError.h), unless it says otherwise.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/UniqueHandle.h"

namespace os {

// A path or a name as the system's calls take it: UTF-8 bytes on Linux,
// UTF-16 units on Windows.
using NativeString = std::filesystem::path::string_type;
using NativeChar = NativeString::value_type;
using NativeStringView = std::basic_string_view<NativeChar>;

#ifdef _WIN32
using NativeHandle = void*;  // a HANDLE
#else
using NativeHandle = int;  // a file descriptor
#endif

struct FileTraits {
  using Native = NativeHandle;
  static Native Invalid();
  static bool Close(Native handle);
};
// An open file, closed on every way out.
using File = UniqueHandle<FileTraits>;

// Raises EInOutError for the call on path that has just failed; the path
// tells a missing folder from a missing file where the system does not.
[[noreturn]] void RaiseLastError(const NativeString& path);

// Opens an existing file for reading; others may read it but not write it
// where the system can refuse that. The open never waits: a FIFO without a
// writer opens at once, and so does a device (on Linux a read of such a file
// that would wait fails instead).
File OpenForReading(const NativeString& path);
// A folder held open so that the files in it open by their names alone,
// without the folder's path being looked up again for each (Linux); where
// the system has no such opening, or the folder does not open, the folder
// is not open and OpenForReadingIn opens by the path.
File OpenFolderForNames(const NativeString& folder);
// Opens the file of this name in the folder, whose path is path (the
// folder's path and the name), as OpenForReading opens path.
File OpenForReadingIn(const File& folder, const NativeChar* name, const NativeString& path);

// A table of open files of the calling thread's own, where the system gives
// a thread one (Linux): the files the thread opens from then on are its
// alone, no other thread can use them, and their opens and closes do not
// wait for the other threads' on a shared table. The table holds the folder
// held open (see OpenFolderForNames) and, where it can, nothing else, so
// that CloseOpened closes every other file in it in one call. Elsewhere the
// thread goes on with the process's table, and Own is false. Made and used
// on one thread, and on none other.
class OwnFileTable {
 public:
  explicit OwnFileTable(const File& folder);
  OwnFileTable(const OwnFileTable&) = delete;
  OwnFileTable& operator=(const OwnFileTable&) = delete;

  bool Own() const { return own_; }
  // The folder as the thread's opens name it.
  const File& Folder() const { return here_.IsOpen() ? here_ : given_; }
  // Done with a file opened in the thread's own table: it is closed now, or
  // at the next CloseOpened.
  void Done(File& file);
  // Closes every file that Done left open.
  void CloseOpened();

 private:
  const File& given_;
  File here_;                    // the folder, where it is the table's only other file
  bool own_ = false;             // the table is the thread's own
  bool closesTogether_ = false;  // CloseOpened closes every file but the folder
};

// What an open file is, as the system knows it.
struct FileFacts {
  bool Folder = false;    // a folder, which no file routine reads
  bool Plain = false;     // a plain file on a disk, whose size is known
  uint64_t Size = 0;      // of a plain file
  uint64_t Modified = 0;  // when it was last written, in the system's units; only compared
  bool operator==(const FileFacts&) const = default;
};
FileFacts FactsOf(const File& file, const NativeString& path);

// Reads a plain file smaller than size whole, from its start, asking the
// system only what that read needs, fewer questions than FactsOf and a read:
// the bytes it holds, or nothing when the file is empty or not smaller than
// size, is no plain file, or gave other bytes than its size (it changed
// meanwhile), and the next read then starts where the file was opened.
// Where the system asks the file's end alone (Linux, with lseek), a device
// whose end lies within size would be taken for a plain file: a pipe or a
// terminal has no end, most other devices answer 0 and disks their size.
std::optional<size_t> ReadSmallFile(const File& file, char* buffer, size_t size,
                                    const NativeString& path);

// Reads up to size bytes; 0 at the end of the file.
size_t ReadSome(const File& file, char* buffer, size_t size, const NativeString& path);
// Writes up to size bytes and returns how many; 0 when the disk took none.
size_t WriteSome(const File& file, const char* bytes, size_t size, const NativeString& path);

enum class Creation {
  Afresh,      // a new file, or an existing one emptied
  New,         // a new file only; an existing name gives a File that is not open
  NewPrivate,  // as New, and readable by its owner only until it is given a mode
};
// Opens a file for writing; others may read it.
File CreateForWriting(const NativeString& path, Creation creation);

// Flushes the file's bytes to the disk.
void Flush(const File& file, const NativeString& path);

// The longest path, in native units, that the system's calls take (on
// Windows MAX_PATH less its terminating zero); a longer one is refused.
extern const size_t kMaxPathUnits;

// The file a path names once every symbolic link on the way to it has been
// followed: the path itself when it names no link (or nothing). A link's
// relative target counts from the link's folder.
NativeString FinalPath(const NativeString& path);

// A file about to be replaced: whether it exists, may be replaced, and what
// of it the new file takes over.
struct Existing {
  bool Exists = false;
  bool Folder = false;
  bool ReadOnly = false;
  uint32_t Keep = 0;   // the permission bits on Linux, the attributes on Windows
  uint64_t Links = 1;  // the names the file has (hard links)
  uint32_t Owner = 0;  // the owning user and group, on Linux
  uint32_t Group = 0;
};
// Nothing exists at a path whose file is missing; any other failure raises.
Existing Inspect(const NativeString& path);
// Gives an open new file (at path) what the existing file at replaced keeps:
// on Linux its owner, group, extended attributes (its ACL among them) and
// mode, on Windows its attributes. Nothing to give when none exists. False
// when the system lets the new file take less than all of it (another owner,
// a group the user is not in, an attribute only the system may set): the new
// file is then left readable by its owner alone.
bool CarryOver(const File& file, const NativeString& path, const NativeString& replaced,
               const Existing& existing);
// Opens an existing file to write over its bytes in place from its start,
// without emptying it; others may read it.
File OpenInPlace(const NativeString& path);
// Ends an open file after its first size bytes.
void CutAt(const File& file, uint64_t size, const NativeString& path);
// Renames from over to, replacing to whole in one step.
void MoveOver(const NativeString& from, const NativeString& to);
// Makes a rename in the folder durable, where the system needs that; failures are ignored.
void FlushFolder(const NativeString& folder);
// Removes a file; failures are ignored.
void RemoveFile(const NativeString& path);
// True when a plain file (not a folder) exists at the path.
bool IsPlainFileAt(const NativeString& path);

// A run's hold on a file against the program's other runs. On Linux it is a
// lock on the file's folder: the folder stays while saves replace the file,
// and exists before the file first does. On Windows it is the file itself,
// kept open for writing with reading shared, which refuses every other
// writer and reader that refuses writers ("I/O error 32").
enum class HoldOutcome {
  Taken,
  HeldElsewhere,  // another run holds it
  Unavailable,    // nothing to hold: no such folder or file, or no lock there
};
HoldOutcome TakeHold(const NativeString& file, const NativeString& folder, File& hold);
// True where the hold keeps the run's own saves from the file (Windows): a
// save lets go of it while it works and takes it again after.
extern const bool kHoldBarsOwnSaves;

// Hands every name in the folder (given with its trailing separator) to
// visit, the hidden ones too; a folder that cannot be listed lists nothing.
void ListAllNames(const NativeString& folder,
                  const std::function<void(NativeStringView name)>& visit);
// True when no process with this id runs.
bool ProcessGone(unsigned long id);

// The unit that begins a temporary file's name: "." hides it on Linux, "~"
// marks it as temporary on Windows.
extern const NativeChar kTemporaryPrefix;
// True for a unit that ends a folder's part of a path.
bool IsSeparator(NativeChar unit);
inline constexpr NativeChar kSeparator = std::filesystem::path::preferred_separator;

// One entry of a folder as the listing met it.
struct FolderEntry;
// Hands every name of the folder (given with its trailing separator) to
// visit, except the hidden ones (names beginning with "." on Linux; the
// hidden and system attributes on Windows). A folder that cannot be listed
// lists nothing; one that fails part way lists what came before.
void ListFolder(const NativeString& folder,
                const std::function<void(NativeStringView name, const FolderEntry& entry)>& visit);
// True for a plain file; a link counts as what it points to. May ask the
// system, so the listing's callers ask it last.
bool IsPlainFile(const NativeString& folder, NativeStringView name, const FolderEntry& entry);

// A byte text (CP932) as the system's name for it, and back. On Linux bytes
// that do not convert are kept as they are, and NativeText makes each "\" a
// "/"; on Windows the system's default character stands in for them.
NativeString NativeText(std::string_view bytes);
std::string ByteText(NativeStringView native);

// The CP932 tables of the system. The portable half takes ASCII texts
// without asking them.
bool DecodeCp932(std::string_view cp932, std::string& utf8);  // false on a bad byte
std::string DecodeCp932Lossy(std::string_view cp932);         // each bad byte U+FFFD
bool EncodeCp932(std::string_view utf8, std::string& cp932);  // false without a CP932 form

unsigned long ProcessId();
// The processors the process may run on, at least 1: on Linux the calling
// thread's affinity, which the threads it starts inherit.
unsigned UsableProcessors();

// A count that one thread moves on and other threads wait on, for as long
// as it holds a value. A thread that has seen the count at that value and
// waits is woken by the first wake after the count moves on: none is lost.
// On Linux the system waits on the count itself (std::atomic's wait, a
// futex); on Windows a lock and a condition variable of the system's, which
// the waiter checks the count under and each wake takes.
class WaitableCount {
 public:
  WaitableCount() = default;
  WaitableCount(const WaitableCount&) = delete;
  WaitableCount& operator=(const WaitableCount&) = delete;

  std::size_t Load() const { return count_.load(std::memory_order_acquire); }
  void Store(std::size_t count) { count_.store(count, std::memory_order_release); }
  // Returns once the count no longer holds value; at once when it does not.
  void WaitWhile(std::size_t value);
  // Looks at the count, without sleeping, for up to span while it holds
  // value: true once it has moved on, false when span ran out. For a thread
  // with a processor of its own, whose wait would be short: it is then not
  // asleep when the count moves on, and the mover's wake finds no one to
  // wake.
  bool LookWhile(std::size_t value, std::chrono::microseconds span) const;
  // Wakes the one thread that may be waiting, or every thread.
  void WakeOne();
  void WakeAll();

 private:
  std::atomic<std::size_t> count_{0};
#ifdef _WIN32
  // A slim reader/writer lock and a condition variable: each one pointer,
  // empty at first.
  void* lock_ = nullptr;
  void* moved_ = nullptr;
#endif
};

inline bool WaitableCount::LookWhile(std::size_t value, std::chrono::microseconds span) const {
  const auto until = std::chrono::steady_clock::now() + span;
  do {
    for (int look = 0; look < 16; ++look) {
      if (Load() != value) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();  // the processor told that this is a wait
#endif
    }
  } while (std::chrono::steady_clock::now() < until);
  return Load() != value;
}

// Memory straight from the system, outside every heap, and given back to
// it whole when freed: for memory that a thread of its own fills and
// another frees, whose room would otherwise stay behind in the first
// thread's heap (glibc gives each thread a heap of its own). Whole pages, the first byte at a
// page's start; a page reads as zeros until written, and costs memory only then. Throws
// std::bad_alloc when the system has none to give.
void* AllocatePages(std::size_t bytes);
// Gives back what AllocatePages gave for this many bytes.
void FreePages(void* pages, std::size_t bytes);

// The size of the system's pages of memory, in bytes.
std::size_t PageBytes();
// The whole pages [first, first + bytes) are no longer needed: the system
// may take them back, and they then read as zeros, or keep them as they are.
void DiscardPages(char* first, std::size_t bytes);

// The program file's own path; nothing when the system does not tell.
std::optional<NativeString> ProgramFile();
// The user's documents folder, without a trailing separator (a root keeps
// its own); nothing when the system names none.
std::optional<NativeString> DocumentsFolder();
// The user's configuration folder, without a trailing separator
// ($XDG_CONFIG_HOME, else ~/.config; see ConfigDir.h); nothing on Windows.
std::optional<NativeString> ConfigFolder();

}  // namespace os
