// Text files as the run time knows them: read whole into memory and split into
// byte-text lines, written as lines ended by CR LF. Paths are byte texts
// (see NativePath.h); every failure raises EInOutError.
#pragma once

#include <filesystem>
#include <memory>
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

// ReplaceFileBytes for bytes that come in pieces: every piece goes to the
// temporary file as it comes, so that the whole text is never held in
// memory, and Commit flushes the file and puts it in place. A replacement
// left without Commit (an error on the way) removes its temporary file and
// leaves the old file as it was. Failures raise EInOutError as
// ReplaceFileBytes does.
class FileReplacement {
 public:
  explicit FileReplacement(std::string_view bytePath);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Appends bytes to the new file.
  void Write(std::string_view bytes);
  // Puts the new file in place of the old one.
  void Commit();

 private:
  struct State;  // the system's handles and paths
  std::unique_ptr<State> state_;
};
