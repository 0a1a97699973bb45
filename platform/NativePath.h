// Paths at the operating-system boundary. Inside the program a path is a CP932
// byte text with "\" separators, as on Windows; the system gets it as UTF-8
// with "/" separators.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths longer than this many bytes are cut, as the run time's file routines do.
inline constexpr std::size_t kMaxPathBytes = 259;

// The native path for a byte-text path: cut to 259 bytes, decoded from CP932
// (bytes that do not decode are kept as they are) and each "\" made a "/".
std::filesystem::path ToNativePath(std::string_view bytePath);

// The byte-text path for a native path: encoded as CP932 (kept as UTF-8 bytes
// where a character has no CP932 form) and each "/" made a "\".
std::string FromNativePath(const std::filesystem::path& nativePath);
