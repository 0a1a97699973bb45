// The line splitter of TextFile.h, the same on every system.
#include "platform/TextFile.h"

TextLines::TextLines(std::string_view bytes) : rest_(bytes) {
  size_t eof = rest_.find('\x1A');
  if (eof != std::string_view::npos) rest_ = rest_.substr(0, eof);
}

bool TextLines::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  size_t cr = rest_.find('\r');
  if (cr == std::string_view::npos) {
    line = rest_;
    rest_ = {};
    return true;
  }
  line = rest_.substr(0, cr);
  size_t next = cr + 1;
  if (next < rest_.size() && rest_[next] == '\n') ++next;
  rest_.remove_prefix(next);
  return true;
}
