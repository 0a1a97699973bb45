// The system primitives on Windows: the wide-character file API. A file
// opened for reading lets others read it but not write it, and is refused
// while another program holds it open for writing ("I/O error 32"); a file
// written is created with reading shared. Failures carry the system's error
// code as it comes (2, 3, 5, 32, ...).
#include <windows.h>

#include <algorithm>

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

FileFacts FactsOf(const File& file, const NativeString& path) {
  // A folder never opens as a file here; a file that is not on a disk (a
  // pipe, a device) has no size.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.Get(), &info)) RaiseLastError(path);
  auto joined = [](DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; };
  bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return {folder, !folder, joined(info.nFileSizeHigh, info.nFileSizeLow),
          joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)};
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

void StartWriteBack(const File&, uint64_t, size_t) {}

Existing Inspect(const NativeString& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) RaiseLastError(path);
    return {};
  }
  return {true, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
          (attributes & FILE_ATTRIBUTE_READONLY) != 0, attributes};
}

void CarryOver(const File& file, const NativeString&, const Existing& existing) {
  // The replaced file's attributes (archive, hidden, ...); a file system that
  // keeps none is no reason to refuse the save.
  if (!existing.Exists) return;
  FILE_BASIC_INFO info{};
  info.FileAttributes = existing.Keep;
  SetFileInformationByHandle(file.Get(), FileBasicInfo, &info, sizeof info);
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

unsigned long ProcessId() {
  return GetCurrentProcessId();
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
