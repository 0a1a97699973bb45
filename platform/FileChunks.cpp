// Chunked reads, the same on every system, over the primitives of System.h.
// Windows refuses the open of a file that another program is writing (its
// share mode); Linux has no such refusal, so the file's size and
// modification time, asked of the open file before and after the read,
// stand in for it on every system.
#include "platform/FileChunks.h"

#include <cstdint>
#include <memory>

#include "platform/InOutError.h"
#include "platform/System.h"

bool ReadFileChunks(const os::NativeString& nativePath, ChunkReader& reader,
                    std::span<char> buffer) {
  os::File file = os::OpenForReading(nativePath);
  const os::FileFacts opened = os::FactsOf(file, nativePath);
  if (opened.Folder) throw EInOutError(kAccessDeniedCode);
  if (!opened.Plain) return false;
  reader.Begin();
  uint64_t total = 0;
  int reads = 0;
  for (;;) {
    size_t n = os::ReadSome(file, buffer.data(), buffer.size(), nativePath);
    ++reads;
    if (n == 0) break;
    total += n;
    reader.Read({buffer.data(), n});
    // A read that leaves the buffer unfilled once the file's size is
    // reached has met the end: no further read is needed to learn that.
    if (n < buffer.size() && total >= opened.Size) break;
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

bool ReadFileChunks(const std::filesystem::path& nativePath, ChunkReader& reader) {
  auto buffer = std::make_unique_for_overwrite<char[]>(kFileChunkBytes);
  return ReadFileChunks(nativePath.native(), reader, {buffer.get(), kFileChunkBytes});
}
