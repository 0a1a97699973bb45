// Files met ahead on helper threads, the same on every system: each opened
// as the reader opens it, by its name in the folder held open where the
// system can; a small plain file then read whole with the fewest questions
// to the system (ReadSmallFile), any other asked and read with the reader's
// own calls (FactsOf, ReadSome). Where the system gives each helper a table
// of open files of its own, a helper hands over only the files it has read
// whole, closes every file it opened itself, and closes them a hand-over's
// worth in one call. A file read whole with the bytes its facts promise is
// digested by the digester of its place (where the reader makes them), as
// the reader would take it without an error; any other file's bytes are
// left to the reader. The helpers run at most kFilesAhead files ahead of the
// reader; each file has a place of its own among kFilesAhead, with room for
// a small file whole. Helper t of n meets the files t, t + n, t + 2n, ...,
// so that each keeps one counter of the files it has met, and the reader and
// the helpers hand the places over through those counters and one of the
// files released. A thread that waits for another is woken once a
// hand-over's worth of files (the helpers by the reader once every
// kWakeHelpers), not for each: every wake-up is a system call on both sides,
// and a thread woken on another processor waits for that processor to wake
// as well.
#include "platform/FilesAhead.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace os {

namespace {

// A helper hands its files over, and wakes the reader waiting for one, once
// every HandOver of them: half its share of the files ahead, so that it
// meets the next half while the reader takes one, and at least 16. The
// reader waiting for file i has taken the files before it, so the helper at
// i has the places up to i + kFilesAhead - 1: its next HandOver - 1 files,
// which lie at most (HandOver - 1) * helpers further on, need no place
// released before the reader is woken.
constexpr std::size_t HandOver(std::size_t helpers) {
  return std::max<std::size_t>(16, kFilesAhead / helpers / 2);
}
static_assert(
    [] {
      for (std::size_t helpers = 1; helpers <= kMostHelpers; ++helpers)
        if ((HandOver(helpers) - 1) * helpers >= kFilesAhead) return false;
      return true;
    }(),
    "the reader would wait for a file unwoken");
// The reader wakes the helpers once every kWakeHelpers files. A helper
// waiting for the place of file i has it once the reader has taken file
// i - kFilesAhead + 1, and is woken within kWakeHelpers - 1 files after
// that: before the reader, at file i at the latest, could wait for it.
constexpr std::size_t kWakeHelpers = 64;
static_assert(kWakeHelpers <= kFilesAhead, "a helper would wait for a place unwoken");
// How long a helper with a processor of its own looks for its next place
// before it sleeps (see Worker::LookForPlaces).
constexpr std::chrono::microseconds kLookForPlaces{50};

}  // namespace

struct FilesAhead::Worker {
  NativeString Folder;
  File FolderHeld;  // see OpenFolderForNames
  std::size_t Count = 0;
  NameOf NameOfFile;
  // A file left to the reader is not open in its place.
  std::array<FileAhead, kFilesAhead> Files;
  // Each place's digester, where the reader makes them.
  std::array<std::unique_ptr<FileDigester>, kFilesAhead> Digesters;
  // Left unfilled: a place's pages are touched only as far as its files
  // reach, a page or two for most mails, not the whole room.
  std::unique_ptr<char[]> Slots =
      std::make_unique_for_overwrite<char[]>(kFilesAhead * kFileAheadBytes);
  // Files below Released are done with, so their places are free for the
  // files kFilesAhead later.
  WaitableCount Released;
  // A helper's own counter, on a cache line of its own: of the files it
  // meets, how many are met or left to the reader.
  struct alignas(64) Lane {
    WaitableCount Done;
    std::thread Thread;
    // Where the files' bytes are digested, the helper reads every file into
    // room of its own, which stays in its processor's cache, and copies to
    // the file's place only the bytes left to the reader.
    std::unique_ptr<char[]> Room;
  };
  std::vector<Lane> Lanes;
  // Where every helper and the reader have a processor of their own and one
  // is left over, a helper waiting for a place looks for it a while before
  // it sleeps, so that the reader, which frees the places, seldom has a
  // helper to wake: waking a thread that sleeps on another processor costs
  // the waker microseconds, and with that many helpers the reader is the
  // slowest thread.
  bool LookForPlaces = false;

  // Released past every file: the helpers stop.
  static constexpr std::size_t kStop = std::numeric_limits<std::size_t>::max() / 2;

  void MeetAll(std::size_t lane) {
    OwnFileTable table(FolderHeld);
    NativeString path;
    char* own = Lanes[lane].Room.get();
    const std::size_t lanes = Lanes.size();
    WaitableCount& done = Lanes[lane].Done;
    for (std::size_t i = lane, n = 0; i < Count; i += lanes, ++n) {
      std::size_t released;
      while ((released = Released.Load()) + kFilesAhead <= i)
        if (!LookForPlaces || !Released.LookWhile(released, kLookForPlaces))
          Released.WaitWhile(released);
      if (released == kStop) return;
      std::size_t place = i % kFilesAhead;
      FileAhead& file = Files[place];
      file = FileAhead();  // closes the file done with there
      char* slot = &Slots[place * kFileAheadBytes];
      if (!Meet(i, file, own ? own : slot, path, table)) {
        file = FileAhead();
      } else {
        Digest(file, Digesters[place].get());
        if (own && !file.Digested && file.FirstRead) {
          std::string_view bytes = file.FirstRead->Bytes;
          std::copy(bytes.begin(), bytes.end(), slot);
          file.FirstRead->Bytes = {slot, bytes.size()};
        }
      }
      done.Store(n + 1);
      if ((n + 1) % HandOver(lanes) == 0 || i + lanes >= Count) {
        done.WakeOne();
        table.CloseOpened();
      }
    }
  }

