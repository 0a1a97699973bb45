// The structure of the mails in a saved mail file, read line by line, and
// the lines of text it gives the reader's rules:
// - a file holds mails one after the other. A mail begins at the start of
//   the file, at an mbox "From " line that stands first or after an empty
//   line, and at a "Date: " line in the body of a mail that is not
//   multipart (mails simply written one after the other);
// - a mail begins with its header block: fields, each unfolded (a line
//   break and the blanks of the line after it make one blank), up to an
//   empty line or a line that is no field. Its fields are read as lines;
// - a multipart body gives the mail's first text/plain part, at any depth,
//   and every attached mail (message/rfc822) as a mail of its own; its
//   other parts, its preamble and its epilogue are skipped;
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
  // What the MIME fields of a header block say about the body after it.
  struct BodyFields {
    std::string Type;      // "text/plain", ..., in lower case; empty without the field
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
  void EndField();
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
  std::string field_;        // the field being unfolded
  BodyFields fields_;
  // The body being read.
  bool readingBody_ = true;               // else skipping it
  std::vector<bool> textRead_ = {false};  // for each mail within a mail: its text part was read
  std::vector<Multipart> multiparts_;     // the outermost first
};
