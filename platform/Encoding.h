// Conversions between the program's CP932 byte texts and Unicode (UTF-8).
// These are used at the two boundaries only: paths handed to the operating
// system, and texts painted on screen.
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
