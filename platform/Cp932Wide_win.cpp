/*
 * Converts whole texts between CP932, UTF-16 and UTF-8 through two helpers that ask the system
 * twice: first for the length, then for the text itself. The public functions choose the code page
 * and the flags, which decide whether a bad character fails the conversion or is replaced. CP932
 * input that is all ASCII is widened byte by byte and never reaches the helpers.
 */
#include <windows.h>

#include <climits>

#include "platform/ByteText.h"
#include "platform/Cp932Wide.h"
#include "platform/FileName.h"

namespace {

constexpr UINT kCp932 = 932;

// One call of MultiByteToWideChar over the whole text; false when it fails.
bool ToWide(UINT codePage, DWORD flags, std::string_view bytes, std::wstring& wide) {
  wide.clear();
  // The system call reports a length of 0 as an error, so an empty text has to succeed here.
  if (bytes.empty()) return true;
  // The call takes its length as an int; a longer text would be cut or turn negative in the cast
  // below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
  int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), n) == n;
}

// One call of WideCharToMultiByte over the whole text; usedDefault (when not
// null) tells whether some character had no form in the code page.
bool FromWide(UINT codePage, DWORD flags, std::wstring_view wide, std::string& bytes,
              BOOL* usedDefault) {
  bytes.clear();
  if (wide.empty()) return true;
  if (wide.size() > static_cast<std::size_t>(INT_MAX)) return false;
  int size = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, usedDefault);
  if (n <= 0) return false;
  bytes.resize(static_cast<std::size_t>(n));
  return WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), n, nullptr,
                             usedDefault) == n;
}

}  // namespace

std::wstring Cp932ToWide(std::string_view cp932) {
  std::wstring wide;
  if (IsAscii(cp932)) return std::wstring(cp932.begin(), cp932.end());
  ToWide(kCp932, 0, cp932, wide);
  return wide;
}

bool Cp932ToWideStrict(std::string_view cp932, std::wstring& wide) {
  if (IsAscii(cp932)) {
    wide.assign(cp932.begin(), cp932.end());
    return true;
  }
  return ToWide(kCp932, MB_ERR_INVALID_CHARS, cp932, wide);
}

std::wstring Cp932ToWideLossy(std::string_view cp932) {
  std::wstring wide;
  if (Cp932ToWideStrict(cp932, wide)) return wide;
  // Some byte is bad: decode character by character, a lead byte with its
  // trail byte where it has one.
  wide.clear();
  std::wstring one;
  for (std::size_t i = 0; i < cp932.size();) {
    std::size_t length =
        IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    if (ToWide(kCp932, MB_ERR_INVALID_CHARS, cp932.substr(i, length), one)) {
      wide += one;
      i += length;
    } else {
      wide += L'\xFFFD';
      // Only one byte is skipped, even after a failed pair, so a good trail byte survives: 81 20
      // fails as a pair, gives U+FFFD for 81, then 20 decodes as a space.
      ++i;
    }
  }
  return wide;
}

std::string WideToCp932(std::wstring_view wide) {
  std::string cp932;
  FromWide(kCp932, 0, wide, cp932, nullptr);
  return cp932;
}

bool WideToCp932Strict(std::wstring_view wide, std::string& cp932) {
  BOOL usedDefault = FALSE;
  // The call succeeds even when it puts in the default character, so the flag must be checked too;
  // on false, cp932 may hold that replaced text.
  return FromWide(kCp932, WC_NO_BEST_FIT_CHARS, wide, cp932, &usedDefault) && !usedDefault;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string utf8;
  // For UTF-8 the system requires the used-default pointer to be null and fails otherwise.
  FromWide(CP_UTF8, 0, wide, utf8, nullptr);
  return utf8;
}

bool Utf8ToWide(std::string_view utf8, std::wstring& wide) {
  return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, wide);
}
