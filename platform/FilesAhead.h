// Files opened, read whole when small and digested, or asked for their
// facts, ahead of the reader that takes them one after the other, on helper
// threads, so that the system's work on the next files, and the reader's
// own work on their bytes, overlap the reader's work on this one and spread
// over the cores. Where the helpers cannot all be started nothing is read
// ahead, and the reader opens and reads each file itself.
// Private to the platform layer.
#pragma once

#include <algorithm>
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
// on: one on one processor, two on two, else one for each processor but the
// reader's, at most eight. Two or more helpers digest the files' bytes where
// they read them (see FileDigester), so that their work is most of the
// stage's and each helper up to the processors' count gained (10,000 to
// 1,000,000 files on two, four, eight and fifteen processors). On two
// processors the files' system calls cost more than their digesting, so
// that a single helper that only read would do most of the stage alone;
// from three on, a helper on the reader's processor as well cost more in
// switches than it gained. A single helper only reads. Each has
// kFilesAhead / kMostHelpers of the files ahead or more.
inline constexpr std::size_t kMostHelpers = 8;
inline std::size_t HelpersFor(unsigned processors) {
  if (processors <= 2) return std::max(processors, 1u);
  return std::min<std::size_t>(processors - 1, kMostHelpers);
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

// A file as it was met ahead of its reader: opened as OpenForReading opens
// it, then, when it is a small plain file, read whole with ReadSmallFile, else
// asked for its facts (FactsOf) and, when small, read a first time
// (ReadSome); a file where one of them failed is not met ahead but left to
// the reader, whose own calls meet the failure.
struct FileAhead {
  // The open file, as OpenForReading opens it; closed already where the
  // first read met its end on a helper's own table of open files.
  File Opened;
  // Asked of the open file; of a file read whole only that it is plain and
  // its size, for its time is compared only where a file takes more reads.
  FileFacts Facts;
  // The first read, when it was made (its bytes valid until the next file
  // is taken).
  std::optional<ChunkRead> FirstRead;
  // The digester that has digested the file's bytes, when the first read
  // took the file whole, as many bytes as it held when it was opened.
  FileDigester* Digested = nullptr;
};

class FilesAhead {
 public:
  // The files of the folder (given with its trailing separator) that count
  // names, each named by nameOf, ended by a NUL; nameOf is called on the
  // helper threads at once, for files from the one last taken on.
  // A file read whole is digested there by a digester that reader makes
  // (see ChunkReader::MakeDigester).
  using NameOf = std::function<const NativeChar*(std::size_t index)>;
  FilesAhead(const NativeString& folder, std::size_t count, NameOf nameOf, ChunkReader& reader);
  ~FilesAhead();
  FilesAhead(const FilesAhead&) = delete;
  FilesAhead& operator=(const FilesAhead&) = delete;

  // The file of this index, once it is met, or nothing when it was not met
  // ahead: the reader then opens and reads it itself. The files are taken
  // in order, each once, and the one taken before is done with.
  FileAhead* Take(std::size_t index);
  // The digester of the next file the helper of the file last taken meets,
  // when that file is already met and digested; else nothing. Never waits.
  FileDigester* DigestedAfter(std::size_t index) const;

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace os

// Reads a file met ahead as ReadFileChunks reads the file at nativePath,
// with the same results and errors; a file digested ahead is taken with the
// reader's TakeDigested, a file not read ahead is read with buffer.
bool ReadFileChunks(os::FileAhead& ahead, const os::NativeString& nativePath, ChunkReader& reader,
                    std::span<char> buffer);
