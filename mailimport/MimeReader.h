// The structure of the mails in a saved mail file, read line by line, and
// the lines of text it gives the reader's rules:
// - a file holds mails one after the other. A mail begins at the start of
//   the file, at an mbox "From " line that stands first or after an empty
//   line, and at a "Date: " line in the body of a mail that is not
//   multipart (mails simply written one after the other);
// - a mail begins with its header block: fields, each unfolded (a line
//   break and the blanks around it make one blank), up to an empty line or
//   a line that is no field. Its Date field is read as a line;
// - a multipart body gives the mail's first text/plain part, at any depth,
//   and every attached mail (message/rfc822) as a mail of its own; its
//   other parts, its preamble and its epilogue are skipped. Until its first
//   boundary, the body of a mail that says it is multipart is read as a
//   plain body all the same, and forgotten when the boundary comes: a mail
//   program's text export may keep such a header above plain text;
// - any other body is read whole, decoded (BodyDecoder) when it is text.
// A mail without MIME fields is therefore read line by line as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mailimport/BodyDecoder.h"

class MailLineSink;

class MimeReader {
 public:
  // The lines of text go to sink, which must outlive the reader.
  explicit MimeReader(MailLineSink& sink) : sink_(sink) {}

  // Reads the file's next line.
  void ReadLine(std::string_view line);

  // The end of the file.
  void Finish();

  // Forgets every line read, to read a file from its start.
  void Reset();

 private:
  // The fields of a header block that matter here.
  enum class FieldKind { None, Date, ContentType, TransferEncoding, Other };
  static FieldKind KindOfField(std::string_view name);

  // The kinds of body that are read differently.
  enum class BodyType { Unnamed, TextPlain, Text, Multipart, Message, Other };
  // What the MIME fields of a header block say about the body after it.
  struct BodyFields {
    BodyType Type = BodyType::Unnamed;
    std::string Boundary;  // of a multipart body
    TransferEncoding Encoding = TransferEncoding::None;
    BodyCharset Charset = BodyCharset::Utf8;
  };
  // A multipart body being read, and the mail (an index of textRead_) it is part of.
  struct Multipart {
    std::string Boundary;
    std::size_t Mail = 0;
  };

  void StartMail();
  void ReadHeaderLine(std::string_view line);
  // The end of the field being read: acts on it when it matters.
  void EndField() {
    if (fieldKind_ == FieldKind::None || fieldKind_ == FieldKind::Other)
      fieldKind_ = FieldKind::None;
    else
      ReadField();
  }
  void ReadField();
  void ReadContentType(std::string_view value);
  void StartBody();
  void ReadBodyLine(std::string_view line);
  // True when line is the boundary of a multipart being read, and acts on it.
  bool ReadBoundary(std::string_view line);
  void EndBody();

  MailLineSink& sink_;
  BodyDecoder decoder_;
  bool firstLine_ = true;
  bool afterEmptyLine_ = false;
  // The header block being read.
  bool inHeaders_ = true;
  bool mailHeaders_ = true;  // a mail's header block, not a part's

  FieldKind fieldKind_ = FieldKind::None;  // of the field being read; None between fields
  std::string field_;                      // the field being unfolded, when it matters
  BodyFields fields_;
  // The body being read.
  bool readingBody_ = true;  // else skipping it
  bool preamble_ = false;    // before the first boundary of the mail's own multipart body
  std::vector<bool> textRead_ = {false};  // for each mail within a mail: its text part was read
  std::vector<Multipart> multiparts_;     // the outermost first
};
