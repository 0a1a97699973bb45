// The writing routines that the whole-file writer and the saves of a kept
// file share. Private to the platform layer.
#pragma once

#include <string_view>

#include "platform/System.h"

// Writes every byte; a write that takes none means the disk is full.
void WriteAllBytes(const os::File& file, std::string_view bytes, const os::NativeString& path);

// Closes a file written to, so that an error of a delayed write is seen.
void CloseWritten(os::File& file, const os::NativeString& path);
