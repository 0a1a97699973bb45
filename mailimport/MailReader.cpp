#include "mailimport/MailReader.h"

#include <utility>

#include "ledger/Ledger.h"
#include "settings/Settings.h"

void MailText::Begin() {
  records_.Begin();
  mime_.Reset();
  crLines_.Reset();
  lfLines_.Reset();
  crSeen_ = false;
  ended_ = false;
}

void MailText::Read(std::string_view chunk) {
  if (ended_) return;
  if (std::size_t eof = chunk.find('\x1A'); eof != std::string_view::npos) {
    chunk = chunk.substr(0, eof);
    ended_ = true;
  }
  auto toMime = [this](std::string_view line) { mime_.ReadLine(line); };
  if (!crSeen_ && chunk.find('\r') != std::string_view::npos) {
    // Lines end at CR after all: what was read split at LF is read again.
    crSeen_ = true;
    lfLines_.Reset();
    mime_.Reset();
    records_.Reset();
  }
  if (!crSeen_) lfLines_.Split(chunk, toMime);
  // Until a CR comes, this only keeps the first line.
  crLines_.Split(chunk, toMime);
}

void MailText::Finish() {
  auto toMime = [this](std::string_view line) { mime_.ReadLine(line); };
  if (crSeen_)
    crLines_.Finish(toMime);
  else
    lfLines_.Finish(toMime);
  mime_.Finish();
  records_.Finish();
}

namespace {

// A small file's text read on the thread that read the file whole.
class MailDigester final : public FileDigester {
 public:
  explicit MailDigester(const ProgramSettings& settings) : text_(settings) {}
  void Digest(std::string_view bytes) override {
    text_.Begin();
    if (!bytes.empty()) text_.Read(bytes);
    text_.Finish();
  }
  MailText& Text() { return text_; }

 private:
  MailText text_;
};

}  // namespace

MailTextReader::MailTextReader(LedgerGrid& ledger, const ProgramSettings& settings)
    : ledger_(ledger), settings_(settings), text_(settings) {}

void MailTextReader::Begin() {
  text_.Begin();
}

void MailTextReader::Read(std::string_view chunk) {
  text_.Read(chunk);
}

void MailTextReader::End() {
  text_.Finish();
  text_.AppendTo(ledger_);
}

std::unique_ptr<FileDigester> MailTextReader::MakeDigester() {
  return std::make_unique<MailDigester>(settings_);
}

void MailTextReader::TakeDigested(FileDigester& digester) {
  static_cast<MailDigester&>(digester).Text().AppendTo(ledger_);
}

void ReadMailText(LedgerGrid& ledger, const ProgramSettings& settings, std::string_view bytes) {
  MailTextReader reader(ledger, settings);
  reader.Begin();
  reader.Read(bytes);
  reader.End();
}

void ReadMailFile(LedgerGrid& ledger, const ProgramSettings& settings,
                  const std::filesystem::path& path) {
  MailTextReader reader(ledger, settings);
  ReadFileChunks(path, reader);
}

void ReadMailStage(LedgerGrid& ledger, const ProgramSettings& settings) {
  MailTextReader reader(ledger, settings);
  ReadPlainFiles(settings.MailDir, MailExtensions(settings.MailExt), reader);
}

PlainFileList ListMailFolder(const ProgramSettings& settings) {
  return PlainFileList(settings.MailDir, MailExtensions(settings.MailExt));
}

void ReadMailStage(LedgerGrid& ledger, const ProgramSettings& settings, PlainFileList mailFiles) {
  MailTextReader reader(ledger, settings);
  ReadPlainFiles(std::move(mailFiles), reader);
}
