#include "mailimport/MailReader.h"

#include <chrono>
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

MailTextReader::MailTextReader(LedgerGrid& ledger, const ProgramSettings& settings,
                               std::future<void> ledgerRead)
    : ledger_(ledger), settings_(settings), text_(settings), ledgerRead_(std::move(ledgerRead)) {}

void MailTextReader::Begin() {
  text_.Begin();
}

void MailTextReader::Read(std::string_view chunk) {
  text_.Read(chunk);
}

void MailTextReader::End() {
  text_.Finish();
  Append(text_);
}

std::unique_ptr<FileDigester> MailTextReader::MakeDigester() {
  return std::make_unique<MailDigester>(settings_);
}

void MailTextReader::FetchAhead(FileDigester& digester) {
  // While the ledger file is read, the grid is its reader's.
  if (!ledgerRead_.valid())
    static_cast<MailDigester&>(digester).Text().FetchAhead(ledger_.StringGrid1);
}

void MailTextReader::TakeDigested(FileDigester& digester) {
  Append(static_cast<MailDigester&>(digester).Text());
}

void MailTextReader::Append(MailText& text) {
  if (ledgerRead_.valid()) {
    if (waiting_.size() < kFilesWaiting &&
        ledgerRead_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
      std::vector<MailRecords::Entry> entries = text.TakeEntries();
      // A file without entries adds nothing, whenever it is appended.
      if (!entries.empty()) waiting_.push_back(std::move(entries));
      return;
    }
    AwaitLedger();
  }
  text.AppendTo(ledger_);
}

void MailTextReader::AwaitLedger() {
  if (!ledgerRead_.valid()) return;
  ledgerRead_.get();
  for (std::vector<MailRecords::Entry>& entries : waiting_)
    MailRecords::AppendEntries(ledger_, entries);
  waiting_ = {};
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

void ReadMailStage(LedgerGrid& ledger, const ProgramSettings& settings, PlainFileList mailFiles,
                   std::future<void> ledgerRead) {
  // A reading left to this thread comes first, while the folder is listed.
  if (ledgerRead.valid() &&
      ledgerRead.wait_for(std::chrono::seconds(0)) == std::future_status::deferred)
    ledgerRead.get();
  MailTextReader reader(ledger, settings, std::move(ledgerRead));
  try {
    ReadPlainFiles(std::move(mailFiles), reader);
  } catch (...) {
    // The files before the one that failed still add their entries, to the
    // ledger as read; an error of the ledger file comes first.
    reader.AwaitLedger();
    throw;
  }
  reader.AwaitLedger();
}
