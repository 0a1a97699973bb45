// Fuzz target of the profile (settings file) reader. For any file, the
// indexed look-up gives, for every section and key the file names (and the
// same names in other letter cases, and the settings stage's own keys), the
// value a plain top-to-bottom reading of the profile rules gives over the
// file's text in CP932. That text is the file itself unless it begins with a
// byte order mark or is well-formed UTF-8 with a byte of 0x80 or above, and
// never longer than the file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/Charsets.h"
#include "platform/FileName.h"
#include "platform/ProfileFile.h"

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024;
// Each look-up of the plain reading walks the whole file.
constexpr size_t kMaxQueries = 96;
constexpr std::string_view kDefault = "default  ";

// One line of the file as the plain reading sees it.
struct PlainLine {
  enum Kind { kHeader, kKey } kind;
  std::string_view name;   // the section's or the key's
  std::string_view value;  // a key's, blanks removed
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The position of the last "]" that is a character of its own, not the
// second byte of a double-byte character.
std::optional<size_t> LastClosingBracket(std::string_view line) {
  std::optional<size_t> found;
  for (size_t i = 0; i < line.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(line[i]))) {
      ++i;
    } else if (line[i] == ']') {
      found = i;
    }
  }
  return found;
}

// The file's headers and key lines, in order.
std::vector<PlainLine> PlainLines(std::string_view text) {
  std::vector<PlainLine> result;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    std::string_view line = Trim(text.substr(0, end));
    if (end == std::string_view::npos) {
      text = {};
    } else {
      text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
    }
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (std::optional<size_t> close = LastClosingBracket(line)) {
        result.push_back({PlainLine::kHeader, Trim(line.substr(1, *close - 1)), {}});
        continue;
      }
    }
    size_t equals = line.find('=');
    if (equals != std::string_view::npos)
      result.push_back(
          {PlainLine::kKey, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
  }
  return result;
}

// A name as the comparison sees it: ASCII letters in upper case, the two
// bytes of a double-byte character as they are.
std::string FoldedName(std::string_view name) {
  std::string folded;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (IsCp932LeadByte(static_cast<unsigned char>(c))) {
      folded.push_back(c);
      if (++i < name.size()) folded.push_back(name[i]);
    } else {
      folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
  }
  return folded;
}

std::string Delivered(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  value = value.substr(0, value.find('\0'));
  return std::string(value.substr(0, kMaxProfileValueBytes));
}

// The value of a key by reading the lines from the top: the first section of
// the name, and in it the first line of the key.
std::string PlainValue(const std::vector<PlainLine>& lines, std::string_view section,
                       std::string_view key) {
  const std::string wantedSection = FoldedName(section);
  const std::string wantedKey = FoldedName(key);
  size_t i = 0;
  while (i < lines.size() &&
         !(lines[i].kind == PlainLine::kHeader && FoldedName(lines[i].name) == wantedSection))
    ++i;
  for (++i; i < lines.size() && lines[i].kind == PlainLine::kKey; ++i)
    if (FoldedName(lines[i].name) == wantedKey) return Delivered(lines[i].value);
  return "default";
}

// The name with the case of its ASCII letters swapped (double-byte
// characters left whole).
std::string OtherCase(std::string_view name) {
  std::string swapped(name);
  for (size_t i = 0; i < swapped.size(); ++i) {
    char& c = swapped[i];
    if (IsCp932LeadByte(static_cast<unsigned char>(c)))
      ++i;
    else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
      c ^= 0x20;
  }
  return swapped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view bytes = AsText(data, size);
  const std::string text = ProfileText(std::string(bytes));
  bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
                bytes.starts_with("\xFE\xFF");
  if (!marked && !(HasNonAscii(bytes) && IsUtf8(bytes))) FUZZ_CHECK(text == bytes);
  FUZZ_CHECK(text.size() <= bytes.size());
  const ProfileFile profile{std::string(bytes)};
  const std::vector<PlainLine> lines = PlainLines(text);

  // The settings stage's look-ups, then those the file suggests: each key
  // under the section it stands in and under the first section of the file.
  std::vector<std::pair<std::string, std::string>> queries = {{"Position", "NumberOfRow"},
                                                              {"FileSearch", "TovanMailPath"},
                                                              {"LastBalance", "LastBalance"},
                                                              {"SaveDir", "CsvSaveDir"},
                                                              {"StoreName", "0"},
                                                              {"", ""}};
  std::string_view section, firstSection;
  for (const PlainLine& line : lines) {
    if (queries.size() >= kMaxQueries) break;
    if (line.kind == PlainLine::kHeader) {
      if (firstSection.empty()) firstSection = line.name;
      section = line.name;
      queries.emplace_back(std::string(section), "");
      continue;
    }
    queries.emplace_back(std::string(section), std::string(line.name));
    queries.emplace_back(OtherCase(section), OtherCase(line.name));
    queries.emplace_back(std::string(firstSection), std::string(line.name));
  }

  for (const auto& [s, k] : queries) {
    std::string value = profile.ReadString(s, k, kDefault);
    FUZZ_CHECK(value == PlainValue(lines, s, k));
    FUZZ_CHECK(value.size() <= kMaxProfileValueBytes);
    FUZZ_CHECK(value.find('\0') == std::string::npos);
    int32_t number = profile.ReadInteger(s, k, -7);
    if (value == "default") FUZZ_CHECK(number == -7);
  }
  return 0;
}
