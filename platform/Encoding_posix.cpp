#include "platform/Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace {

// An iconv descriptor opened once per direction; the program has one thread.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // iconv_open reports failure as the descriptor (iconv_t)-1.
    if (cd_ == reinterpret_cast<iconv_t>(-1))  // NOLINT(performance-no-int-to-ptr)
      throw std::runtime_error("iconv: CP932 is missing");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts in; on a byte that does not convert, calls onBad (which may
  // append a replacement) and skips it, or returns false when onBad is null.
  template <typename OnBad>
  bool Run(std::string_view in, std::string& out, OnBad onBad) {
    out.clear();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    std::string buffer(in.size() * 3 + 16, '\0');
    while (srcLeft > 0) {
      char* dst = buffer.data();
      size_t dstLeft = buffer.size();
      size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer.data(), buffer.size() - dstLeft);
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      if (!onBad(out)) return false;
      ++src;
      --srcLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& FromCp932() {
  static Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& ToCp932() {
  static Converter converter("CP932", "UTF-8");
  return converter;
}

bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  std::string utf8;
  if (IsAscii(cp932)) return std::string(cp932);
  FromCp932().Run(cp932, utf8, [](std::string& out) {
    out += "\xEF\xBF\xBD";
    return true;
  });
  return utf8;
}

bool Cp932ToUtf8(std::string_view cp932, std::string& utf8) {
  if (IsAscii(cp932)) {
    utf8.assign(cp932);
    return true;
  }
  return FromCp932().Run(cp932, utf8, [](std::string&) { return false; });
}

bool Utf8ToCp932(std::string_view utf8, std::string& cp932) {
  if (IsAscii(utf8)) {
    cp932.assign(utf8);
    return true;
  }
  return ToCp932().Run(utf8, cp932, [](std::string&) { return false; });
}
