// The CP932 tables on Linux: iconv, one converter per direction, opened once
// and used by one conversion at a time.
#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>

#include "platform/System.h"
#include "platform/UniqueHandle.h"

namespace {

struct IconvTraits {
  using Native = iconv_t;
  // iconv_open reports failure as the descriptor (iconv_t)-1.
  static Native Invalid() {
    return reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  }
  static bool Close(Native cd) { return iconv_close(cd) == 0; }
};

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (!cd_.IsOpen()) throw std::runtime_error("iconv: CP932 is missing");
  }

  // Converts in; on a byte that does not convert, calls onBad (which may
  // append a replacement) and skips it, or returns false when onBad is null.
  // One conversion at a time: a converter keeps its state between calls,
  // and the mails' texts are read on several threads.
  template <typename OnBad>
  bool Run(std::string_view in, std::string& out, OnBad onBad) {
    std::lock_guard lock(mutex_);
    out.clear();
    iconv(cd_.Get(), nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    std::string buffer(in.size() * 3 + 16, '\0');
    while (srcLeft > 0) {
      char* dst = buffer.data();
      size_t dstLeft = buffer.size();
      size_t rc = iconv(cd_.Get(), &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer.data(), buffer.size() - dstLeft);
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      if (!onBad(out)) return false;
      ++src;
      --srcLeft;
      iconv(cd_.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  UniqueHandle<IconvTraits> cd_;
  std::mutex mutex_;
};

// Never destroyed: a save at the process's exit (the display gone) may name
// its file after the static objects made later than its handler are gone.
Converter& FromCp932() {
  static Converter& converter = *new Converter("UTF-8", "CP932");
  return converter;
}

Converter& ToCp932() {
  static Converter& converter = *new Converter("CP932", "UTF-8");
  return converter;
}

}  // namespace

namespace os {

bool DecodeCp932(std::string_view cp932, std::string& utf8) {
  return FromCp932().Run(cp932, utf8, [](std::string&) { return false; });
}

std::string DecodeCp932Lossy(std::string_view cp932) {
  std::string utf8;
  FromCp932().Run(cp932, utf8, [](std::string& out) {
    out += "\xEF\xBF\xBD";
    return true;
  });
  return utf8;
}

bool EncodeCp932(std::string_view utf8, std::string& cp932) {
  return ToCp932().Run(utf8, cp932, [](std::string&) { return false; });
}

}  // namespace os
