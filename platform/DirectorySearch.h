// The folder search of the mail stage: the plain files of one folder whose
// names end in a given extension.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct FoundFile {
  std::string Name;                  // the file name as a byte text (CP932 where it has a form)
  std::filesystem::path NativePath;  // the path to open, also for names without a CP932 form
};

// Every plain file in the folder whose name ends in extension (ASCII letters
// compared without case, as on Windows), in the order of the names'
// characters (the byte order of their UTF-8 form). Folders and hidden files
// (names beginning with "." on Linux; the hidden and system attributes on
// Windows) are skipped. A missing folder, or one that cannot be listed, gives
// no file.
std::vector<FoundFile> FindPlainFiles(std::string_view folderBytePath, std::string_view extension);

// Reads the files FindPlainFiles lists, one after the other in its order,
// and hands each one's whole content to read (valid during the call). A file
// that cannot be read raises EInOutError as ReadNativeFileBytes does, and the
// files after it are not read. The listing is held compactly, a few bytes per
// name, so that a folder of a million files costs little memory.
void ReadPlainFiles(std::string_view folderBytePath, std::string_view extension,
                    const std::function<void(std::string_view bytes)>& read);
