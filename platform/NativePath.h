// Paths at the operating-system boundary. Inside the program a path is a CP932
// byte text with "\" separators, as on Windows; the system gets it as UTF-8
// with "/" separators.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The native path for a byte-text path: decoded from CP932 (bytes that do not
// decode are kept as they are) and each "\" made a "/". A path longer than
// the system takes (259 units on Windows, 4,095 bytes on Linux) raises
// EInOutError "Invalid filename": it is never cut, so that no file routine
// meets another file than the one named.
std::filesystem::path ToNativePath(std::string_view bytePath);

// The byte-text path for a native path: encoded as CP932 (kept as UTF-8 bytes
// where a character has no CP932 form) and each "/" made a "\".
std::string FromNativePath(const std::filesystem::path& nativePath);
