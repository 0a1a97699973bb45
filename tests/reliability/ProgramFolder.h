// The world of one start-up for the reliability tests: a program folder with
// the settings file beside the program, a mail folder and a ledger folder,
// HOME pointing inside so that the documents-folder lookup touches nothing
// outside; notification mails in both save forms; and the grid's cells, to
// compare what two start-ups show.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ledger/StringGrid.h"
#include "tests/platform/TempFolder.h"

class ProgramFolder {
 public:
  ProgramFolder() {
    for (const char* folder : {"mail", "ledger", "home"})
      std::filesystem::create_directories(root_.Path() / folder);
    if (const char* home = ::getenv("HOME")) savedHome_ = home;
    ::setenv("HOME", (root_.Path() / "home").c_str(), 1);
  }
  ~ProgramFolder() {
    if (savedHome_)
      ::setenv("HOME", savedHome_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  std::string ProgramPath() const { return root_.Bytes() + "\\Dunvel"; }
  const std::filesystem::path& Root() const { return root_.Path(); }
  std::filesystem::path MailFolder() const { return root_.Path() / "mail"; }
  std::filesystem::path LedgerFolder() const { return root_.Path() / "ledger"; }
  std::filesystem::path LedgerFile() const { return LedgerFolder() / "Dunvel.csv"; }

  // The settings file: the anchor balance of 120,000 on 2008/05/01, the two
  // folders, one merchant name mapping; extra lines go to the end.
  void WriteSettings(const std::string& extra = "") const {
    WriteFile(root_.Path() / "Dunvel.ini",
              "[LastBalance]\r\nLastBalance=120,000\r\nLastBalanceDate=2008/05/01\r\n"
              "[FileSearch]\r\nTovanMailPath=" +
                  root_.Bytes() + "\\mail\r\n[SaveDir]\r\nCsvSaveDir=" + root_.Bytes() +
                  "\\ledger\r\n[StoreName]\r\n0=ABC SHOP\tCorner shop\r\n" + extra);
  }

  void WriteMail(const std::string& name, const std::string& bytes) const {
    WriteFile(MailFolder() / name, bytes);
  }

  std::string LedgerBytes() const { return ReadFile(LedgerFile()); }

  // The names in the ledger folder: a save leaves nothing but the ledger file.
  std::vector<std::string> LedgerFolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(LedgerFolder()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  TempFolder root_;
  std::optional<std::string> savedHome_;
};

// A notification mail saved as Shift-JIS text: the "Date: " line, other
// header and body lines, the amount line and the merchant line.
inline std::string SjisMail(const std::string& date, const std::string& amount,
                            const std::string& merchant) {
  return "Date: " + date +
         "\r\nFrom: debit-info@tovan-bank.example\r\n\r\n"
         "\x81\x45\x82\xb2\x97\x98\x97\x70\x93\xfa\x8e\x9e\x81\x46"
         "2008/05/12\r\n"
         "\x81\x45\x82\xb2\x97\x98\x97\x70\x8b\xe0\x8a\x7a\x81\x69\x90\xc5\x8d\x9e\x81\x6a\x81"
         "\x46" +
         amount + "\x89\x7e\r\n\x81\x45\x82\xb2\x97\x98\x97\x70\x89\xc1\x96\xbf\x93\x58\x81\x46" +
         merchant + "\r\n\r\n";
}

// The same mail in its raw ISO-2022-JP form, with an ASCII merchant name.
inline std::string JisMail(const std::string& date, const std::string& amount,
                           const std::string& merchant) {
  return "Date: " + date +
         "\r\nFrom: debit-info@tovan-bank.example\r\n\r\n"
         "\x1b\x24\x42\x21\x26\x24\x34\x4d\x78\x4d\x51\x36\x62\x33\x5b\x21\x4a\x40\x47\x39\x7e"
         "\x21\x4b\x21\x27\x1b\x28\x42" +
         amount +
         "\x1b\x24\x42\x31\x5f\x1b\x28\x42\r\n"
         "\x1b\x24\x42\x21\x26\x24\x34\x4d\x78\x4d\x51\x32\x43\x4c\x41\x45\x39\x21\x27\x1b\x28"
         "\x42" +
         merchant + "\r\n\r\n";
}

// Every cell of the grid, row by row.
using GridCells = std::vector<std::vector<std::string>>;

inline GridCells CellsOf(const TStringGrid& grid) {
  GridCells cells(static_cast<size_t>(grid.RowCount()));
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c) cells[r].emplace_back(grid.Cell(c, r));
  return cells;
}
