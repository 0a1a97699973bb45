// The reading routine that the whole-file reader and the folder reader share:
// one file into a buffer that is kept from file to file. Private to the
// platform layer.
#pragma once

#include <string>
#include <string_view>

#include "platform/System.h"

// Reads the whole content of an existing file into buffer, which only grows,
// and returns it (valid until buffer changes). EInOutError when the file
// cannot be opened or read, or is a folder.
std::string_view ReadWholeNativeFile(const os::NativeString& nativePath, std::string& buffer);
