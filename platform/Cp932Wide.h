// Windows only: conversions between the program's CP932 byte texts and the
// UTF-16 texts of the wide-character system calls. They always name code page
// 932, so the program reads and writes the same bytes whatever code page the
// system is set to. Private to the platform layer; the two that the Windows
// front end needs are in Encoding.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/Encoding.h"

// CP932 to UTF-16; false when some byte does not form a CP932 character.
bool Cp932ToWideStrict(std::string_view cp932, std::wstring& wide);

// UTF-16 to CP932: a character without a CP932 form becomes "?".
std::string WideToCp932(std::wstring_view wide);

// UTF-16 to CP932; false when some character has no CP932 form (no
// look-alike is taken instead).
bool WideToCp932Strict(std::wstring_view wide, std::string& cp932);

// UTF-16 to UTF-8, and UTF-8 to UTF-16 (false on a malformed UTF-8 text).
std::string WideToUtf8(std::wstring_view wide);
bool Utf8ToWide(std::string_view utf8, std::wstring& wide);
