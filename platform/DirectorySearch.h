// The folder search of the mail stage: the plain files of one folder whose
// names end in given extensions, read one after the other.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileChunks.h"

// Reads every plain file in the folder whose name ends in one of the
// extensions (ASCII letters compared without case, as on Windows), each
// file once, in the order of the names' characters (on Linux the byte order
// of their UTF-8 form), into reader (see ReadFileChunks), one buffer of
// kFileChunkBytes serving every file. Folders and hidden files (names
// beginning with "." on Linux; the hidden and system attributes on Windows)
// are skipped, and so is a file that is no plain file when it is opened (a
// FIFO or a device put in a listed file's place); a name without a CP932
// form is read by its native path. A missing folder, or one that cannot be
// listed, has no file. A file that cannot be read raises EInOutError as
// ReadFileChunks does, and the files after it are not read. A small file
// read ahead whole on a helper thread is digested there by the reader's own
// digester (ChunkReader::MakeDigester) and taken with TakeDigested in its
// turn. The listing is held compactly, a few bytes per name, so that a
// folder of a million files costs little memory.
void ReadPlainFiles(std::string_view folderBytePath, std::span<const std::string> extensions,
                    ChunkReader& reader);

// True when the processors the process may run on are enough for the
// search's helpers to digest the files (for a reader that makes digesters):
// the reader then mostly waits for them, and a thread of the caller's beside
// the search shares the processors with them. With one processor there is
// one helper that only reads, and the reader's own work fills the rest.
bool SearchDigestsAhead();

// The files ReadPlainFiles would read, listed on a thread of their own from
// the moment the list is made, so that the listing overlaps what the caller
// does until it reads them; where no thread can be started, they are
// listed when they are read. The listing only asks for names and
// attributes: it opens no file. An error it meets is raised by the read.
class PlainFileList {
 public:
  PlainFileList(std::string folderBytePath, std::vector<std::string> extensions);
  ~PlainFileList();  // waits for the listing
  PlainFileList(PlainFileList&&) noexcept;
  PlainFileList& operator=(PlainFileList&&) noexcept;

 private:
  friend void ReadPlainFiles(PlainFileList files, ChunkReader& reader);
  struct Listing;
  std::unique_ptr<Listing> listing_;
};

// Reads the listed files as ReadPlainFiles reads those of the folder.
void ReadPlainFiles(PlainFileList files, ChunkReader& reader);
