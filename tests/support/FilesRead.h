// A ChunkReader for tests: keeps what each file it was given held, how many
// chunks it came in, and whether it was read to its end; and the contents
// the folder search reads with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirectorySearch.h"
#include "platform/FileChunks.h"

class FilesRead final : public ChunkReader {
 public:
  struct File {
    std::string Bytes;       // the chunks joined
    std::size_t Chunks = 0;  // how many there were
    bool Ended = false;      // End came
  };

  void Begin() override { files_.emplace_back(); }
  void Read(std::string_view chunk) override {
    files_.back().Bytes.append(chunk);
    ++files_.back().Chunks;
  }
  void End() override { files_.back().Ended = true; }

  const std::vector<File>& Files() const { return files_; }

  // The bytes of each file read to its end, in the order of reading.
  std::vector<std::string> EndedFiles() const {
    std::vector<std::string> ended;
    for (const File& file : files_)
      if (file.Ended) ended.push_back(file.Bytes);
    return ended;
  }

 private:
  std::vector<File> files_;
};

// The contents of the files the folder search reads, in its order, each read
// to its end.
inline std::vector<std::string> FolderContents(std::string_view folder,
                                               const std::vector<std::string>& extensions) {
  FilesRead read;
  ReadPlainFiles(folder, extensions, read);
  return read.EndedFiles();
}
