// The system primitives on Windows: the wide-character file API. A file
// opened for reading lets others read it but not write it, and is refused
// while another program holds it open for writing ("I/O error 32"); a file
// written is created with reading shared. Failures carry the system's error
// code as it comes (2, 3, 5, 32, ...). A run holds its ledger by keeping it
// open for writing with reading shared.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "platform/Cp932Wide.h"
#include "platform/InOutError.h"
#include "platform/System.h"
#include "platform/UniqueHandle.h"

namespace os {

struct FolderEntry {
  DWORD Attributes;
};

const NativeChar kTemporaryPrefix = L'~';

namespace {

// The most one call reads or writes.
constexpr size_t kMaxTransfer = size_t{1} << 30;

struct SearchTraits {
  using Native = HANDLE;
  static Native Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(Native handle) { return FindClose(handle) != 0; }
};

DWORD Chunk(size_t size) {
  return static_cast<DWORD>(std::min(size, kMaxTransfer));
}

}  // namespace

FileTraits::Native FileTraits::Invalid() {
  return INVALID_HANDLE_VALUE;
}

bool FileTraits::Close(Native handle) {
  return CloseHandle(handle) != 0;
}

void RaiseLastError(const NativeString&) {
  throw EInOutError(static_cast<int>(GetLastError()));
}

File OpenForReading(const NativeString& path) {
  File file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.IsOpen()) RaiseLastError(path);
  return file;
}

File OpenFolderForNames(const NativeString&) {
  return File();
}

File OpenForReadingIn(const File&, const NativeChar*, const NativeString& path) {
  return OpenForReading(path);
}

// Windows gives a thread no table of handles of its own.
OwnFileTable::OwnFileTable(const File& folder) : given_(folder) {}

void OwnFileTable::Done(File& file) {
  file.Close();
}

void OwnFileTable::CloseOpened() {}

FileFacts FactsOf(const File& file, const NativeString& path) {
  // A folder never opens as a file here; a file that is not on a disk (a
  // pipe, a device) has no size.
  // Only the two questions whose answers are needed: GetFileInformationByHandle
  // also asks the volume for its serial number, which costs more than the
  // rest of a mail file's read under Wine.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return {};
  FILE_STANDARD_INFO standard{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(file.Get(), FileStandardInfo, &standard, sizeof standard) ||
      !GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic))
    RaiseLastError(path);
  bool folder = standard.Directory != FALSE;
  return {folder, !folder, static_cast<uint64_t>(standard.EndOfFile.QuadPart),
          static_cast<uint64_t>(basic.LastWriteTime.QuadPart)};
}

std::optional<size_t> ReadSmallFile(const File& file, char* buffer, size_t size,
                                    const NativeString& path) {
  // The standard facts alone: the time is asked only of a file read in more
  // than one call.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return std::nullopt;
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(file.Get(), FileStandardInfo, &standard, sizeof standard) ||
      standard.Directory != FALSE || standard.EndOfFile.QuadPart <= 0 ||
      static_cast<uint64_t>(standard.EndOfFile.QuadPart) >= size)
    return std::nullopt;
  DWORD n = 0;
  if (ReadFile(file.Get(), buffer, Chunk(size), &n, nullptr) &&
      n == static_cast<uint64_t>(standard.EndOfFile.QuadPart))
    return n;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN)) RaiseLastError(path);
  return std::nullopt;
}

size_t ReadSome(const File& file, char* buffer, size_t size, const NativeString& path) {
  DWORD n = 0;
  if (!ReadFile(file.Get(), buffer, Chunk(size), &n, nullptr)) RaiseLastError(path);
  return n;
}

size_t WriteSome(const File& file, const char* bytes, size_t size, const NativeString& path) {
  DWORD written = 0;
  if (!WriteFile(file.Get(), bytes, Chunk(size), &written, nullptr)) RaiseLastError(path);
  return written;
}

File CreateForWriting(const NativeString& path, Creation creation) {
  File file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        creation == Creation::Afresh ? CREATE_ALWAYS : CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.IsOpen()) return file;
  DWORD error = GetLastError();
  bool exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
  if (creation == Creation::Afresh || !exists) throw EInOutError(static_cast<int>(error));
  return file;
}

void Flush(const File& file, const NativeString& path) {
  if (!FlushFileBuffers(file.Get())) RaiseLastError(path);
}

