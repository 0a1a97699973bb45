// The text of one mail body (or body part) as its lines are read: the
// transfer encoding (quoted-printable, base64) undone, and UTF-8 or EUC-JP
// text converted to CP932. ISO-2022-JP stays in its raw 7-bit form and
// Shift-JIS as it is, as the reader's rules match both by their bytes.
//
// A line is decoded only as far as it is what the headers say: a line that
// is no quoted-printable text (it holds an ESC or a byte of 0x80 and up), a
// line of a base64 body that is no base64 (and every line after it), a line
// that is not well-formed EUC-JP or UTF-8: each is read as it stands. So a
// mail program's text export that kept the headers of the mail it decoded
// reads as it did before. A line of a body whose charset is not named, or
// is none of ISO-2022-JP, Shift-JIS and EUC-JP, is converted from UTF-8 when
// it is well-formed UTF-8 and holds a byte of 0x80 or above: a Shift-JIS
// line whose first such byte is a lead byte of 0x81 to 0x9F (as in every
// line the reader's patterns match) never is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mailimport/LineSplitter.h"

class MailLineSink;

enum class TransferEncoding { None, QuotedPrintable, Base64 };
// How a body's lines are taken into CP932: ISO-2022-JP and Shift-JIS as
// they are, EUC-JP converted, and any other (or none named) converted from
// UTF-8 when they are well-formed UTF-8.
enum class BodyCharset { Utf8, AsIs, EucJp };

class BodyDecoder {
 public:
  // Starts a body, whose lines go to sink (which must outlive the body).
  void Begin(TransferEncoding encoding, BodyCharset charset, MailLineSink& sink);

  // Reads the body's next line, as it stands in the file.
  void ReadLine(std::string_view line);

  // True when every line is handed over as it stands (no transfer encoding,
  // a charset taken as it is), so that a caller may hand it over itself.
  bool KeepsLinesAsTheyStand() const {
    return encoding_ == TransferEncoding::None && charset_ == BodyCharset::AsIs;
  }

  // The end of the body: hands over what is still held. A body not begun,
  // or already ended, holds nothing.
  void End();

  // Forgets the body, handing nothing over.
  void Reset();

 private:
  void ReadQuotedPrintable(std::string_view line);
  void ReadBase64(std::string_view line);
  void EndBase64();
  // Hands one line of decoded text over, converted to CP932.
  void Deliver(std::string_view line);

  MailLineSink* sink_ = nullptr;
  TransferEncoding encoding_ = TransferEncoding::None;
  BodyCharset charset_ = BodyCharset::Utf8;
  // Quoted-printable: a line ended by a soft break waits for the next one.
  std::string joined_;
  bool softBreak_ = false;
  // Base64: the bits of an unfinished byte, the decoded bytes and their lines.
  bool base64Ended_ = false;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  std::string decoded_;
  LineSplitter decodedLines_{LineBreak::Any};
  std::string converted_;
};
