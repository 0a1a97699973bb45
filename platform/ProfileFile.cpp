#include "platform/ProfileFile.h"

#include <algorithm>
#include <optional>

#include "platform/Charsets.h"
#include "platform/FileName.h"
#include "platform/InOutError.h"
#include "platform/StrToInt.h"
#include "platform/TextFile.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char FoldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A name as names compare: ASCII letters in upper case; the two bytes of a
// double-byte character as they are, also a trail byte that looks like a
// letter.
std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(folded[i])))
      ++i;
    else
      folded[i] = FoldAscii(folded[i]);
  }
  return folded;
}

// Splits text into lines at CR LF, LF or CR.
class ProfileLines {
 public:
  explicit ProfileLines(std::string_view text) : text_(text) {}

  // Takes the next line; false at the end of the text.
  bool Next(std::string_view& line) {
    const std::size_t size = text_.size();
    if (pos_ >= size) return false;
    std::size_t end = pos_;
    while (end < size && text_[end] != '\r' && text_[end] != '\n') ++end;
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (end < size && text_[end] == '\r' && pos_ < size && text_[pos_] == '\n') ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The name of a section header line ("[name]", blanks removed inside and
// out); nullopt for any other line. The name ends at the line's last "]"
// that is not the trail byte of a double-byte character.
std::optional<std::string_view> HeaderName(std::string_view line) {
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::size_t close = LastDelimiter("]", line);
  if (close == npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

std::string_view RemoveQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// A value as the caller receives it: up to its first NUL byte, at most
// kMaxProfileValueBytes long.
std::string CutValue(std::string_view value) {
  value = value.substr(0, value.find('\0'));
  return std::string(value.substr(0, std::min(value.size(), kMaxProfileValueBytes)));
}

}  // namespace

std::string ProfileText(std::string bytes) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
  constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
  std::string_view text = bytes;
  if (text.starts_with(kUtf8Mark)) return Utf8ToCp932Lossy(text.substr(kUtf8Mark.size()));
  if (text.starts_with(kUtf16LeMark))
    return Utf8ToCp932Lossy(Utf16ToUtf8(text.substr(kUtf16LeMark.size()), false));
  if (text.starts_with(kUtf16BeMark))
    return Utf8ToCp932Lossy(Utf16ToUtf8(text.substr(kUtf16BeMark.size()), true));
  if (HasNonAscii(text) && IsUtf8(text)) return Utf8ToCp932Lossy(text);
  return bytes;
}

ProfileFile::ProfileFile(std::string bytes) : text_(ProfileText(std::move(bytes))) {
  IndexLines();
}

void ProfileFile::IndexLines() {
  const std::string_view text = text_;
  ProfileLines lines(text);
  KeyLines* current = nullptr;  // none before the first header and in a repeated section
  std::string_view line;
  while (lines.Next(line)) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() == ';') continue;
    if (std::optional<std::string_view> name = HeaderName(line)) {
      auto [section, first] = sections_.try_emplace(FoldedName(*name));
      current = first ? &section->second : nullptr;
      continue;
    }
    if (current == nullptr) continue;
    std::size_t equals = line.find('=');  // 0x3D is never a trail byte
    if (equals == npos) continue;
    // The first line of a key counts.
    current->try_emplace(FoldedName(TrimBlanks(line.substr(0, equals))),
                         static_cast<std::size_t>(line.data() - text.data()));
  }
}

std::string_view ProfileFile::ValueOfLine(std::size_t lineBegin) const {
  std::string_view text = std::string_view(text_).substr(lineBegin);
  text.remove_prefix(text.find('=') + 1);
  return TrimBlanks(text.substr(0, text.find_first_of("\r\n")));
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  if (auto keys = sections_.find(FoldedName(section)); keys != sections_.end()) {
    if (auto line = keys->second.find(FoldedName(key)); line != keys->second.end())
      return CutValue(RemoveQuotes(ValueOfLine(line->second)));
  }
  // The Windows reader drops the default's trailing spaces.
  while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
  return CutValue(defaultValue);
}

int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t defaultValue) const {
  std::string text = ReadString(section, key, "");
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.replace(0, 2, "$");
  return TryStrToInt(text).value_or(defaultValue);
}

ProfileFile ReadProfileFile(std::string_view bytePath) {
  if (!PlainFileExists(bytePath)) return ProfileFile();
  try {
    return ProfileFile(ReadFileBytes(bytePath));
  } catch (const EInOutError&) {
    return ProfileFile();  // the Windows reader gives the defaults and reports nothing
  }
}
