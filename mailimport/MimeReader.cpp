#include "mailimport/MimeReader.h"

#include <algorithm>
#include <array>
#include <utility>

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

// True when text equals lower, a text in lower case, but for the case of
// its ASCII letters.
bool SameAsciiText(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

// The bytes of a field name: printable ASCII but the colon.
constexpr std::array<bool, 256> kFieldNameBytes = [] {
  std::array<bool, 256> bytes{};
  for (int c = 33; c <= 126; ++c) bytes[c] = c != ':';
  return bytes;
}();

// The length of the field name a header line begins with, up to its colon,
// or 0 when the line is no field.
std::size_t FieldNameLength(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && kFieldNameBytes[static_cast<unsigned char>(line[i])]) ++i;
  return i < line.size() && line[i] == ':' ? i : 0;
}

// One parameter of a Content-Type field ("name=value" or "name="value"").
struct Parameter {
  std::string_view Name;
  std::string_view Value;  // a quoted string as it stands, backslashes and all
  bool Quoted = false;
};

// Takes the next parameter off text, which begins at a ";".
bool NextParameter(std::string_view& text, Parameter& parameter) {
  std::size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) return false;
  text.remove_prefix(semicolon + 1);
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  parameter.Name = Trimmed(text.substr(0, equals));
  std::string_view rest = Trimmed(text.substr(equals + 1));
  parameter.Quoted = !rest.empty() && rest.front() == '"';
  std::size_t end = 0;
  if (parameter.Quoted) {
    end = 1;
    while (end < rest.size() && rest[end] != '"') end += rest[end] == '\\' ? 2 : 1;
    parameter.Value = rest.substr(1, std::min(end, rest.size()) - 1);
    ++end;
  } else {
    end = std::min(rest.find_first_of("; \t"), rest.size());
    parameter.Value = rest.substr(0, end);
  }
  text = rest.substr(std::min(end, rest.size()));
  return true;
}

// A parameter's value, a quoted string's backslashes taken away.
std::string ValueOf(const Parameter& parameter) {
  if (!parameter.Quoted) return std::string(parameter.Value);
  std::string value;
  for (std::size_t i = 0; i < parameter.Value.size(); ++i) {
    if (parameter.Value[i] == '\\' && i + 1 < parameter.Value.size()) ++i;
    value.push_back(parameter.Value[i]);
  }
  return value;
}

