#include "mailimport/BodyDecoder.h"

#include <algorithm>
#include <array>

#include "mailimport/MailRecords.h"
#include "platform/Charsets.h"

namespace {

bool IsSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}

std::string_view WithoutTrailingBlanks(std::string_view line) {
  while (!line.empty() && IsSpaceOrTab(line.back())) line.remove_suffix(1);
  return line;
}

// Printable ASCII and TAB: what a quoted-printable line is made of.
bool IsQuotedPrintableText(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return (b >= 0x20 && b <= 0x7E) || b == '\t';
  });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of each base64 letter, -1 for a byte that is none.
constexpr std::array<int8_t, 256> kBase64Values = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kLetters.size(); ++i)
    values[static_cast<unsigned char>(kLetters[i])] = static_cast<int8_t>(i);
  return values;
}();

std::size_t FirstNonAscii(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (static_cast<unsigned char>(line[i]) >= 0x80) return i;
  return std::string_view::npos;
}

bool IsBase64Text(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) {
    return c == '=' || kBase64Values[static_cast<unsigned char>(c)] >= 0;
  });
}

}  // namespace

void BodyDecoder::Begin(TransferEncoding encoding, BodyCharset charset, MailLineSink& sink) {
  Reset();
  sink_ = &sink;
  encoding_ = encoding;
  charset_ = charset;
}

void BodyDecoder::Reset() {
  sink_ = nullptr;
  joined_.clear();
  softBreak_ = false;
  base64Ended_ = false;
  bits_ = 0;
  bitCount_ = 0;
  decodedLines_.Reset();
}

void BodyDecoder::ReadLine(std::string_view line) {
  switch (encoding_) {
    case TransferEncoding::None:
      Deliver(line);
      break;
    case TransferEncoding::QuotedPrintable:
      ReadQuotedPrintable(line);
      break;
    case TransferEncoding::Base64:
      ReadBase64(line);
      break;
  }
}

void BodyDecoder::End() {
  if (sink_ == nullptr) return;
  if (softBreak_) Deliver(joined_);
  if (encoding_ == TransferEncoding::Base64 && !base64Ended_) EndBase64();
  Reset();
}

// "=" and two hexadecimal digits stand for a byte, an "=" at the end of the
// line (blanks after it dropped) joins the line to the next one, and any
// other "=" stays as it is.
void BodyDecoder::ReadQuotedPrintable(std::string_view line) {
  if (!IsQuotedPrintableText(line)) {
    if (softBreak_) Deliver(joined_);
    softBreak_ = false;
    Deliver(line);
    return;
  }
  if (!softBreak_) joined_.clear();
  line = WithoutTrailingBlanks(line);
  softBreak_ = !line.empty() && line.back() == '=';
  if (softBreak_) line.remove_suffix(1);
  for (std::size_t i = 0; i < line.size() && joined_.size() < kMaxMailLineBytes; ++i) {
    int high = -1, low = -1;
    if (line[i] == '=' && i + 2 < line.size()) {
      high = HexValue(line[i + 1]);
      low = HexValue(line[i + 2]);
    }
    if (high >= 0 && low >= 0) {
      joined_.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      joined_.push_back(line[i]);
    }
  }
  if (!softBreak_) Deliver(joined_);
}

// Lines of base64 letters are decoded, "=" closing a group of them, and the
// decoded bytes are split into lines of their own. The first line that is
// no base64 ends the decoding: it and every line after it are read as they
// stand.
void BodyDecoder::ReadBase64(std::string_view line) {
  if (base64Ended_) {
    Deliver(line);
    return;
  }
  std::string_view letters = WithoutTrailingBlanks(line);
  if (letters.empty() || !IsBase64Text(letters)) {
    EndBase64();
    Deliver(line);
    return;
  }
  decoded_.clear();
  for (char c : letters) {
    if (c == '=') {
      bits_ = 0;
      bitCount_ = 0;
      continue;
    }
    bits_ = (bits_ << 6) | static_cast<uint32_t>(kBase64Values[static_cast<unsigned char>(c)]);
    bitCount_ += 6;
    if (bitCount_ >= 8) {
      bitCount_ -= 8;
      decoded_.push_back(static_cast<char>((bits_ >> bitCount_) & 0xFF));
    }
  }
  decodedLines_.Split(decoded_, [this](std::string_view text) { Deliver(text); });
}

void BodyDecoder::EndBase64() {
  base64Ended_ = true;
  bits_ = 0;
  bitCount_ = 0;
  decodedLines_.Finish([this](std::string_view text) { Deliver(text); });
}

void BodyDecoder::Deliver(std::string_view line) {
  if (charset_ != BodyCharset::AsIs) {
    std::size_t first = FirstNonAscii(line);
    if (first != std::string_view::npos) {
      std::string_view rest = line.substr(first);
      if (charset_ == BodyCharset::EucJp ? IsEucJp(rest) : IsUtf8(rest)) {
        converted_.assign(line.substr(0, first));
        converted_ += charset_ == BodyCharset::EucJp ? EucJpToCp932(rest) : Utf8ToCp932Lossy(rest);
        sink_->ReadLine(converted_);
        return;
      }
    }
  }
  sink_->ReadLine(line);
}