const size_t kMaxPathUnits = MAX_PATH - 1;

namespace {

// Opens a file or folder only to ask the system about it.
File OpenToAsk(const NativeString& path) {
  return File(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

namespace {

// The head of a symbolic link's reparse point, as the file system keeps it
// (REPARSE_DATA_BUFFER of the driver headers, for a symbolic link): then
// the path buffer, which holds the substitute and the print name.
struct SymbolicLinkReparse {
  DWORD ReparseTag;
  WORD ReparseDataLength;
  WORD Reserved;
  WORD SubstituteNameOffset;
  WORD SubstituteNameLength;
  WORD PrintNameOffset;
  WORD PrintNameLength;
  ULONG Flags;
};

// The target a symbolic link names, and whether it counts from the link's
// folder; nothing for a file that is no symbolic link.
std::optional<NativeString> LinkTarget(const NativeString& path, bool& relative) {
  File link(CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!link.IsOpen()) return std::nullopt;
  std::vector<char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  if (!DeviceIoControl(link.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &size, nullptr) ||
      size < sizeof(SymbolicLinkReparse))
    return std::nullopt;
  SymbolicLinkReparse head;
  std::memcpy(&head, buffer.data(), sizeof head);
  if (head.ReparseTag != IO_REPARSE_TAG_SYMLINK) return std::nullopt;
  size_t start = sizeof head + head.PrintNameOffset;
  if (start + head.PrintNameLength > size || head.PrintNameLength == 0) return std::nullopt;
  NativeString target(head.PrintNameLength / sizeof(wchar_t), L'\0');
  std::memcpy(target.data(), buffer.data() + start, target.size() * sizeof(wchar_t));
  relative = (head.Flags & SYMLINK_FLAG_RELATIVE) != 0;
  return target;
}

}  // namespace

NativeString FinalPath(const NativeString& path) {
  // As many links as the system itself follows.
  constexpr int kMaxLinks = 63;
  NativeString current = path;
  for (int links = 0; links < kMaxLinks; ++links) {
    // Only a link (a reparse point) is asked about, so that an ordinary
    // path stays as the user wrote it.
    DWORD attributes = GetFileAttributesW(current.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
      return current;
    bool relative = false;
    std::optional<NativeString> target = LinkTarget(current, relative);
    if (!target) return current;
    current =
        relative ? (std::filesystem::path(current).parent_path() / *target).native() : *target;
  }
  throw EInOutError(ERROR_CANT_RESOLVE_FILENAME);
}

Existing Inspect(const NativeString& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) RaiseLastError(path);
    return {};
  }
  Existing existing{true, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                    (attributes & FILE_ATTRIBUTE_READONLY) != 0, attributes};
  BY_HANDLE_FILE_INFORMATION info{};
  File file = OpenToAsk(path);
  if (file.IsOpen() && GetFileInformationByHandle(file.Get(), &info))
    existing.Links = info.nNumberOfLinks;
  return existing;
}

bool CarryOver(const File& file, const NativeString&, const NativeString&,
               const Existing& existing) {
  // The replaced file's attributes (archive, hidden, ...); a file system that
  // keeps none is no reason to refuse the save.
  if (!existing.Exists) return true;
  FILE_BASIC_INFO info{};
  info.FileAttributes = existing.Keep;
  SetFileInformationByHandle(file.Get(), FileBasicInfo, &info, sizeof info);
  return true;
}

File OpenInPlace(const NativeString& path) {
  File file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) RaiseLastError(path);
  return file;
}

void CutAt(const File& file, uint64_t size, const NativeString& path) {
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(file.Get()))
    RaiseLastError(path);
}

void MoveOver(const NativeString& from, const NativeString& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    RaiseLastError(to);
}

// The move's write-through already makes it durable.
void FlushFolder(const NativeString&) {}

void RemoveFile(const NativeString& path) {
  DeleteFileW(path.c_str());
}

