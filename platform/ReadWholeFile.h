// The reading routine that the whole-file reader and the folder reader share
// on this system: one file into a buffer that is kept from file to file.
#pragma once

#include <string>
#include <string_view>

// Reads the whole content of an existing file into buffer, which only grows,
// and returns it (valid until buffer changes). EInOutError when the file
// cannot be opened or read, or is a folder.
std::string_view ReadWholeNativeFile(const std::string& nativePath, std::string& buffer);
