#include "mailimport/MimeReader.h"

#include <algorithm>

#include "mailimport/LineSplitter.h"
#include "mailimport/MailRecords.h"

namespace {

constexpr std::string_view kMboxSeparator = "From ";
constexpr std::string_view kDatePrefix = "Date: ";

bool IsSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpaceOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpaceOrTab(text.back())) text.remove_suffix(1);
  return text;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// True when text equals lower, a text in lower case, but for the case of
// its ASCII letters.
bool SameAsciiText(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

// The length of the field name a header line begins with (printable ASCII
// up to a colon), or 0 when the line is no field.
std::size_t FieldNameLength(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == ':') return i;
    if (c < 33 || c > 126) return 0;
  }
  return 0;
}

// The value of a parameter ("name=value" or "name=\"value\"") of a
// Content-Type field, or empty.
std::string ParameterValue(std::string_view parameters, std::string_view name) {
  while (!parameters.empty()) {
    std::size_t semicolon = parameters.find(';');
    if (semicolon == std::string_view::npos) return {};
    parameters.remove_prefix(semicolon + 1);
    std::size_t equals = parameters.find('=');
    if (equals == std::string_view::npos) return {};
    bool wanted = SameAsciiText(Trimmed(parameters.substr(0, equals)), name);
    std::string_view rest = Trimmed(parameters.substr(equals + 1));
    std::string value;
    if (!rest.empty() && rest.front() == '"') {
      // A quoted string: a backslash takes the byte after it as it is.
      std::size_t i = 1;
      for (; i < rest.size() && rest[i] != '"'; ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
        value.push_back(rest[i]);
      }
      parameters = rest.substr(std::min(i + 1, rest.size()));
    } else {
      std::size_t end = rest.find_first_of("; \t");
      value = rest.substr(0, end);
      parameters = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    if (wanted) return value;
  }
  return {};
}

BodyCharset CharsetNamed(std::string_view name) {
  std::string lower = LowerAscii(name);
  for (std::string_view shiftJis : {"shift_jis", "shift-jis", "x-sjis", "sjis", "cp932",
                                    "windows-31j", "ms_kanji", "csshiftjis"})
    if (lower == shiftJis) return BodyCharset::ShiftJis;
  for (std::string_view eucJp : {"euc-jp", "x-euc-jp", "eucjp", "cseucpkdfmtjapanese"})
    if (lower == eucJp) return BodyCharset::EucJp;
  return BodyCharset::Utf8;
}

TransferEncoding EncodingNamed(std::string_view name) {
  std::string lower = LowerAscii(Trimmed(name));
  if (lower == "quoted-printable") return TransferEncoding::QuotedPrintable;
  if (lower == "base64") return TransferEncoding::Base64;
  return TransferEncoding::None;
}

}  // namespace

void MimeReader::Reset() {
  decoder_.Reset();
  firstLine_ = true;
  afterEmptyLine_ = false;
  StartMail();
}

void MimeReader::ReadLine(std::string_view line) {
  bool mailStart = (firstLine_ || afterEmptyLine_) && line.starts_with(kMboxSeparator);
  firstLine_ = false;
  afterEmptyLine_ = line.empty();
  if (mailStart) {
    EndBody();
    StartMail();
  } else if (inHeaders_) {
    ReadHeaderLine(line);
  } else {
    ReadBodyLine(line);
  }
}

void MimeReader::Finish() {
  EndBody();
}

void MimeReader::StartMail() {
  multiparts_.clear();
  textRead_.assign(1, false);
  inHeaders_ = true;
  mailHeaders_ = true;
  field_.clear();
  fields_ = {};
}

