// The standard output on Linux: the C library's stdout.
#include <cstdio>

#include "platform/StandardOutput.h"

void WriteStandardOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
