// A file read from its start to its end in chunks of one buffer of fixed
// size, so that a file of any size takes no more memory than the buffer,
// and whose bytes count only once the whole file has been read as it stood
// when it was opened. The mail stage reads its files this way.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

// The size of the buffer a file is read into.
inline constexpr std::size_t kFileChunkBytes = std::size_t{1} << 20;

// What takes a file's bytes as they are read.
class ChunkReader {
 public:
  // A file begins.
  virtual void Begin() = 0;
  // The file's next bytes (valid during the call).
  virtual void Read(std::string_view chunk) = 0;
  // The file has been read to its end and did not change while it was read.
  virtual void End() = 0;

 protected:
  ~ChunkReader() = default;
};

// Reads the file at nativePath into reader, in chunks of buffer: Begin, the
// file's bytes in order, then End. The open never waits: a file that is
// not plain (a FIFO, a device) is not read and gives false, reader
// untouched. Failures raise EInOutError as ReadNativeFileBytes does (a
// folder is "File access denied"); after Begin they leave End uncalled, and
// so does a file that changed while it was read: "I/O error 32", as when
// Windows refuses a file that another program is writing. A file changed
// when the bytes read are not as many as it held when it was opened, or,
// for a file that took more than one read, when its size or modification
// time is not what it was then.
bool ReadFileChunks(const std::filesystem::path::string_type& nativePath, ChunkReader& reader,
                    std::span<char> buffer);

// The same in a buffer of kFileChunkBytes of its own.
bool ReadFileChunks(const std::filesystem::path& nativePath, ChunkReader& reader);
