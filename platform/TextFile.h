// Text files as the run time knows them: read whole into memory and split into
// byte-text lines, written as lines ended by CR LF. Paths are byte texts
// (see NativePath.h); every failure raises EInOutError.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Splits a file's bytes into lines without copying them. A line ends at CR; an
// LF right after the CR belongs to the break, any other LF is an ordinary
// byte. A byte 0x1A ends the file. A final line without a break still counts.
class TextLines {
 public:
  explicit TextLines(std::string_view bytes);

  // Takes the next line; false at the end of the file.
  bool Next(std::string_view& line);

 private:
  std::string_view rest_;
};

// The whole content of an existing file, opened for reading.
std::string ReadNativeFileBytes(const std::filesystem::path& nativePath);
std::string ReadFileBytes(std::string_view bytePath);

// True when a plain file (not a folder) exists at the path.
bool PlainFileExists(std::string_view bytePath);

// Appends one line and its CR LF to a file's bytes.
inline void AppendLine(std::string& fileBytes, std::string_view line) {
  fileBytes.append(line);
  fileBytes.append("\r\n");
}

// Creates the file afresh (an existing one is emptied) and writes the bytes.
void WriteFileBytes(std::string_view bytePath, std::string_view bytes);

// Puts a file with these bytes in place of the one at the path, so that the
// path holds either the old file or the new one whole, whatever happens: the
// bytes go to a temporary file in the same folder, are flushed to disk, and
// the temporary file is renamed over the old one. On failure the old file is
// left as it was and the temporary file is removed. A read-only file is not
// replaced ("File access denied").
void ReplaceFileBytes(std::string_view bytePath, std::string_view bytes);
