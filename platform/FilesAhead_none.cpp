// Where the files cannot be read ahead (no io_uring when the program was
// built, Windows), the reader opens and reads each file itself.
#include "platform/FilesAhead.h"

namespace os {

struct FilesAhead::Batch {};

FilesAhead::FilesAhead(const NativeString&, std::size_t, NameOf) {}

FilesAhead::~FilesAhead() = default;

FileAhead* FilesAhead::Take(std::size_t) {
  return nullptr;
}

}  // namespace os