// A short name in lower case (ASCII letters), in the buffer; empty when it
// is longer than any name looked for.
std::string_view Lowered(std::string_view name, std::array<char, 32>& buffer) {
  if (name.size() > buffer.size()) return {};
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    buffer[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return {buffer.data(), name.size()};
}

BodyCharset CharsetNamed(std::string_view name) {
  std::array<char, 32> buffer;
  std::string_view lower = Lowered(name, buffer);
  for (std::string_view asIs : {"iso-2022-jp", "csiso2022jp", "shift_jis", "shift-jis", "x-sjis",
                                "sjis", "cp932", "windows-31j", "ms_kanji", "csshiftjis"})
    if (lower == asIs) return BodyCharset::AsIs;
  for (std::string_view eucJp : {"euc-jp", "x-euc-jp", "eucjp", "cseucpkdfmtjapanese"})
    if (lower == eucJp) return BodyCharset::EucJp;
  return BodyCharset::Utf8;
}

TransferEncoding EncodingNamed(std::string_view name) {
  name = Trimmed(name);
  if (SameAsciiText(name, "quoted-printable")) return TransferEncoding::QuotedPrintable;
  if (SameAsciiText(name, "base64")) return TransferEncoding::Base64;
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
  preamble_ = false;
  multiparts_.clear();
  textRead_.assign(1, false);
  inHeaders_ = true;
  mailHeaders_ = true;
  fieldKind_ = FieldKind::None;
  fields_ = {};
}

inline MimeReader::FieldKind MimeReader::KindOfField(std::string_view name) {
  // The rules read "Date: " lines only, so only a Date field is read as a
  // line; its name as they match it.
  constexpr std::string_view kContentType = "content-type";
  constexpr std::string_view kTransferEncoding = "content-transfer-encoding";
  switch (name.size()) {
    case 4:
      return name == "Date" ? FieldKind::Date : FieldKind::Other;
    case kContentType.size():
      return SameAsciiText(name, kContentType) ? FieldKind::ContentType : FieldKind::Other;
    case kTransferEncoding.size():
      return SameAsciiText(name, kTransferEncoding) ? FieldKind::TransferEncoding
                                                    : FieldKind::Other;
    default:
      return FieldKind::Other;
  }
}

void MimeReader::ReadHeaderLine(std::string_view line) {
  if (line.empty()) {
    EndField();
    StartBody();
  } else if (IsSpaceOrTab(line.front()) && fieldKind_ != FieldKind::None) {
    if (fieldKind_ == FieldKind::Other) return;
    // The fold, with the blanks on either side of it, makes one blank.
    while (IsSpaceOrTab(field_.back())) field_.pop_back();
    field_.push_back(' ');
    std::string_view more = Trimmed(line);
    std::size_t room = kMaxMailLineBytes - std::min(kMaxMailLineBytes, field_.size());
    field_.append(more.substr(0, std::min(more.size(), room)));
  } else if (std::size_t nameLength = FieldNameLength(line); nameLength > 0) {
    EndField();
    fieldKind_ = KindOfField(line.substr(0, nameLength));
    if (fieldKind_ != FieldKind::Other) field_.assign(line);
  } else {
    // A header block ended without an empty line: this line begins the body,
    // or the header block of the mail the body is.
    EndField();
    StartBody();
    if (inHeaders_)
      ReadHeaderLine(line);
    else
      ReadBodyLine(line);
  }
}

void MimeReader::ReadContentType(std::string_view value) {
  std::string_view type = Trimmed(value.substr(0, value.find(';')));
  std::array<char, 32> buffer;
  std::string_view lower = Lowered(type, buffer);
  if (lower.starts_with("multipart/"))
    fields_.Type = BodyType::Multipart;
  else if (lower == "message/rfc822")
    fields_.Type = BodyType::Message;
  else if (lower == "text/plain")
    fields_.Type = BodyType::TextPlain;
  else if (lower.starts_with("text/"))
    fields_.Type = BodyType::Text;
  else
    fields_.Type = BodyType::Other;
  std::string_view parameters = value.substr(type.data() + type.size() - value.data());
  for (Parameter parameter; NextParameter(parameters, parameter);) {
    if (SameAsciiText(parameter.Name, "boundary"))
      fields_.Boundary = ValueOf(parameter);
    else if (SameAsciiText(parameter.Name, "charset"))
      fields_.Charset = CharsetNamed(ValueOf(parameter));
  }
}

void MimeReader::ReadField() {
  FieldKind kind = std::exchange(fieldKind_, FieldKind::None);
  std::string_view value = std::string_view(field_).substr(field_.find(':') + 1);
  switch (kind) {
    case FieldKind::Date:
      if (mailHeaders_) sink_.ReadLine(field_);
      break;
    case FieldKind::ContentType:
      ReadContentType(value);
      break;
    case FieldKind::TransferEncoding:
      fields_.Encoding = EncodingNamed(value);
      break;
    default:
      break;
  }
}

void MimeReader::StartBody() {
  inHeaders_ = false;
  BodyFields fields = std::move(fields_);
  fields_ = {};
  if (fields.Type == BodyType::Multipart && !fields.Boundary.empty()) {
    preamble_ = multiparts_.empty() && mailHeaders_;
    multiparts_.push_back({std::move(fields.Boundary), textRead_.size() - 1});
    // The preamble of the file's mail is read as a plain body until its
    // boundary shows the mail is what it says.
    readingBody_ = preamble_;
    if (preamble_) {
      sink_.Checkpoint();
      decoder_.Begin(TransferEncoding::None, fields.Charset, sink_);
    }
    return;
  }
  if (fields.Type == BodyType::Message) {
    // An attached mail: its own header block follows.
    textRead_.push_back(false);
    inHeaders_ = true;
    mailHeaders_ = true;
    return;
  }
  bool plain = fields.Type == BodyType::Unnamed || fields.Type == BodyType::TextPlain;
  bool text = plain || fields.Type == BodyType::Text;
  if (!mailHeaders_) {
    // A part of a multipart: the mail's first text/plain part is read.
    std::vector<bool>::reference textRead = textRead_[multiparts_.back().Mail];
    readingBody_ = !textRead && plain;
    if (!readingBody_) return;
    textRead = true;
  } else {
    readingBody_ = true;
  }
  if (text)
    decoder_.Begin(fields.Encoding, fields.Charset, sink_);
  else
    decoder_.Begin(TransferEncoding::None, BodyCharset::AsIs, sink_);
}

void MimeReader::ReadBodyLine(std::string_view line) {
  if (preamble_) {
    if (line.starts_with(kDatePrefix)) {
      // The next mail, and no boundary before it: the body was plain.
      preamble_ = false;
      multiparts_.clear();
    } else if (line.starts_with("--") && ReadBoundary(line)) {
      return;
    }
  }
  if (!multiparts_.empty()) {
    if (line.starts_with("--") && ReadBoundary(line)) return;
  } else if (line.starts_with(kDatePrefix)) {
    // The next mail, written right after this one.
    EndBody();
    StartMail();
    ReadHeaderLine(line);
    return;
  }
  if (!readingBody_) return;
  if (decoder_.KeepsLinesAsTheyStand())
    sink_.ReadLine(line);
  else
    decoder_.ReadLine(line);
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
    if (preamble_) {
      preamble_ = false;
      decoder_.Reset();
      sink_.RollBack();
    } else if (readingBody_) {
      decoder_.End();
    }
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
