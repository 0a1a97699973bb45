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
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), LengthOf(a), b.data(),
                        LengthOf(b)) -
         CSTR_EQUAL;
}
