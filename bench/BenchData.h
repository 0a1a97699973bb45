// Realistic data for the benchmarks, made from a fixed seed so that every run
// measures the same bytes: payment-notification mails saved in both forms
// (Shift-JIS text and raw ISO-2022-JP), one mail per file or several saved
// into one file, with bank news that carries no payment, mails saved twice
// and mails whose payment the ledger file already holds; the ledger file
// itself as the program writes it (check marks, merchants, quoted amounts);
// and the settings file that points the program at both.
//
// A data folder holds the settings file Dunvel.ini (so the program path is
// <folder>/Dunvel), the ledger file Dunvel.csv and the mail folder mail/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct BenchShape {
  int64_t MailFiles = 0;      // files in the mail folder
  int64_t LedgerEntries = 0;  // entries of the ledger file
  uint64_t Seed = 0x44756E76656C;
};

// What the data holds, so that a benchmark can check that the program read it whole.
struct BenchCounts {
  int64_t Mails = 0;          // mails in all files, bank news included
  int64_t NewEntries = 0;     // mails whose payment is in no earlier file nor the ledger file
  int64_t LedgerEntries = 0;  // entries of the ledger file
  // The rows of the grid after the start-up sequence: header, anchor, entries.
  int64_t RowsAfterStartUp() const { return 2 + LedgerEntries + NewEntries; }
};

class BenchData {
 public:
  explicit BenchData(const BenchShape& shape);

  const BenchCounts& Counts() const { return counts_; }

  // Hands each mail file to write, in order: its name and its bytes.
  void ForEachMailFile(const std::function<void(std::string_view, std::string_view)>& write) const;

  // The ledger file's bytes: header line, anchor line, entries by time stamp.
  std::string LedgerFileBytes() const;

  // The settings file's bytes for a data folder (native path, ASCII only).
  std::string SettingsFileBytes(const std::filesystem::path& folder) const;

 private:
  // One payment on the account's time line.
  struct BenchPayment {
    int64_t Seconds = 0;  // since 2008/01/01 00:00:00
    int32_t Amount = 0;   // yen
    uint8_t Merchant = 0;
    bool Checked = false;   // confirmed by the user (ledger entries only)
    bool InLedger = false;  // the ledger file holds it
  };
  // One mail: a payment by its index, or bank news with a date of its own.
  struct Mail {
    int64_t Payment = -1;  // index into payments_, or -1 for news
    int64_t Seconds = 0;   // the news mail's date
  };

  std::string MailBytes(const Mail& mail, bool jis, uint64_t salt) const;

  BenchShape shape_;
  BenchCounts counts_;
  std::vector<BenchPayment> payments_;
  std::vector<Mail> mails_;            // in the order the files hold them
  std::vector<uint32_t> mailsInFile_;  // mails per file, file by file
};

// Writes a whole data folder (creating it): the settings file, the ledger
// file and every mail file.
void WriteBenchFolder(const std::filesystem::path& folder, const BenchData& data);

// The program path whose settings file is the data folder's.
inline std::filesystem::path BenchProgramPath(const std::filesystem::path& folder) {
  return folder / "Dunvel";
}
