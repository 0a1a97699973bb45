#include "platform/FileChunks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/InOutError.h"
#include "platform/System.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/FilesRead.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Digits(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('0' + i % 10);
  return bytes;
}

// The error a call raises, as "code message"; "" when it raises none.
std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const EInOutError& e) {
    return std::to_string(e.ErrorCode()) + " " + e.what();
  }
  return "";
}

// Every size around the buffer's: each file comes whole, in chunks no
// larger than the buffer, between one Begin and one End.
TEST(FileChunks, ReadsTheWholeFileInChunksOfTheBuffer) {
  TempFolder folder;
  const fs::path path = folder.Path() / "mail.txt";
  char buffer[7];
  for (std::size_t size : {0, 1, 6, 7, 8, 13, 14, 15, 1000}) {
    const std::string bytes = Digits(size);
    WriteFile(path, bytes);
    FilesRead read;
    EXPECT_TRUE(ReadFileChunks(path.native(), read, buffer)) << size;
    ASSERT_EQ(read.Files().size(), 1u) << size;
    EXPECT_EQ(read.Files()[0].Bytes, bytes) << size;
    EXPECT_EQ(read.Files()[0].Chunks, (size + 6) / 7) << size;
    EXPECT_TRUE(read.Files()[0].Ended) << size;
  }
  // In a buffer of its own, of kFileChunkBytes.
  const std::string bytes = Digits(2 * kFileChunkBytes + 17);
  WriteFile(path, bytes);
  FilesRead read;
  EXPECT_TRUE(ReadFileChunks(path, read));
  ASSERT_EQ(read.Files().size(), 1u);
  EXPECT_EQ(read.Files()[0].Bytes, bytes);
  EXPECT_EQ(read.Files()[0].Chunks, 3u);
}

// A FIFO without a writer and devices (one that never ends, one that is
// always empty) open at once and are not read.
TEST(FileChunks, AFileThatIsNotPlainIsNotReadAndDoesNotHoldTheReadUp) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder.Path() / "fifo.txt").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder.Path() / "zero.txt");
  fs::create_symlink("/dev/null", folder.Path() / "null.txt");
  for (const char* name : {"fifo.txt", "zero.txt", "null.txt"}) {
    HangGuard guard;
    FilesRead read;
    EXPECT_FALSE(ReadFileChunks(folder.Path() / name, read)) << name;
    EXPECT_TRUE(read.Files().empty()) << name;
  }
}

