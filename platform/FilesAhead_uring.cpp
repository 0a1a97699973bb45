// Files read ahead on Linux through io_uring: for a batch of files, one
// system call closes the files of the batch before and opens these, one asks
// each open file for its facts, and one reads each small plain file whole.
// The steps are the calls OpenForReading, FactsOf and ReadSome make, so a
// file fails, is skipped or is read exactly as there; what the ring cannot
// do (no io_uring in the kernel, or one refused to this process) leaves the
// files to the reader's own calls.
#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <vector>

#include "platform/FilesAhead.h"

namespace os {

namespace {

constexpr unsigned kBatchFiles = kFilesAheadBatch;
constexpr std::size_t kSlotBytes = kFileAheadBytes;
// The read from the file's position on, which it moves, as ReadSome reads.
constexpr uint64_t kAtPosition = ~uint64_t{0};
// The completion of a close, whose result nobody asks for (as File's own close).
constexpr uint64_t kClosed = ~uint64_t{0};

bool RingDoesAll(io_uring& ring) {
  io_uring_probe* probe = io_uring_get_probe_ring(&ring);
  if (probe == nullptr) return false;
  bool all = true;
  for (int op : {IORING_OP_OPENAT, IORING_OP_STATX, IORING_OP_READ, IORING_OP_CLOSE})
    all = all && io_uring_opcode_supported(probe, op);
  io_uring_free_probe(probe);
  return all;
}

}  // namespace

struct FilesAhead::Batch {
  io_uring Ring{};
  bool RingUp = false;
  File Folder;  // the folder the files are opened in, by their names
  std::size_t Count = 0;
  NameOf NameOfFile;
  std::size_t First = 0;  // the index of Files[0]
  std::size_t Size = 0;   // files in the batch
  std::array<FileAhead, kBatchFiles> Files;
  // Written by the kernel. Set to zero once, so that a memory checker that
  // cannot follow the ring's writes does not take them for unset bytes.
  std::array<struct statx, kBatchFiles> Facts{};
  std::vector<char> Slots = std::vector<char>(kBatchFiles * kSlotBytes);

  ~Batch() {
    if (RingUp) io_uring_queue_exit(&Ring);
  }

  io_uring_sqe* Next(uint64_t data) {
    io_uring_sqe* sqe = io_uring_get_sqe(&Ring);
    io_uring_sqe_set_data64(sqe, data);
    return sqe;
  }

  // Submits what is queued and hands each of its n results to take. False
  // when the ring fails (not a file's call: the ring itself).
  template <typename Take>
  bool Run(unsigned n, Take take) {
    int submitted;
    do submitted = io_uring_submit(&Ring);
    while (submitted == -EINTR);
    if (submitted < 0 || static_cast<unsigned>(submitted) != n) return false;
    for (unsigned seen = 0; seen < n; ++seen) {
      io_uring_cqe* cqe = nullptr;
      int waited;
      do waited = io_uring_wait_cqe(&Ring, &cqe);
      while (waited == -EINTR);
      if (waited < 0) return false;
      uint64_t data = io_uring_cqe_get_data64(cqe);
      if (data != kClosed) take(Files[data], cqe->res);
      io_uring_cqe_seen(&Ring, cqe);
    }
    return true;
  }

  // Closes the batch before (its files are done with) and meets the files
  // from first on. False when the ring fails.
  bool Load(std::size_t first) {
    unsigned closes = 0;
    for (FileAhead& file : Files) {
      if (file.Opened.IsOpen()) {
        io_uring_prep_close(Next(kClosed), file.Opened.Release());
        ++closes;
      }
      file = FileAhead();
    }
    First = first;
    Size = static_cast<unsigned>(std::min<std::size_t>(kBatchFiles, Count - first));
    for (unsigned i = 0; i < Size; ++i)
      io_uring_prep_openat(Next(i), Folder.Get(), NameOfFile(first + i),
                           O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    auto opened = [](FileAhead& file, int res) {
      if (res < 0)
        file.Error = -res;
      else
        file.Opened = File(res);
    };
    if (!Run(closes + static_cast<unsigned>(Size), opened)) return false;

    unsigned asked = 0;
    for (unsigned i = 0; i < Size; ++i) {
      if (!Files[i].Opened.IsOpen()) continue;
      io_uring_prep_statx(Next(i), Files[i].Opened.Get(), "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT,
                          STATX_TYPE | STATX_SIZE | STATX_MTIME, &Facts[i]);
      ++asked;
    }
    auto told = [this](FileAhead& file, int res) {
      if (res < 0) {
        file.Error = -res;
        return;
      }
      const struct statx& facts = Facts[&file - Files.data()];
      file.Facts = {
          S_ISDIR(facts.stx_mode), S_ISREG(facts.stx_mode), facts.stx_size,
          static_cast<uint64_t>(facts.stx_mtime.tv_sec) * 1000000000u + facts.stx_mtime.tv_nsec};
    };
    if (!Run(asked, told)) return false;

    unsigned reads = 0;
    for (unsigned i = 0; i < Size; ++i) {
      FileAhead& file = Files[i];
      if (file.Error != 0 || !file.Facts.Plain || file.Facts.Size >= kSlotBytes) continue;
      io_uring_prep_read(Next(i), file.Opened.Get(), &Slots[i * kSlotBytes], kSlotBytes,
                         kAtPosition);
      ++reads;
    }
    auto read = [this](FileAhead& file, int res) {
      // A read that would wait (a file not in memory, opened without
      // waiting) is left to the reader's own read, which waits.
      if (res == -EAGAIN) return;
      if (res < 0) {
        file.FirstRead = ChunkRead{{}, kSlotBytes, -res};
      } else {
        const char* slot = &Slots[static_cast<std::size_t>(&file - Files.data()) * kSlotBytes];
        file.FirstRead = ChunkRead{{slot, static_cast<std::size_t>(res)}, kSlotBytes, 0};
      }
    };
    return Run(reads, read);
  }
};

FilesAhead::FilesAhead(const NativeString& folder, std::size_t count, NameOf nameOf) {
  if (count == 0) return;
  auto batch = std::make_unique<Batch>();
  batch->RingUp = io_uring_queue_init(2 * kBatchFiles, &batch->Ring, 0) == 0;
  if (!batch->RingUp || !RingDoesAll(batch->Ring)) return;
  // Each open then looks up the file's name alone, not the whole path.
  batch->Folder = File(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!batch->Folder.IsOpen()) return;
  batch->Count = count;
  batch->NameOfFile = std::move(nameOf);
  batch_ = std::move(batch);
}

FilesAhead::~FilesAhead() = default;

FileAhead* FilesAhead::Take(std::size_t index) {
  if (!batch_) return nullptr;
  if (index >= batch_->First + batch_->Size && !batch_->Load(index)) {
    // The ring failed: the reader reads this file and the rest itself.
    batch_.reset();
    return nullptr;
  }
  return &batch_->Files[index - batch_->First];
}

}  // namespace os
