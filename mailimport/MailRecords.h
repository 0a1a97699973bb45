// The rules by which the lines of saved notification mails give ledger
// entries: a "Date: " line opens a record, the amount line and the merchant
// line fill it, and the next "Date: " line or the end of the file closes it.
// A file's entries are kept here until the whole file has been read, so that
// a file that cannot be read to its end adds nothing; they are judged
// against the ledger only then, so that a file's lines can be read on any
// thread and its entries appended on the ledger's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class LedgerGrid;
class TStringGrid;
struct ProgramSettings;

// Takes the lines of text that the mails of a file hold, and can forget the
// lines since a checkpoint (text read on a guess that turned out wrong).
class MailLineSink {
 public:
  virtual void ReadLine(std::string_view line) = 0;
  virtual void Checkpoint() = 0;
  virtual void RollBack() = 0;

 protected:
  ~MailLineSink() = default;
};

class MailRecords final : public MailLineSink {
 public:
  // An entry a file gives: its time stamp, amount and merchant, and the
  // stamp's hash for the ledger's key index, worked out on the thread that
  // reads the file.
  struct Entry {
    std::string Date;
    std::string Amount;
    std::string Merchant;
    uint64_t DateHash = 0;  // TStringGrid::KeyText::HashOf(Date)
  };

  explicit MailRecords(const ProgramSettings& settings) : settings_(settings) {}

  // A new file.
  void Begin();

  // Reads one line by the rules.
  void ReadLine(std::string_view line) override;

  // Remembers the state of the records now; RollBack returns to it, the
  // entries and record opened since forgotten.
  void Checkpoint() override;
  void RollBack() override;

  // The end of the file's text: closes the open record.
  void Finish();

  // Forgets the records and entries of the file read so far, to read its
  // text again from its start.
  void Reset();

  // Appends the file's new entries to the ledger, in the order of the file:
  // those whose time stamp neither the ledger held before nor an earlier
  // entry of the file holds. The entries are kept, in no order, until the
  // next file (Begin) or Reset forgets them.
  void AppendTo(LedgerGrid& ledger) { AppendEntries(ledger, entries_); }

  // The file's entries, taken away to be appended later, and their appending
  // as AppendTo's (entries is left holding them, in no order); the records
  // are left without entries.
  std::vector<Entry> TakeEntries() { return std::exchange(entries_, {}); }
  static void AppendEntries(LedgerGrid& ledger, std::vector<Entry>& entries);
  // Asks for the entries' texts, and the places of grid's key index their
  // stamps are looked up in, to be fetched from memory: a hint for a file
  // read on another thread, whose entries are appended soon.
  void FetchAhead(const TStringGrid& grid) const;

 private:
  void OpenRecord(std::string_view dateLine);
  void ReadNoticeLine(std::string_view line);
  void CloseRecord();
  // The merchant of the open record: name as the settings map it.
  void SetMerchant(std::string_view name);

  const ProgramSettings& settings_;
  std::string CurrentDate_;  // the time stamp of the open record
  bool open_ = false;        // a "Date: " line has opened a record
  std::string amount_;
  std::string merchant_;
  std::vector<Entry> entries_;  // the file's entries so far, new or not

  // The first merchant names met, with the names the settings map them to:
  // a few shops make most payments, and mapping a raw ISO-2022-JP name
  // decodes it. Kept from file to file.
  static constexpr std::size_t kMappedNamesKept = 32;
  struct MappedName {
    std::string Name;
    std::string Mapped;
  };
  std::vector<MappedName> mappedNames_;

  // The state at the checkpoint.
  struct Saved {
    std::string CurrentDate;
    bool Open = false;
    std::string Amount;
    std::string Merchant;
    std::size_t Entries = 0;
  } saved_;
};
