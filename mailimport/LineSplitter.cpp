/*
 * Carries a line's bytes across chunks; carry_ never passes kMaxMailLineBytes, so room cannot
 * wrap.
 */
#include "mailimport/LineSplitter.h"

void LineSplitter::Carry(std::string_view bytes) {
  std::size_t room = kMaxMailLineBytes - carry_.size();
  carry_.append(bytes.substr(0, std::min(room, bytes.size())));
}

void LineSplitter::Reset() {
  skipLf_ = false;
  carry_.clear();
}
