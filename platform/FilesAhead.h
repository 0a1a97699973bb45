// Files opened, asked for their facts and, when small, read ahead of the
// reader that takes them one after the other, on helper threads, so that
// the system's work on the next files overlaps the reader's work on this
// one and spreads over the cores. Where the helpers cannot all be started
// nothing is read ahead, and the reader opens and reads each file itself.
// Private to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/FileChunks.h"
#include "platform/System.h"

namespace os {

// The most files met ahead of the reader's, the reader's own among them.
inline constexpr std::size_t kFilesAhead = 128;
// The helper threads that meet them, for the processors the process may run
// on: one on one or two, else two. Every thread more than the processors
// hold, and every helper past two, cost more in switches between threads and
// in wake-ups than its calls gained (at 10,000 and 100,000 files on two,
// four and eight processors). Each has kFilesAhead / kMostHelpers of the
// files ahead or more, at least a hand-over's.
inline constexpr std::size_t kMostHelpers = 2;
inline std::size_t HelpersFor(unsigned processors) {
  return processors <= 2 ? 1 : kMostHelpers;
}
// A plain file smaller than this is read ahead whole; a larger one is
// opened ahead and read by the reader in chunks.
inline constexpr std::size_t kFileAheadBytes = std::size_t{32} << 10;

// One read of a file: what it gave and the most it could have given.
struct ChunkRead {
  std::string_view Bytes;
  std::size_t Size = 0;
};

// True when a read of a file with these facts, which brought the bytes read
// to total, has met the file's end, so that no further read is needed to
// learn that: it gave nothing, or less than it could once the file's size
// was reached.
inline bool MetTheEnd(const ChunkRead& read, std::uint64_t total, const FileFacts& facts) {
  return read.Bytes.empty() || (read.Bytes.size() < read.Size && total >= facts.Size);
}

// A file as it was met ahead of its reader, in the steps OpenForReading,
// FactsOf and a first ReadSome took; a file where one of them failed is not
// met ahead but left to the reader, whose own calls meet the failure.
struct FileAhead {
  // The open file, as OpenForReading opens it; closed already where the
  // first read met its end on a helper's own table of open files.
  File Opened;
  FileFacts Facts;  // asked of the open file
  // The first read, when it was made (its bytes valid until the next file
  // is taken).
  std::optional<ChunkRead> FirstRead;
};

class FilesAhead {
 public:
  // The files of the folder (given with its trailing separator) that count
  // names, each named by nameOf, ended by a NUL; nameOf is called on the
  // helper threads at once, for files from the one last taken on.
  using NameOf = std::function<const NativeChar*(std::size_t index)>;
  FilesAhead(const NativeString& folder, std::size_t count, NameOf nameOf);
  ~FilesAhead();
  FilesAhead(const FilesAhead&) = delete;
  FilesAhead& operator=(const FilesAhead&) = delete;

  // The file of this index, once it is met, or nothing when it was not met
  // ahead: the reader then opens and reads it itself. The files are taken
  // in order, each once, and the one taken before is done with.
  FileAhead* Take(std::size_t index);

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace os

// Reads a file met ahead as ReadFileChunks reads the file at nativePath,
// with the same results and errors; a file not read ahead is read with
// buffer.
bool ReadFileChunks(os::FileAhead& ahead, const os::NativeString& nativePath, ChunkReader& reader,
                    std::span<char> buffer);
