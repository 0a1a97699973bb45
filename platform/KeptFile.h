// A file that one run of the program keeps from its start to its end, as it
// keeps the ledger: held against the program's other runs, copied once to a
// backup before the run first changes it, and saved as safely as the file
// and its folder allow. Paths are byte texts (see NativePath.h).
//
// The backup lies beside the file (beside the file a symbolic link leads
// to), named after it with "-backup" before the extension: "Dunvel.csv" has
// "Dunvel-backup.csv". The run's first save of an existing file makes it by
// copying the file as it is then (as the run found it, unless another
// program changed it meanwhile); the run's later saves leave it alone, so
// it always holds what the file was before this run wrote it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class KeptFile {
 public:
  explicit KeptFile(std::string_view bytePath);
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

  // Holds the file against the program's other runs until this object ends:
  // EInOutError "I/O error 32" when another run holds it. Where the system
  // offers no hold (no such folder or file yet, a file system without
  // locks) the run goes on without one, and each save tries again.
  void Hold();

  // The file's content was not all understood: from now on a save that
  // cannot make the backup fails rather than change the file.
  void RequireBackup();

  const std::string& BytePath() const;

  struct State;  // the hold and what the run's saves have done

 private:
  friend class FileReplacement;
  std::unique_ptr<State> state_;
};

// One save of a kept file. The new bytes come in pieces, so that the whole
// text is never held in memory, and Commit puts them in place. A symbolic
// link is followed to its target, and the link stays.
// - Where the file may be replaced whole (it is missing, or it has one name,
//   its folder takes new files and a new file can take its owner, group,
//   mode and extended attributes, its ACL among them), the pieces go to a
//   temporary file beside it, which is flushed and renamed over it: the
//   path holds the old file or the new one whole, whatever happens.
// - Otherwise (another user's file, a file of several hard links, a folder
//   the user cannot write) the file is written over in place once its
//   backup exists: owner, group, mode, links, ACL and attributes stay as
//   they are, and the new bytes are flushed. A failure or a kill on the way
//   leaves the file part new, with the backup beside it.
// The run's first save after the hold is taken removes the temporary files
// of earlier saves whose process is gone. A save left without Commit (an
// error on the way) removes its temporary file and, when replacing, leaves
// the old file as it was. A read-only file is not touched ("File access
// denied"). Failures raise EInOutError naming the file.
class FileReplacement {
 public:
  explicit FileReplacement(KeptFile& file);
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