// A small plain file comes whole from one question and one read. Any other
// comes as nothing and is left where it was opened, so that the reader's
// own calls read a plain one from its start: an empty file, one as large as
// the room or larger, a folder, a FIFO, a device, and a file that holds
// fewer bytes than its size says (a link to a system file of the kernel's).
TEST(FileChunks, ASmallPlainFileIsReadWholeAndAnyOtherIsLeftAtItsStart) {
  TempFolder folder;
  char room[8];
  const fs::path shorter = "/sys/devices/system/cpu/online";
  ASSERT_EQ(::mkfifo((folder.Path() / "fifo.txt").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder.Path() / "zero.txt");
  fs::create_symlink(shorter, folder.Path() / "shorter.txt");
  fs::create_directory(folder.Path() / "folder.txt");
  struct Case {
    std::string name;
    std::optional<std::size_t> size;  // of a plain file written for the case
    bool whole;                       // it comes whole
  };
  const Case cases[] = {
      {"1.txt", 1, true},
      {"7.txt", sizeof room - 1, true},
      {"0.txt", 0, false},
      {"8.txt", sizeof room, false},
      {"9.txt", sizeof room + 1, false},
      {"folder.txt", {}, false},
      {"fifo.txt", {}, false},
      {"zero.txt", {}, false},
      {"shorter.txt", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HangGuard guard;
    const fs::path path = folder.Path() / c.name;
    if (c.size) WriteFile(path, Digits(*c.size));
    if (!fs::exists(path)) continue;  // a link to a system file this machine lacks
    os::File file = os::OpenForReading(path.native());
    std::optional<std::size_t> got = os::ReadSmallFile(file, room, sizeof room, path.native());
    if (c.whole) {
      ASSERT_TRUE(got);
      EXPECT_EQ(std::string(room, *got), Digits(*c.size));
      continue;
    }
    EXPECT_FALSE(got);
    if (!os::FactsOf(file, path.native()).Plain) continue;
    char next[64];
    std::string start(next, os::ReadSome(file, next, sizeof next, path.native()));
    std::string expected = c.size ? Digits(std::min(*c.size, sizeof next)) : ReadAll(shorter);
    EXPECT_EQ(start, expected);
  }
}

TEST(FileChunks, RaisesTheRunTimesErrorForAFileItCannotOpen) {
  TempFolder folder;
  fs::create_directory(folder.Path() / "folder.txt");
  struct Case {
    fs::path path;
    const char* error;
  };
  const Case cases[] = {
      {folder.Path() / "absent.txt", "2 File not found"},
      {folder.Path() / "absent" / "m.txt", "3 Invalid filename"},
      {folder.Path() / "folder.txt", "5 File access denied"},
  };
  for (const Case& c : cases) {
    FilesRead read;
    EXPECT_EQ(ErrorOf([&] { ReadFileChunks(c.path, read); }), c.error) << c.path;
    EXPECT_TRUE(read.Files().empty()) << c.path;
  }
}

// Another program writes to the file after it was opened: the file's bytes
// never count (End does not come), as Windows refuses a file that another
// program is writing. Read in several calls, any change of its size or
// modification time shows; read in one call (the buffer holds it whole), a
// change of its size does, and the same bytes written again cannot, which
// spares every small file a second question to the system. Another reader
// changes nothing.
TEST(FileChunks, AFileThatChangesWhileItIsReadRaisesError32) {
  TempFolder folder;
  const fs::path path = folder.Path() / "mail.txt";
  const std::string bytes = "Date: Mon, 12 May 2008 15:40:18 +0900\r\nmerchant: ABC SH";
  auto append = [&] { std::ofstream(path, std::ios::binary | std::ios::app) << "OP\r\n"; };
  auto cut = [&] { fs::resize_file(path, 10); };
  // The same bytes written again, a second later: the size stays, the time does not.
  auto rewrite = [&] {
    WriteFile(path, bytes);
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
  };
  auto readAgain = [&] { std::ifstream(path, std::ios::binary).get(); };
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* inPieces;  // the error when the file is read in several calls
    const char* inOne;     // and when one call reads it whole
  };
  const Case cases[] = {
      {"appended to", append, "32 I/O error 32", "32 I/O error 32"},
      {"cut short", cut, "32 I/O error 32", "32 I/O error 32"},
      {"written again", rewrite, "32 I/O error 32", ""},
      {"read by another program", readAgain, "", ""},
  };
  char small[16];
  std::vector<char> large(kFileChunkBytes);
  for (const Case& c : cases) {
    // Before the first read and between two; in one call, before it.
    for (int read = 0; read < 3; ++read) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(read));
      WriteFile(path, bytes);
      FaultScope faults;
      if (read == 1)
        RunBefore(FileOp::Read, "/mail.txt",
                  [&] { RunBefore(FileOp::Read, "/mail.txt", c.change); });
      else
        RunBefore(FileOp::Read, "/mail.txt", c.change);
      std::span<char> buffer = read < 2 ? std::span<char>(small) : std::span<char>(large);
      const std::string expected = read < 2 ? c.inPieces : c.inOne;
      FilesRead files;
      EXPECT_EQ(ErrorOf([&] { ReadFileChunks(path.native(), files, buffer); }), expected);
      ASSERT_EQ(files.Files().size(), 1u);
      EXPECT_EQ(files.Files()[0].Ended, expected.empty());
    }
  }
}

}  // namespace
