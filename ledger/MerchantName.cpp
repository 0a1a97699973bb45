#include "ledger/MerchantName.h"

#include "platform/Charsets.h"
#include "platform/FileName.h"

namespace {

// What the reader cut off the line: the escape into JIS X 0208 and the
// first byte of "・".
constexpr std::string_view kCutOff = "\x1B$B!";
// The label's beginning every merchant line has, "・ご利用加" in CP932.
constexpr std::string_view kLabel = "\x81\x45\x82\xb2\x97\x98\x97\x70\x89\xc1";
// "：" in CP932.
constexpr std::string_view kColon = "\x81\x46";

// The position just past the first full-width colon, a character at a time
// so that no pair straddling two characters is taken for it.
std::size_t PastColon(std::string_view cp932) {
  for (std::size_t at = 0; at + 1 < cp932.size();) {
    if (cp932.substr(at, 2) == kColon) return at + 2;
    at += IsCp932LeadByte(static_cast<unsigned char>(cp932[at])) ? 2 : 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string> ReadableMerchantName(std::string_view cell) {
  std::string decoded;
  if (cell.starts_with('&')) {
    std::string line(kCutOff);
    line.append(cell);
    if (!Iso2022JpToCp932(line, decoded) || !decoded.starts_with(kLabel)) return std::nullopt;
    std::size_t name = PastColon(decoded);
    if (name == std::string_view::npos) return std::nullopt;
    decoded.erase(0, name);
  } else if (cell.find('\x1B') == std::string_view::npos || !Iso2022JpToCp932(cell, decoded)) {
    return std::nullopt;
  }
  if (decoded.empty()) return std::nullopt;
  return decoded;
}
