// The notification mail reader: turns saved payment-notification mails into
// ledger entries, and the mail stage of the start-up sequence that reads
// every mail file in the mail folder. A mail file's text is read as it comes,
// chunk by chunk, in memory that does not grow with the file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "mailimport/LineSplitter.h"
#include "mailimport/MailRecords.h"
#include "mailimport/MimeReader.h"
#include "platform/DirectorySearch.h"
#include "platform/FileChunks.h"

class LedgerGrid;
struct ProgramSettings;

// The text of one mail file, given in chunks, read into the file's entries,
// which need nothing but the settings: any thread can read a file. The text
// is split into lines at CR (an LF right after the CR belonging to the
// break), or at LF when the text holds no CR before its end (a byte 0x1A
// ends it); until a CR comes, the lines split at LF are read, and read again
// split at CR when one does.
class MailText {
 public:
  // The settings must outlive the text.
  explicit MailText(const ProgramSettings& settings) : records_(settings) {}

  // Starts a file.
  void Begin();
  // Reads the file's next bytes.
  void Read(std::string_view chunk);
  // The file has been read to its end.
  void Finish();
  // Then: appends the file's new entries to the ledger, or takes them away
  // to be appended later (MailRecords::AppendEntries).
  void AppendTo(LedgerGrid& ledger) { records_.AppendTo(ledger); }
  // Asks for what AppendTo will read (see MailRecords::FetchAhead).
  void FetchAhead(const TStringGrid& grid) const { records_.FetchAhead(grid); }
  std::vector<MailRecords::Entry> TakeEntries() { return records_.TakeEntries(); }

 private:
  MailRecords records_;
  MimeReader mime_{records_};
  LineSplitter crLines_{LineBreak::Cr};
  LineSplitter lfLines_{LineBreak::Lf};
  bool crSeen_ = false;  // the text holds a CR: it is read split at CR
  bool ended_ = false;   // a byte 0x1A has ended the text
};

// Reads the text of mail files, one after the other, each given in chunks,
// and appends each file's new entries once the file has been read to its
// end. A small file read ahead whole has its text read where it was read
// (see FileDigester), and only its entries appended here.
//
// While the ledger file is still being read into the ledger on another
// thread (ledgerRead), the files' entries wait, in their order, for up to
// kFilesWaiting files; then the reader waits for the ledger.
class MailTextReader final : public ChunkReader {
 public:
  static constexpr std::size_t kFilesWaiting = 16384;

  // The ledger and the settings must outlive the reader.
  MailTextReader(LedgerGrid& ledger, const ProgramSettings& settings,
                 std::future<void> ledgerRead = {});

  // Starts a file.
  void Begin() override;
  // Reads the file's next bytes.
  void Read(std::string_view chunk) override;
  // The file has been read to its end: appends its new entries.
  void End() override;

  std::unique_ptr<FileDigester> MakeDigester() override;
  void TakeDigested(FileDigester& digester) override;
  void FetchAhead(FileDigester& digester) override;

  // Waits until the ledger file has been read, and appends the entries that
  // waited for it; what the ledger file's reading threw is thrown here.
  void AwaitLedger();

 private:
  // Appends the new entries of a file read to its end, or keeps them waiting.
  void Append(MailText& text);

  LedgerGrid& ledger_;
  const ProgramSettings& settings_;
  MailText text_;
  std::future<void> ledgerRead_;  // valid until the ledger file has been read
  std::vector<std::vector<MailRecords::Entry>> waiting_;  // the entries of files, in their order
};

// Appends the new entries of one mail file's bytes to the ledger.
void ReadMailText(LedgerGrid& ledger, const ProgramSettings& settings, std::string_view bytes);

// Reads one mail file in chunks and appends its new entries once it has
// been read to its end; a file that is no plain file (a FIFO, a device)
// adds nothing. EInOutError when it cannot be read or changed while it was
// read (see ReadFileChunks); it then adds nothing either.
void ReadMailFile(LedgerGrid& ledger, const ProgramSettings& settings,
                  const std::filesystem::path& path);

// Reads every plain file in MailDir whose name ends in one of the
// extensions MailExt names, each as ReadMailFile does.
void ReadMailStage(LedgerGrid& ledger, const ProgramSettings& settings);

// Those files, listed from now on while the caller goes on (see
// PlainFileList), and the stage reading them once listed. Given the ledger
// file's reading into the ledger on another thread (ledgerRead), the mails
// are read meanwhile, and the stage appends their entries once the ledger
// file has been read, in the same order and judged against the same grid as
// when the stage follows the reading; an error of the ledger file's reading
// is thrown before any of the stage's. A deferred reading is run first, on
// this thread, before any mail is read.
PlainFileList ListMailFolder(const ProgramSettings& settings);
void ReadMailStage(LedgerGrid& ledger, const ProgramSettings& settings, PlainFileList mailFiles,
                   std::future<void> ledgerRead = {});
