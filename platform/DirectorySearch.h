// The folder search of the mail stage: the plain files of one folder whose
// names end in a given extension, read one after the other.
#pragma once

#include <functional>
#include <string_view>

// Reads every plain file in the folder whose name ends in extension (ASCII
// letters compared without case, as on Windows), in the order of the names'
// characters (on Linux the byte order of their UTF-8 form), and hands each
// one's whole content to read (valid during the call). Folders and hidden
// files (names beginning with "." on Linux; the hidden and system attributes
// on Windows) are skipped; a name without a CP932 form is read by its native
// path. A missing folder, or one that cannot be listed, has no file. A file
// that cannot be read raises EInOutError as ReadNativeFileBytes does, and the
// files after it are not read. The listing is held compactly, a few bytes per
// name, so that a folder of a million files costs little memory.
void ReadPlainFiles(std::string_view folderBytePath, std::string_view extension,
                    const std::function<void(std::string_view bytes)>& read);
