// EInOutError: the one failure of a file operation. It carries the
// operating-system error code and the message the run time chooses for it, so
// that every file error reads the same wherever it is raised and shown, and
// the file it happened on, so that the error box can name it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int errorCode);

  // The operating-system code (2, 3, 5, ...) or the run time's own (100, 101, 106).
  int ErrorCode() const noexcept { return errorCode_; }

  // The file the failing operation was on, as the user wrote its path (a byte
  // text); empty when no file routine has named it.
  const std::string& Path() const noexcept { return path_; }
  // Names the file, unless a routine nearer the failure named it already.
  void NameFile(std::string_view bytePath) {
    if (path_.empty()) path_ = bytePath;
  }

  // What the failure means for the user, shown after the path; mostly empty.
  const std::string& Note() const noexcept { return note_; }
  void SetNote(std::string_view note) { note_ = note; }

 private:
  int errorCode_;
  std::string path_;
  std::string note_;
};

// Runs a file routine on bytePath; an EInOutError it raises leaves with the
// file named.
template <typename Routine>
decltype(auto) NamingFile(std::string_view bytePath, Routine&& routine) {
  try {
    return routine();
  } catch (EInOutError& error) {
    error.NameFile(bytePath);
    throw;
  }
}

// The run time's message for an error code: "File not found", "I/O error 32", ...
std::string InOutErrorMessage(int errorCode);

// The codes the program raises itself: a path longer than the system takes,
// a folder or read-only file in the way, a file in use by another program
// (the sharing violation: another run holds the ledger, or another program
// is writing a mail file), a disk that takes no more bytes, and a device
// error (the system's "I/O device error").
inline constexpr int kInvalidFilenameCode = 3;
inline constexpr int kAccessDeniedCode = 5;
inline constexpr int kSharingViolationCode = 32;
inline constexpr int kDiskFullCode = 101;
inline constexpr int kDeviceErrorCode = 1117;

// The run time's code for a failed system call on a path: errno translated to
// the codes the program's users know from Windows (a missing folder is
// "Invalid filename", a missing file "File not found", and so on).
int InOutCodeFromErrno(int err, bool folderExists);

// Raises the error for the errno of a failed call on the file at nativePath.
[[noreturn]] void RaiseFileError(int err, const std::string& nativePath);
