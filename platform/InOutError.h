// EInOutError: the one failure of a file operation. It carries the
// operating-system error code and the message the run time chooses for it, so
// that every file error reads the same wherever it is raised and shown.
#pragma once

#include <stdexcept>
#include <string>

class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int errorCode);

  // The operating-system code (2, 3, 5, ...) or the run time's own (100, 101, 106).
  int ErrorCode() const noexcept { return errorCode_; }

 private:
  int errorCode_;
};

// The run time's message for an error code: "File not found", "I/O error 32", ...
std::string InOutErrorMessage(int errorCode);

// The codes the program raises itself: a folder or read-only file in the way,
// a file that another program is writing (the system's sharing violation),
// a disk that takes no more bytes, and a device error (the system's "I/O
// device error").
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