  // False when a call failed, or when the reader would need the file open
  // and it lies in the helper's own table: the reader's own calls then meet
  // the file.
  bool Meet(std::size_t i, FileAhead& file, char* slot, NativeString& path,
            OwnFileTable& table) noexcept {
    try {
      const NativeChar* name = NameOfFile(i);
      path.assign(Folder).append(name);
      file.Opened = OpenForReadingIn(table.Folder(), name, path);
      if (std::optional<std::size_t> whole =
              ReadSmallFile(file.Opened, slot, kFileAheadBytes, path)) {
        file.Facts = {.Plain = true, .Size = *whole};
        file.FirstRead = ChunkRead{{slot, *whole}, kFileAheadBytes};
      } else {
        file.Facts = FactsOf(file.Opened, path);
        if (file.Facts.Plain && file.Facts.Size < kFileAheadBytes)
          file.FirstRead = ChunkRead{{slot, ReadSome(file.Opened, slot, kFileAheadBytes, path)},
                                     kFileAheadBytes};
      }
      if (!table.Own()) return true;
      table.Done(file.Opened);
      return file.FirstRead && MetTheEnd(*file.FirstRead, file.FirstRead->Bytes.size(), file.Facts);
    } catch (...) {
      return false;
    }
  }

  // A file whose first read gave as many bytes as it held when it was
  // opened is what the reader would take without an error: a first read is
  // made only of a file smaller than the read's room, so those bytes are the
  // whole file. They are digested here.
  static void Digest(FileAhead& file, FileDigester* digester) noexcept {
    if (digester == nullptr || !file.FirstRead) return;
    const ChunkRead& read = *file.FirstRead;
    if (read.Bytes.size() != file.Facts.Size) return;
    try {
      digester->Digest(read.Bytes);
      file.Digested = digester;
    } catch (...) {
      // Left to the reader, whose own reading meets the failure.
    }
  }

  void Stop() {
    Released.Store(kStop);
    Released.WakeAll();
    for (Lane& lane : Lanes)
      if (lane.Thread.joinable()) lane.Thread.join();
  }
};

FilesAhead::FilesAhead(const NativeString& folder, std::size_t count, NameOf nameOf,
                       ChunkReader& reader) {
  if (count < 2) return;  // one file gains nothing from a helper
  auto worker = std::make_unique<Worker>();
  worker->Folder = folder;
  worker->FolderHeld = OpenFolderForNames(folder);
  worker->Count = count;
  worker->NameOfFile = std::move(nameOf);
  const unsigned processors = UsableProcessors();
  worker->Lanes = std::vector<Worker::Lane>(std::min(HelpersFor(processors), count));
  worker->LookForPlaces = processors > worker->Lanes.size() + 1;
  if (worker->Lanes.size() > 1) {
    for (std::unique_ptr<FileDigester>& digester : worker->Digesters)
      digester = reader.MakeDigester();
    if (worker->Digesters[0])
      for (Worker::Lane& lane : worker->Lanes)
        lane.Room = std::make_unique_for_overwrite<char[]>(kFileAheadBytes);
  }
  for (std::size_t t = 0; t < worker->Lanes.size(); ++t) {
    try {
      worker->Lanes[t].Thread = std::thread([w = worker.get(), t] { w->MeetAll(t); });
    } catch (const std::exception&) {
      worker->Stop();
      return;  // not every helper: the reader reads every file itself
    }
  }
  worker_ = std::move(worker);
}

FilesAhead::~FilesAhead() {
  if (worker_) worker_->Stop();
}

FileAhead* FilesAhead::Take(std::size_t index) {
  if (!worker_) return nullptr;
  // A helper cannot wait for a place while the reader waits for one of its
  // files (it is then fewer than kFilesAhead files ahead), so each reaches
  // the file that wakes the other.
  worker_->Released.Store(index);
  if (index % kWakeHelpers == 0) worker_->Released.WakeAll();
  const std::size_t lanes = worker_->Lanes.size();
  WaitableCount& done = worker_->Lanes[index % lanes].Done;
  const std::size_t n = index / lanes;
  std::size_t met;
  while ((met = done.Load()) <= n) done.WaitWhile(met);
  FileAhead& file = worker_->Files[index % kFilesAhead];
  return file.Opened.IsOpen() || file.FirstRead ? &file : nullptr;
}

FileDigester* FilesAhead::DigestedAfter(std::size_t index) const {
  if (!worker_) return nullptr;
  const std::size_t lanes = worker_->Lanes.size();
  const std::size_t next = index + lanes;
  if (next >= worker_->Count || worker_->Lanes[index % lanes].Done.Load() <= next / lanes)
    return nullptr;
  return worker_->Files[next % kFilesAhead].Digested;
}

}  // namespace os