void MimeReader::ReadHeaderLine(std::string_view line) {
  if (line.empty()) {
    EndField();
    StartBody();
  } else if (IsSpaceOrTab(line.front()) && !field_.empty()) {
    // The fold, with the blanks on either side of it, makes one blank.
    while (IsSpaceOrTab(field_.back())) field_.pop_back();
    field_.push_back(' ');
    std::string_view more = Trimmed(line);
    std::size_t room = kMaxMailLineBytes - std::min(kMaxMailLineBytes, field_.size());
    field_.append(more.substr(0, std::min(more.size(), room)));
  } else if (FieldNameLength(line) > 0) {
    EndField();
    field_.assign(line);
  } else {
    // A header block ended without an empty line: this line begins the body.
    EndField();
    StartBody();
    ReadBodyLine(line);
  }
}

void MimeReader::EndField() {
  if (field_.empty()) return;
  if (mailHeaders_) sink_.ReadLine(field_);
  std::string_view field = field_;
  std::size_t nameLength = FieldNameLength(field);
  std::string_view name = field.substr(0, nameLength);
  std::string_view value = field.substr(nameLength + 1);
  if (SameAsciiText(name, "content-type")) {
    std::string_view type = Trimmed(value.substr(0, value.find(';')));
    fields_.Type = LowerAscii(type);
    fields_.Boundary = ParameterValue(value, "boundary");
    fields_.Charset = CharsetNamed(ParameterValue(value, "charset"));
  } else if (SameAsciiText(name, "content-transfer-encoding")) {
    fields_.Encoding = EncodingNamed(value);
  }
  field_.clear();
}

void MimeReader::StartBody() {
  inHeaders_ = false;
  BodyFields fields = std::move(fields_);
  fields_ = {};
  if (fields.Type.starts_with("multipart/") && !fields.Boundary.empty()) {
    multiparts_.push_back({std::move(fields.Boundary), textRead_.size() - 1});
    readingBody_ = false;  // the preamble
    return;
  }
  if (fields.Type == "message/rfc822") {
    // An attached mail: its own header block follows.
    textRead_.push_back(false);
    inHeaders_ = true;
    mailHeaders_ = true;
    return;
  }
  bool text = fields.Type.empty() || fields.Type.starts_with("text/");
  if (!mailHeaders_) {
    // A part of a multipart: the mail's first text/plain part is read.
    std::vector<bool>::reference textRead = textRead_[multiparts_.back().Mail];
    readingBody_ = !textRead && (fields.Type.empty() || fields.Type == "text/plain");
    if (!readingBody_) return;
    textRead = true;
  } else {
    readingBody_ = true;
  }
  if (text)
    decoder_.Begin(fields.Encoding, fields.Charset, sink_);
  else
    decoder_.Begin(TransferEncoding::None, BodyCharset::ShiftJis, sink_);
}

void MimeReader::ReadBodyLine(std::string_view line) {
  if (!multiparts_.empty()) {
    if (line.starts_with("--") && ReadBoundary(line)) return;
  } else if (line.starts_with(kDatePrefix)) {
    // The next mail, written right after this one.
    EndBody();
    StartMail();
    ReadHeaderLine(line);
    return;
  }
  if (readingBody_) decoder_.ReadLine(line);
}

bool MimeReader::ReadBoundary(std::string_view line) {
  std::string_view afterDashes = line.substr(2);
  // The innermost multipart first: an outer boundary ends the inner ones.
  for (std::size_t k = multiparts_.size(); k-- > 0;) {
    const std::string& boundary = multiparts_[k].Boundary;
    if (!afterDashes.starts_with(boundary)) continue;
    std::string_view rest = afterDashes.substr(boundary.size());
    bool closing = rest.starts_with("--");
    if (closing) rest.remove_prefix(2);
    if (!Trimmed(rest).empty()) continue;
    if (readingBody_) decoder_.End();
    textRead_.resize(multiparts_[k].Mail + 1);
    multiparts_.resize(k + 1);
    if (closing) {
      multiparts_.pop_back();
      readingBody_ = false;  // the epilogue
    } else {
      inHeaders_ = true;
      mailHeaders_ = false;
      fields_ = {};
    }
    return true;
  }
  return false;
}

void MimeReader::EndBody() {
  if (inHeaders_) {
    EndField();
  } else if (readingBody_) {
    decoder_.End();
  }
}
