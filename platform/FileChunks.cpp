// Chunked reads, the same on every system, over the primitives of System.h.
// Windows refuses the open of a file that another program is writing (its
// share mode); Linux has no such refusal, so the file's size and
// modification time, asked of the open file before and after the read,
// stand in for it on every system.
#include "platform/FileChunks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/FilesAhead.h"
#include "platform/InOutError.h"
#include "platform/System.h"

namespace {

// Reads the open file, whose facts were asked when it was opened, into
// reader; a first read already made is taken before the file is read on
// into buffer. A first read that met the file's end needs the file no
// more: a file met ahead may then come closed.
bool ReadOpenFile(const os::File& file, const os::FileFacts& opened,
                  const os::NativeString& nativePath, ChunkReader& reader, std::span<char> buffer,
                  std::optional<os::ChunkRead> first) {
  if (opened.Folder) throw EInOutError(kAccessDeniedCode);
  if (!opened.Plain) return false;
  reader.Begin();
  uint64_t total = 0;
  int reads = 0;
  for (;;) {
    os::ChunkRead read;
    if (first) {
      read = *std::exchange(first, std::nullopt);
    } else {
      read.Bytes = {buffer.data(), os::ReadSome(file, buffer.data(), buffer.size(), nativePath)};
      read.Size = buffer.size();
    }
    ++reads;
    total += read.Bytes.size();
    if (!read.Bytes.empty()) reader.Read(read.Bytes);
    if (os::MetTheEnd(read, total, opened)) break;
  }
  // The file holds what it held when it was opened: as many bytes, and
  // after more than one read the same size and time. A file read in one
  // call (nearly every mail) is judged by its bytes alone: only a change of
  // the same size in the moment of that call could pass, and the question
  // to the system that would catch it costs a tenth of the start-up.
  bool changed = total != opened.Size || (reads > 1 && os::FactsOf(file, nativePath) != opened);
  if (changed) throw EInOutError(kSharingViolationCode);
  reader.End();
  return true;
}

}  // namespace

bool ReadFileChunks(const os::NativeString& nativePath, ChunkReader& reader,
                    std::span<char> buffer) {
  os::File file = os::OpenForReading(nativePath);
  return ReadOpenFile(file, os::FactsOf(file, nativePath), nativePath, reader, buffer,
                      std::nullopt);
}

bool ReadFileChunks(const std::filesystem::path& nativePath, ChunkReader& reader) {
  auto buffer = std::make_unique_for_overwrite<char[]>(kFileChunkBytes);
  return ReadFileChunks(nativePath.native(), reader, {buffer.get(), kFileChunkBytes});
}

bool ReadFileChunks(os::FileAhead& ahead, const os::NativeString& nativePath, ChunkReader& reader,
                    std::span<char> buffer) {
  if (ahead.Digested != nullptr) {
    reader.TakeDigested(*ahead.Digested);
    return true;
  }
  return ReadOpenFile(ahead.Opened, ahead.Facts, nativePath, reader, buffer, ahead.FirstRead);
}
