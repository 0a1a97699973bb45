/*
 * Pins two tables: from an error code to its message, and from a system errno to such a code. A
 * code without a text of its own falls back to "I/O error" and its number, and the exception must
 * carry the same text as the plain function.
 */
#include "platform/InOutError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(InOutError, MessagesFollowTheRunTimesCodes) {
  struct Case {
    int code;
    const char* message;
  };
  const Case cases[] = {{2, "File not found"},
                        {3, "Invalid filename"},
                        {4, "Too many open files"},
                        {5, "File access denied"},
                        {100, "Read beyond end of file"},
                        {101, "Disk full"},
                        {106, "Invalid numeric input"},
                        {32, "I/O error 32"},
                        {0, "I/O error 0"},
                        {-7, "I/O error -7"}};
  for (const Case& c : cases) {
    EXPECT_EQ(InOutErrorMessage(c.code), c.message);
    EInOutError error(c.code);
    EXPECT_EQ(error.ErrorCode(), c.code);
    EXPECT_STREQ(error.what(), c.message);
  }
}

TEST(InOutError, SystemErrorsMapToTheCodesUsersKnow) {
  struct Case {
    int err;
    bool folderExists;
    int code;
  };
  // Only ENOENT is tried with both folder values: 2 when the folder exists, 3 when it is missing.
  // EXDEV keeps its own number, while ESRCH and ENETDOWN become 1117.
  const Case cases[] = {
      {ENOENT, true, 2},   {ENOENT, false, 3},     {ENOTDIR, true, 3},   {ENAMETOOLONG, true, 3},
      {EACCES, true, 5},   {EPERM, true, 5},       {EROFS, true, 5},     {EISDIR, true, 5},
      {ENOSPC, true, 101}, {EDQUOT, true, 101},    {EMFILE, true, 4},    {ENFILE, true, 4},
      {EIO, true, 1117},   {EBUSY, true, 32},      {EAGAIN, true, 33},   {EINTR, true, 1117},
      {ESRCH, true, 1117}, {ENETDOWN, true, 1117}, {EXDEV, true, EXDEV},
  };
  for (const Case& c : cases) EXPECT_EQ(InOutCodeFromErrno(c.err, c.folderExists), c.code) << c.err;
}

}  // namespace
