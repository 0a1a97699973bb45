#include "ProfileFile.h"

#include <algorithm>
#include <optional>

#include "FileName.h"
#include "InOutError.h"
#include "StrToInt.h"
#include "TextFile.h"

namespace {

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

// Names compared without case for ASCII letters; the two bytes of a
// double-byte character must be equal as they are.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(a[i]))) {
      if (a[i] != b[i]) return false;
      if (++i < a.size() && a[i] != b[i]) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// Splits text into lines at CR LF, LF or CR in one pass: the next CR and the
// next LF are each searched for only once the previous one has been passed.
class ProfileLines {
 public:
  explicit ProfileLines(std::string_view text)
      : text_(text), nextCr_(text.find('\r')), nextLf_(text.find('\n')) {}

  // Takes the next line; false at the end of the text.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    if (nextCr_ != npos && nextCr_ < pos_) nextCr_ = text_.find('\r', pos_);
    if (nextLf_ != npos && nextLf_ < pos_) nextLf_ = text_.find('\n', pos_);
    std::size_t end = std::min(nextCr_, nextLf_);
    if (end == npos) {
      line = text_.substr(pos_);
      pos_ = text_.size();
      return true;
    }
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return true;
  }

  // Where the next line starts.
  std::size_t Position() const { return pos_; }

 private:
  static constexpr std::size_t npos = std::string_view::npos;
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t nextCr_;
  std::size_t nextLf_;
};

// The name of a section header line ("[name]", blanks removed inside and
// out); nullopt for any other line. The name ends at the line's last "]"
// that is not the trail byte of a double-byte character.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::size_t close = LastDelimiter("]", line);
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

// A value as the caller receives it: up to its first NUL byte, at most
// kMaxProfileValueBytes long.
std::string CutValue(std::string_view value) {
  value = value.substr(0, value.find('\0'));
  return std::string(value.substr(0, std::min(value.size(), kMaxProfileValueBytes)));
}

std::string_view RemoveQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

bool ProfileSection::FindValue(std::string_view key, std::string_view& value) const {
  ProfileLines lines(body_);
  std::string_view line;
  while (lines.Next(line)) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() == ';') continue;
    std::size_t equals = line.find('=');  // 0x3D is never a trail byte
    if (equals == std::string_view::npos) continue;
    if (!SameName(TrimBlanks(line.substr(0, equals)), key)) continue;
    value = TrimBlanks(line.substr(equals + 1));
    return true;
  }
  return false;
}

std::string ProfileSection::ReadString(std::string_view key, std::string_view defaultValue) const {
  std::string_view value;
  if (FindValue(key, value)) return CutValue(RemoveQuotes(value));
  // The Windows reader drops the default's trailing spaces.
  while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
  return CutValue(defaultValue);
}

int32_t ProfileSection::ReadInteger(std::string_view key, int32_t defaultValue) const {
  std::string text = ReadString(key, "");
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.replace(0, 2, "$");
  return TryStrToInt(text).value_or(defaultValue);
}

ProfileSection ProfileFile::Section(std::string_view name) const {
  std::string_view text = bytes_;
  ProfileLines lines(text);
  std::string_view line;
  std::size_t bodyStart = std::string_view::npos;
  while (true) {
    std::size_t lineStart = lines.Position();
    if (!lines.Next(line)) break;
    std::optional<std::string_view> header = SectionName(line);
    if (!header) continue;
    if (bodyStart != std::string_view::npos)
      return ProfileSection(text.substr(bodyStart, lineStart - bodyStart));
    if (SameName(*header, name)) bodyStart = lines.Position();
  }
  if (bodyStart == std::string_view::npos) return ProfileSection();
  return ProfileSection(text.substr(bodyStart));
}

ProfileFile ReadProfileFile(std::string_view bytePath) {
  if (!PlainFileExists(bytePath)) return ProfileFile();
  try {
    return ProfileFile(ReadFileBytes(bytePath));
  } catch (const EInOutError&) {
    return ProfileFile();  // the Windows reader gives the defaults and reports nothing
  }
}
