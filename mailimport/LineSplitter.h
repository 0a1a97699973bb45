// Splits bytes that come in chunks (a file read piece by piece, or text
// decoded from a mail's body) into lines. A line that lies within one chunk
// is handed over as a view of the chunk; only one that runs on into the next
// chunk is copied. A line is kept to its first kMaxMailLineBytes bytes: the
// rest of a longer one is skipped, so that no line, whatever the input,
// takes more memory than that.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// The longest line the reader looks at, in bytes. Every real line is far
// shorter; a longer one is cut here.
inline constexpr std::size_t kMaxMailLineBytes = std::size_t{2} << 20;

// Where lines end.
enum class LineBreak {
  Cr,   // at CR; an LF right after the CR belongs to the break, any other LF is a byte
  Lf,   // at LF (a file without any CR)
  Any,  // at CR LF, CR or LF
};

class LineSplitter {
 public:
  explicit LineSplitter(LineBreak lineBreak) : lineBreak_(lineBreak) {}

  // Hands every line that ends within chunk to onLine(std::string_view); the
  // bytes after the last break wait for the next chunk.
  template <class OnLine>
  void Split(std::string_view chunk, OnLine&& onLine);

  // The end of the bytes: hands over the last line when it has any bytes.
  template <class OnLine>
  void Finish(OnLine&& onLine);

  // Forgets every byte given so far.
  void Reset();

  // The bytes of the line not yet ended, as far as they are kept.
  std::string_view Pending() const { return carry_; }

 private:
  // The position of the first break byte in text, or npos.
  std::size_t FindBreak(std::string_view text) const {
    if (lineBreak_ == LineBreak::Cr) return text.find('\r');
    if (lineBreak_ == LineBreak::Lf) return text.find('\n');
    return text.find_first_of("\r\n");
  }
  // Keeps bytes of a line that is not ended yet, up to the limit.
  void Carry(std::string_view bytes);

  LineBreak lineBreak_;
  bool skipLf_ = false;  // a CR ended the last chunk: an LF first in the next is its break
  std::string carry_;    // the kept bytes of a line not ended yet, from earlier chunks
};

template <class OnLine>
void LineSplitter::Split(std::string_view chunk, OnLine&& onLine) {
  if (chunk.empty()) return;
  if (skipLf_) {
    skipLf_ = false;
    if (chunk.front() == '\n') chunk.remove_prefix(1);
  }
  while (!chunk.empty()) {
    std::size_t end = FindBreak(chunk);
    if (end == std::string_view::npos) {
      Carry(chunk);
      return;
    }
    std::string_view line = chunk.substr(0, std::min(end, kMaxMailLineBytes));
    if (!carry_.empty()) {
      Carry(line);
      onLine(std::string_view(carry_));
      carry_.clear();
    } else {
      onLine(line);
    }
    std::size_t next = end + 1;
    if (chunk[end] == '\r' && lineBreak_ != LineBreak::Lf) {
      if (next == chunk.size())
        skipLf_ = true;
      else if (chunk[next] == '\n')
        ++next;
    }
    chunk.remove_prefix(next);
  }
}

template <class OnLine>
void LineSplitter::Finish(OnLine&& onLine) {
  if (!carry_.empty()) onLine(std::string_view(carry_));
  Reset();
}