bool IsPlainFileAt(const NativeString& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

const bool kHoldBarsOwnSaves = true;

HoldOutcome TakeHold(const NativeString& file, const NativeString&, File& hold) {
  // A read-only ledger, which no run saves, is held against writers only,
  // as is one the user may not write.
  DWORD attributes = GetFileAttributesW(file.c_str());
  bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  File held;
  if (!readOnly)
    held = File(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (readOnly || (!held.IsOpen() && GetLastError() == ERROR_ACCESS_DENIED))
    held = File(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (held.IsOpen()) {
    hold = std::move(held);
    return HoldOutcome::Taken;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION ? HoldOutcome::HeldElsewhere
                                                   : HoldOutcome::Unavailable;
}

void ListAllNames(const NativeString& folder,
                  const std::function<void(NativeStringView name)>& visit) {
  WIN32_FIND_DATAW data;
  UniqueHandle<SearchTraits> search(FindFirstFileW((folder + L"*").c_str(), &data));
  for (bool more = search.IsOpen(); more; more = FindNextFileW(search.Get(), &data) != 0) {
    NativeStringView name = data.cFileName;
    if (name != L"." && name != L"..") visit(name);
  }
}

bool ProcessGone(unsigned long id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  // No such process: the system refuses the id itself. Any other refusal
  // (another user's process) means it runs.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

bool IsSeparator(NativeChar unit) {
  return unit == L'\\' || unit == L'/' || unit == L':';
}

// Every name of the folder, through FindFirstFileW and FindNextFileW. The
// callers compare the extension themselves rather than in the search
// pattern, so that the system's short 8.3 names never make a file match that
// does not end in it.
void ListFolder(const NativeString& folder,
                const std::function<void(NativeStringView name, const FolderEntry& entry)>& visit) {
  WIN32_FIND_DATAW data;
  UniqueHandle<SearchTraits> search(FindFirstFileW((folder + L"*").c_str(), &data));
  for (bool more = search.IsOpen(); more; more = FindNextFileW(search.Get(), &data) != 0) {
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    visit(data.cFileName, FolderEntry{data.dwFileAttributes});
  }
}

// Folders, also "." and "..", are no plain files.
bool IsPlainFile(const NativeString&, NativeStringView, const FolderEntry& entry) {
  return (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

NativeString NativeText(std::string_view bytes) {
  return Cp932ToWide(bytes);
}

std::string ByteText(NativeStringView native) {
  return WideToCp932(native);
}

size_t PageBytes() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return system.dwPageSize;
}

void DiscardPages(char* first, size_t bytes) {
  // Only a hint: memory that cannot be taken back stays as it is.
  VirtualAlloc(first, bytes, MEM_RESET, PAGE_READWRITE);
}

void* AllocatePages(size_t bytes) {
  void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) throw std::bad_alloc();
  return pages;
}

void FreePages(void* pages, size_t) {
  VirtualFree(pages, 0, MEM_RELEASE);
}

unsigned long ProcessId() {
  return GetCurrentProcessId();
}

unsigned UsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<unsigned>(std::popcount(process));
  return std::max(1u, std::thread::hardware_concurrency());
}

// libstdc++'s std::atomic wait on Windows loses wake-ups: its waiter checks
// the value outside the lock it then sleeps under, and a wake takes no lock.
// Here a waiter checks the count under the lock, and a wake passes through
// the lock before it wakes: a waiter that saw the old count sleeps by then.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

namespace {

SRWLOCK* AsLock(void** lock) {
  return reinterpret_cast<SRWLOCK*>(lock);
}

CONDITION_VARIABLE* AsCondition(void** condition) {
  return reinterpret_cast<CONDITION_VARIABLE*>(condition);
}

void PassThrough(SRWLOCK* lock) {
  AcquireSRWLockExclusive(lock);
  ReleaseSRWLockExclusive(lock);
}

}  // namespace

void WaitableCount::WaitWhile(std::size_t value) {
  if (Load() != value) return;
  AcquireSRWLockExclusive(AsLock(&lock_));
  while (Load() == value)
    SleepConditionVariableSRW(AsCondition(&moved_), AsLock(&lock_), INFINITE, 0);
  ReleaseSRWLockExclusive(AsLock(&lock_));
}

void WaitableCount::WakeOne() {
  PassThrough(AsLock(&lock_));
  WakeConditionVariable(AsCondition(&moved_));
}

void WaitableCount::WakeAll() {
  PassThrough(AsLock(&lock_));
  WakeAllConditionVariable(AsCondition(&moved_));
}

// The module file name of the .exe, asked for in its wide form so that a
// folder name outside the system code page is kept.
std::optional<NativeString> ProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::nullopt;
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: ask again with room to spare
  }
}

}  // namespace os
