// A file read from its start to its end in chunks of one buffer of fixed
// size, so that a file of any size takes no more memory than the buffer,
// and whose bytes count only once the whole file has been read as it stood
// when it was opened. The mail stage reads its files this way.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

// The size of the buffer a file is read into.
inline constexpr std::size_t kFileChunkBytes = std::size_t{1} << 20;

// The part of a reader's work on a file that needs nothing but the file's
// bytes, done on the helper thread that read a small file whole ahead of its
// turn (see ReadPlainFiles), so that the reader is left only the rest.
class FileDigester {
 public:
  virtual ~FileDigester() = default;
  // The file's whole bytes (valid during the call), on a helper thread; what
  // it throws is dropped, and the reader then takes the bytes itself.
  virtual void Digest(std::string_view bytes) = 0;
};

// What takes a file's bytes as they are read.
class ChunkReader {
 public:
  // A file begins.
  virtual void Begin() = 0;
  // The file's next bytes (valid during the call).
  virtual void Read(std::string_view chunk) = 0;
  // The file has been read to its end and did not change while it was read.
  virtual void End() = 0;

  // A digester of the reader's own, made on the reader's thread before any
  // file is read, one for each file that may be read ahead at once; none
  // (the default) leaves every file's bytes to the reader.
  virtual std::unique_ptr<FileDigester> MakeDigester() { return nullptr; }
  // In place of Begin, Read with every byte and End: a file whose bytes, as
  // it held them when it was opened, digester has digested.
  virtual void TakeDigested(FileDigester& digester) { static_cast<void>(digester); }
  // A hint: the file digester has digested is taken soon, so that what
  // TakeDigested will read may be asked from memory now.
  virtual void FetchAhead(FileDigester& digester) { static_cast<void>(digester); }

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
