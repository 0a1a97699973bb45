// The line splitter of TextFile.h, the same on every system.
#include "platform/TextFile.h"

// A single CR anywhere decides for Cr: "a\r\nb\nc" gives Cr, and so does a text with no break at
// all.
LineEnd LineEndOf(std::string_view bytes) {
  bool lf = bytes.find('\n') != std::string_view::npos;
  return lf && bytes.find('\r') == std::string_view::npos ? LineEnd::Lf : LineEnd::Cr;
}

TextLines::TextLines(std::string_view bytes, LineEnd end) : rest_(bytes), end_(end) {
  size_t eof = rest_.find('\x1A');
  if (eof != std::string_view::npos) rest_ = rest_.substr(0, eof);
}

bool TextLines::Next(std::string_view& line) {
  // A text that ends in a break leaves nothing here, so no extra empty line follows it.
  if (rest_.empty()) return false;
  size_t at = rest_.find(end_ == LineEnd::Lf ? '\n' : '\r');
  if (at == std::string_view::npos) {
    line = rest_;
    rest_ = {};
    return true;
  }
  line = rest_.substr(0, at);
  size_t next = at + 1;
  // With "a\r\nb", next goes from 2 to 3; otherwise the LF would begin the following line.
  if (end_ == LineEnd::Cr && next < rest_.size() && rest_[next] == '\n') ++next;
  rest_.remove_prefix(next);
  return true;
}
