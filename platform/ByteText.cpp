/*
 * Trims by narrowing the caller's view, so no bytes are copied.
 */
#include "platform/ByteText.h"

namespace {

bool IsBlankOrControl(char c) {
  // Without the cast, bytes from 0x80 up could be negative and pass.
  return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

std::string_view TrimBlanksAndControls(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}
