// Files met ahead on a second thread with the calls the reader itself makes
// (OpenForReading, FactsOf, ReadSome), the same on every system. The
// thread runs at most kFilesAhead files ahead of the reader; each file has
// a place of its own among kFilesAhead, with room for a small file whole,
// and the two threads hand the places over through two counters. A thread
// that waits for the other is woken once every kHandOver files, not for
// each: every wake-up is a system call on both sides.
#include "platform/FilesAhead.h"

#include <array>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

namespace os {

namespace {

constexpr std::size_t kHandOver = 16;

}  // namespace

struct FilesAhead::Worker {
  NativeString Folder;
  std::size_t Count = 0;
  NameOf NameOfFile;
  std::array<FileAhead, kFilesAhead> Files;
  std::array<bool, kFilesAhead> Met{};  // the file in the place was met, not left to the reader
  std::vector<char> Slots = std::vector<char>(kFilesAhead * kFileAheadBytes);
  // Files below Done are met or left to the reader; files below Released
  // are done with, so their places are free for the files kFilesAhead later.
  std::atomic<std::size_t> Done{0};
  std::atomic<std::size_t> Released{0};
  std::thread Thread;

  // Released past every file: the thread stops.
  static constexpr std::size_t kStop = std::numeric_limits<std::size_t>::max() / 2;

  void MeetAll() {
    NativeString path;
    for (std::size_t i = 0; i < Count; ++i) {
      std::size_t released;
      while ((released = Released.load(std::memory_order_acquire)) + kFilesAhead <= i)
        Released.wait(released, std::memory_order_acquire);
      if (released == kStop) return;
      std::size_t place = i % kFilesAhead;
      Files[place] = FileAhead();  // closes the file done with there
      Met[place] = Meet(i, Files[place], &Slots[place * kFileAheadBytes], path);
      if (!Met[place]) Files[place] = FileAhead();
      Done.store(i + 1, std::memory_order_release);
      if ((i + 1) % kHandOver == 0 || i + 1 == Count) Done.notify_one();
    }
  }

  // False when a call failed: the reader's own calls then meet the failure.
  bool Meet(std::size_t i, FileAhead& file, char* slot, NativeString& path) noexcept {
    try {
      path.assign(Folder).append(NameOfFile(i));
      file.Opened = OpenForReading(path);
      file.Facts = FactsOf(file.Opened, path);
      if (file.Facts.Plain && file.Facts.Size < kFileAheadBytes)
        file.FirstRead =
            ChunkRead{{slot, ReadSome(file.Opened, slot, kFileAheadBytes, path)}, kFileAheadBytes};
      return true;
    } catch (...) {
      return false;
    }
  }
};

FilesAhead::FilesAhead(const NativeString& folder, std::size_t count, NameOf nameOf) {
  if (count < 2) return;  // one file gains nothing from a second thread
  auto worker = std::make_unique<Worker>();
  worker->Folder = folder;
  worker->Count = count;
  worker->NameOfFile = std::move(nameOf);
  try {
    worker->Thread = std::thread([w = worker.get()] { w->MeetAll(); });
  } catch (const std::exception&) {
    return;  // no thread: the reader reads every file itself
  }
  worker_ = std::move(worker);
}

FilesAhead::~FilesAhead() {
  if (!worker_) return;
  worker_->Released.store(Worker::kStop, std::memory_order_release);
  worker_->Released.notify_one();
  worker_->Thread.join();
}

FileAhead* FilesAhead::Take(std::size_t index) {
  if (!worker_) return nullptr;
  // The thread cannot wait for a place while the reader waits for a file
  // (it is then fewer than kFilesAhead files ahead), so each reaches the
  // file that wakes the other.
  worker_->Released.store(index, std::memory_order_release);
  if (index % kHandOver == 0) worker_->Released.notify_one();
  std::size_t done;
  while ((done = worker_->Done.load(std::memory_order_acquire)) <= index)
    worker_->Done.wait(done, std::memory_order_acquire);
  std::size_t place = index % kFilesAhead;
  return worker_->Met[place] ? &worker_->Files[place] : nullptr;
}

}  // namespace os
