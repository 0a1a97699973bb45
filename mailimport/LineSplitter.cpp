#include "mailimport/LineSplitter.h"

std::size_t LineSplitter::FindBreak(std::string_view text) const {
  switch (lineBreak_) {
    case LineBreak::Cr:
      return text.find('\r');
    case LineBreak::Lf:
      return text.find('\n');
    case LineBreak::Any:
      break;
  }
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r' || text[i] == '\n') return i;
  return std::string_view::npos;
}

void LineSplitter::Carry(std::string_view bytes) {
  std::size_t room = kMaxMailLineBytes - carry_.size();
  carry_.append(bytes.substr(0, std::min(room, bytes.size())));
}

void LineSplitter::Reset() {
  skipLf_ = false;
  carry_.clear();
}
