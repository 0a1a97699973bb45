// Text files as the run time knows them: read whole into memory and split into
// byte-text lines, written as lines ended by CR LF. Paths are byte texts
// (see NativePath.h); every failure raises EInOutError, which names the path.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Where the lines of a text end.
enum class LineEnd {
  Cr,  // at CR; an LF right after the CR belongs to the break, any other LF is a byte
  Lf,  // at LF
};

// The line end of a file's bytes as another program saved them: LF when they
// hold LF and no CR at all (no program that ends lines at CR wrote them),
// else CR.
LineEnd LineEndOf(std::string_view bytes);

// Splits a file's bytes into lines without copying them, at CR (where an LF
// right after the CR belongs to the break and any other LF is an ordinary
// byte) or at LF. A byte 0x1A ends the file. A final line without a break
// still counts.
class TextLines {
 public:
  explicit TextLines(std::string_view bytes, LineEnd end = LineEnd::Cr);

  // Takes the next line; false at the end of the file.
  bool Next(std::string_view& line);

 private:
  std::string_view rest_;
  LineEnd end_;
};

// The whole content of an existing file, opened for reading.
std::string ReadNativeFileBytes(const std::filesystem::path& nativePath);
std::string ReadFileBytes(std::string_view bytePath);

// Gives the memory of bytes[begin, end) back to the system as far as it
// lies in whole pages, the text keeping its size, so that a large text read
// once from front to back holds little more than its part not read yet.
// Those bytes must not be read again: they may read as zeros.
void GiveBackBytes(std::string& bytes, std::size_t begin, std::size_t end);

// True when a plain file (not a folder) exists at the path.
bool PlainFileExists(std::string_view bytePath);

// Appends one line and its CR LF to a file's bytes.
inline void AppendLine(std::string& fileBytes, std::string_view line) {
  fileBytes.append(line);
  fileBytes.append("\r\n");
}

// Creates the file afresh (an existing one is emptied) and writes the bytes.
void WriteFileBytes(std::string_view bytePath, std::string_view bytes);

// Puts a file with these bytes in place of the one at the path, as one save
// of a KeptFile that no run holds (see KeptFile.h): the path holds the old
// file or the new one whole where the file may be replaced, the old file is
// first copied to its backup, and a read-only file is not replaced ("File
// access denied").
void ReplaceFileBytes(std::string_view bytePath, std::string_view bytes);
