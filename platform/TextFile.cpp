// Whole-file reads and writes, the same on every system, over the
// primitives of System.h.
#include "platform/TextFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/FileWrites.h"
#include "platform/InOutError.h"
#include "platform/NativePath.h"
#include "platform/System.h"

void WriteAllBytes(const os::File& file, std::string_view bytes, const os::NativeString& path) {
  while (!bytes.empty()) {
    size_t n = os::WriteSome(file, bytes.data(), bytes.size(), path);
    if (n == 0) throw EInOutError(kDiskFullCode);
    bytes.remove_prefix(n);
  }
}

void CloseWritten(os::File& file, const os::NativeString& path) {
  if (!file.Close()) os::RaiseLastError(path);
}

namespace {

// Reads the whole content of an existing file into buffer and returns it
// (valid until buffer changes). EInOutError when the file cannot be opened
// or read, or is a folder.
std::string_view ReadWholeNativeFile(const os::NativeString& path, std::string& buffer) {
  os::File file = os::OpenForReading(path);
  os::FileFacts facts = os::FactsOf(file, path);
  if (facts.Folder) throw EInOutError(kAccessDeniedCode);
  // Room for one byte more than the file holds: a read that leaves it
  // unfilled has met the end, and no further read is needed to learn that.
  size_t expected = facts.Plain ? static_cast<size_t>(facts.Size) : 0;
  size_t wanted = facts.Plain ? expected + 1 : size_t{1} << 16;
  if (buffer.size() < wanted) buffer.resize(std::max(wanted, buffer.size() * 2));
  size_t used = 0;
  for (;;) {
    if (used == buffer.size()) buffer.resize(buffer.size() * 2);
    size_t n = os::ReadSome(file, buffer.data() + used, buffer.size() - used, path);
    if (n == 0) break;
    used += n;
    if (facts.Plain && used >= expected && used < buffer.size()) break;
  }
  return std::string_view(buffer.data(), used);
}

}  // namespace

std::string ReadNativeFileBytes(const std::filesystem::path& nativePath) {
  std::string bytes;
  bytes.resize(ReadWholeNativeFile(nativePath.native(), bytes).size());
  return bytes;
}

std::string ReadFileBytes(std::string_view bytePath) {
  return NamingFile(bytePath, [&] { return ReadNativeFileBytes(ToNativePath(bytePath)); });
}

void GiveBackBytes(std::string& bytes, std::size_t begin, std::size_t end) {
  const uintptr_t page = os::PageBytes();
  char* from = bytes.data() + begin;
  char* to = bytes.data() + std::min(end, bytes.size());
  // The whole pages within: from moved up to a page's start, to down to one.
  char* first = from + (page - reinterpret_cast<uintptr_t>(from) % page) % page;
  char* last = to - reinterpret_cast<uintptr_t>(to) % page;
  if (first < last) os::DiscardPages(first, static_cast<std::size_t>(last - first));
}

bool PlainFileExists(std::string_view bytePath) {
  return NamingFile(bytePath, [&] { return os::IsPlainFileAt(ToNativePath(bytePath).native()); });
}

void WriteFileBytes(std::string_view bytePath, std::string_view bytes) {
  NamingFile(bytePath, [&] {
    os::NativeString path = ToNativePath(bytePath).native();
    os::File file = os::CreateForWriting(path, os::Creation::Afresh);
    WriteAllBytes(file, bytes, path);
    CloseWritten(file, path);
  });
}
