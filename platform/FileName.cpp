/*
 * Both path helpers cut the name at the position that one forward scan, LastDelimiter, finds.
 */
#include "platform/FileName.h"

std::size_t LastDelimiter(std::string_view delimiters, std::string_view text) {
  std::size_t last = std::string_view::npos;
  // Runs from the front because only the bytes before a byte tell whether it is a trail byte.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;  // its trail byte belongs to the character
      continue;
    }
    if (delimiters.find(text[i]) != std::string_view::npos) last = i;
  }
  return last;
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
  std::size_t dot = LastDelimiter(".\\:", fileName);
  std::string_view stem = fileName;
  // In "a.b\c" the last hit is the "\" at 3, so the earlier dot is kept.
  if (dot != std::string_view::npos && fileName[dot] == '.') stem = fileName.substr(0, dot);
  std::string result(stem);
  result.append(extension);
  return result;
}

std::string ExtractFilePath(std::string_view fileName) {
  std::size_t separator = LastDelimiter("\\:", fileName);
  if (separator == std::string_view::npos) return {};
  // "C:a.txt" has its separator at 1 and gives "C:".
  return std::string(fileName.substr(0, separator + 1));
}
