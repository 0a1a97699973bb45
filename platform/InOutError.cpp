#include "platform/InOutError.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

EInOutError::EInOutError(int errorCode)
    : std::runtime_error(InOutErrorMessage(errorCode)), errorCode_(errorCode) {}

std::string InOutErrorMessage(int errorCode) {
  switch (errorCode) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(errorCode);
  }
}

namespace {

bool IsRunTimeCode(int code) {
  switch (code) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 100:
    case 101:
    case 106:
      return true;
    default:
      return false;
  }
}

}  // namespace

int InOutCodeFromErrno(int err, bool folderExists) {
  switch (err) {
    case ENOENT:
      return folderExists ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case ENOSPC:
#ifdef EDQUOT  // not among the Windows C library's codes
    case EDQUOT:
#endif
    case EFBIG:
      return 101;
    case EBUSY:  // in use by another program: the sharing violation
      return 32;
    case EAGAIN:  // locked by another program: the lock violation
      return 33;
    case EIO:
      return kDeviceErrorCode;
    default:
      // Any other errno is shown by its number, unless that number would read
      // as one of the run time's own codes.
      return IsRunTimeCode(err) ? kDeviceErrorCode : err;
  }
}

void RaiseFileError(int err, const std::string& nativePath) {
  bool folderExists = true;
  if (err == ENOENT) {
    std::filesystem::path parent = std::filesystem::path(nativePath).parent_path();
    std::error_code ec;
    folderExists = parent.empty() || std::filesystem::is_directory(parent, ec);
  }
  throw EInOutError(InOutCodeFromErrno(err, folderExists));
}
