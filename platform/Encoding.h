// Conversions between the program's CP932 byte texts and Unicode (UTF-8).
// These are used at the two boundaries only: paths handed to the operating
// system, and texts painted on screen (UTF-8 for Qt, UTF-16 for Win32).
#pragma once

#include <string>
#include <string_view>

// Decodes CP932 to UTF-8. Bytes that do not form a CP932 character become
// U+FFFD, one per byte, so any byte text can be shown.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// Decodes CP932 to UTF-8; false when some byte does not form a CP932 character.
bool Cp932ToUtf8(std::string_view cp932, std::string& utf8);

// Encodes UTF-8 as CP932; false when some character has no CP932 form.
bool Utf8ToCp932(std::string_view utf8, std::string& cp932);

#ifdef _WIN32
// For the wide-character calls of the Windows front end: CP932 to UTF-16 as
// the system converts a file name (a byte that does not form a character
// becomes the system's default character), and for showing (each such byte
// becomes one U+FFFD and the text after it is decoded on).
std::wstring Cp932ToWide(std::string_view cp932);
std::wstring Cp932ToWideLossy(std::string_view cp932);
#endif
