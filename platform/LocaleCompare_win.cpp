// On Windows the rows sort by the system's comparison for the user's locale,
// without case, as the string list of the run time sorts.
#include <windows.h>

#include <algorithm>
#include <climits>

#include "platform/LocaleCompare.h"

namespace {

int LengthOf(std::string_view text) {
  return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
}

}  // namespace

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
  // The empty text sorts first. The system refuses a text without bytes
  // (returning 0, which would read as "less" both ways round) when its
  // pointer is null, as an empty view's may be, so it is never asked.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), LengthOf(a), b.data(),
                        LengthOf(b)) -
         CSTR_EQUAL;
}

// The locale's order has no prefix to tell by: the comparison decides every pair.
TextPrefix TextPrefixIgnoreCase(std::string_view) {
  return {};
}
