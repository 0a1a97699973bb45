// Files opened, asked for their facts and, when small, read ahead of the
// reader that takes them one after the other, a batch of files at a time
// with one system call for each step of the whole batch (io_uring on
// Linux). Where the system cannot (no io_uring when the program was built
// or when it runs, Windows) nothing is read ahead, and the reader opens and
// reads each file itself. Private to the platform layer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/FileChunks.h"
#include "platform/System.h"

namespace os {

// The files met ahead together, one system call for each step of them all.
inline constexpr std::size_t kFilesAheadBatch = 64;
// A plain file smaller than this is read ahead whole; a larger one is
// opened ahead and read by the reader in chunks.
inline constexpr std::size_t kFileAheadBytes = std::size_t{32} << 10;

// One read of a file: what it gave and the most it could have given, or
// its failure.
struct ChunkRead {
  std::string_view Bytes;
  std::size_t Size = 0;
  int Error = 0;  // the system's code (errno)
};

// A file as it was met ahead of its reader, in the steps OpenForReading,
// FactsOf and a first ReadSome would have taken.
struct FileAhead {
  int Error = 0;    // the system's code (errno) of a failed open or question for the facts
  File Opened;      // the open file, O_NONBLOCK as OpenForReading opens it
  FileFacts Facts;  // asked of the open file
  // The first read, when it was made (its bytes valid until the next file
  // is taken).
  std::optional<ChunkRead> FirstRead;
};

class FilesAhead {
 public:
  // The files of the folder (given with its trailing separator) that count
  // names, each named by nameOf, ended by a NUL.
  using NameOf = std::function<const NativeChar*(std::size_t index)>;
  FilesAhead(const NativeString& folder, std::size_t count, NameOf nameOf);
  ~FilesAhead();
  FilesAhead(const FilesAhead&) = delete;
  FilesAhead& operator=(const FilesAhead&) = delete;

  // The file of this index, or nothing when it was not met ahead: the
  // reader then opens and reads it itself. The files are taken in order,
  // each once, and the one taken before is done with.
  FileAhead* Take(std::size_t index);

 private:
  struct Batch;
  std::unique_ptr<Batch> batch_;
};

}  // namespace os

// Reads a file met ahead as ReadFileChunks reads the file at nativePath,
// with the same results and errors; a file not read ahead is read with
// buffer.
bool ReadFileChunks(os::FileAhead& ahead, const os::NativeString& nativePath, ChunkReader& reader,
                    std::span<char> buffer);
