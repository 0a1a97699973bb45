// The folder search, the same on every system: the system lists the names,
// this file matches them against the extensions, keeps them in one compact
// sorted list and reads the files in its order.
#include "platform/DirectorySearch.h"

#include <algorithm>
#include <future>
#include <memory>
#include <utility>

#include "platform/ByteText.h"
#include "platform/FilesAhead.h"
#include "platform/InOutError.h"
#include "platform/NameList.h"
#include "platform/NativePath.h"
#include "platform/System.h"

namespace {

using Names = NameList<os::NativeChar>;

// True when the name, as the program's byte text, ends in one of the
// extensions. An ASCII name is its own byte text: it is compared without a
// converted copy.
bool EndsInExtension(os::NativeStringView name, std::span<const std::string> extensions) {
  auto endsIn = [&](const auto& text) {
    return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& extension) {
      return EndsWithIgnoringAsciiCase(text, extension);
    });
  };
  if (IsAscii(name)) return endsIn(name);
  if (extensions.empty()) return false;
  std::string bytes = os::ByteText(name);
  return endsIn(std::string_view(bytes));
}

// The folder as the system lists it, ended by a separator.
os::NativeString NativeFolder(std::string_view folderBytePath) {
  os::NativeString folder = ToNativePath(folderBytePath).native();
  if (folder.empty()) folder.push_back('.');
  if (!os::IsSeparator(folder.back())) folder.push_back(os::kSeparator);
  return folder;
}

// The plain files that match, sorted.
Names ListPlainFiles(const os::NativeString& folder, std::span<const std::string> extensions) {
  Names names;
  os::ListFolder(folder, [&](os::NativeStringView name, const os::FolderEntry& entry) {
    if (EndsInExtension(name, extensions) && os::IsPlainFile(folder, name, entry)) names.Add(name);
  });
  names.Sort();
  return names;
}

// The folder as the system lists it and its plain files that match.
struct Listed {
  os::NativeString Folder;
  Names Files;
};

Listed ListFolder(std::string_view folderBytePath, std::span<const std::string> extensions) {
  os::NativeString folder =
      NamingFile(folderBytePath, [&] { return NativeFolder(folderBytePath); });
  Names files = ListPlainFiles(folder, extensions);
  return {std::move(folder), std::move(files)};
}

void ReadListed(std::string_view folderBytePath, Listed listed, ChunkReader& reader) {
  const os::NativeString& folder = listed.Folder;
  Names& names = listed.Files;
  if (names.Size() == 0) return;
  auto buffer = std::make_unique_for_overwrite<char[]>(kFileChunkBytes);
  const std::span<char> chunk(buffer.get(), kFileChunkBytes);
  // The list ends every name with a NUL.
  os::FilesAhead ahead(
      folder, names.Size(), [&](size_t i) { return names.Name(i).data(); }, reader);
  os::NativeString path;
  for (size_t i = 0; i < names.Size(); ++i) {
    names.ForgetBefore(i);
    path.assign(folder).append(names.Name(i));
    try {
      if (os::FileAhead* file = ahead.Take(i)) {
        // The next file its helper digested is taken soon: what taking it
        // will read is asked from memory while this one is taken.
        if (FileDigester* next = ahead.DigestedAfter(i)) reader.FetchAhead(*next);
        ReadFileChunks(*file, path, reader, chunk);
      } else {
        ReadFileChunks(path, reader, chunk);
      }
    } catch (EInOutError& error) {
      // Named as the folder as the user wrote it and the name as listed.
      std::string bytePath(folderBytePath);
      if (!bytePath.empty() && bytePath.back() != '\\' && bytePath.back() != '/')
        bytePath.push_back('\\');
      error.NameFile(bytePath + os::ByteText(names.Name(i)));
      throw;
    }
  }
}

}  // namespace

void ReadPlainFiles(std::string_view folderBytePath, std::span<const std::string> extensions,
                    ChunkReader& reader) {
  ReadListed(folderBytePath, ListFolder(folderBytePath, extensions), reader);
}

bool SearchDigestsAhead() {
  return os::HelpersFor(os::UsableProcessors()) > 1;
}

struct PlainFileList::Listing {
  std::string FolderBytePath;
  std::vector<std::string> Extensions;
  // Last, so that it is waited for before the texts it lists by go.
  std::future<Listed> Files;
};

PlainFileList::PlainFileList(std::string folderBytePath, std::vector<std::string> extensions)
    : listing_(std::make_unique<Listing>()) {
  listing_->FolderBytePath = std::move(folderBytePath);
  listing_->Extensions = std::move(extensions);
  // Deferred to the read when the system starts no thread.
  listing_->Files = std::async(std::launch::async | std::launch::deferred, [l = listing_.get()] {
    return ListFolder(l->FolderBytePath, l->Extensions);
  });
}

PlainFileList::~PlainFileList() = default;
PlainFileList::PlainFileList(PlainFileList&&) noexcept = default;
PlainFileList& PlainFileList::operator=(PlainFileList&&) noexcept = default;

void ReadPlainFiles(PlainFileList files, ChunkReader& reader) {
  PlainFileList::Listing& listing = *files.listing_;
  ReadListed(listing.FolderBytePath, listing.Files.get(), reader);
}
