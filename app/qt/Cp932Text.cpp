/*
 * Decodes CP932 to a QString by way of UTF-8 bytes.
 */
#include "app/qt/Cp932Text.h"

#include "platform/Encoding.h"

QString FromCp932(std::string_view cp932) {
  std::string utf8 = Cp932ToUtf8Lossy(cp932);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
