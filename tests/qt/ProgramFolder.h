// A program folder for window tests: the program path with Dunvel.ini beside
// it, a ledger folder and an empty mail folder, and HOME pointing inside it so
// that nothing outside the folder is read or written.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TextFile.h"
#include "tests/platform/TempFolder.h"

class ProgramFolder {
 public:
  ProgramFolder() {
    std::filesystem::create_directories(root_.Path() / "mail");
    std::filesystem::create_directories(root_.Path() / "ledger");
    std::filesystem::create_directories(root_.Path() / "home");
    ::setenv("HOME", (root_.Path() / "home").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
  }

  std::string ProgramPath() const { return root_.Bytes() + "\\Dunvel"; }
  std::string LedgerPath() const { return root_.Bytes() + "\\ledger\\Dunvel.csv"; }
  std::filesystem::path Root() const { return root_.Path(); }

  // Dunvel.ini with the mail and ledger folders and NumberOfRow; ledgerFolder
  // is a name inside the program folder.
  void WriteSettings(int numberOfRow, const std::string& ledgerFolder = "ledger") const {
    std::ofstream(root_.Path() / "Dunvel.ini", std::ios::binary)
        << "[FileSearch]\r\nTovanMailPath=" << root_.Bytes() << "\\mail\r\n"
        << "[SaveDir]\r\nCsvSaveDir=" << root_.Bytes() << "\\" << ledgerFolder << "\r\n"
        << "[Position]\r\nNumberOfRow=" << numberOfRow << "\r\n";
  }

  // A ledger file of count entries, one a day from 2008/05/01 on, each with
  // the check text given.
  void WriteLedger(int count, const std::string& check = "") const {
    std::string bytes = "header,,,,,\r\n";
    for (int i = 0; i < count; ++i) {
      char date[32];
      std::snprintf(date, sizeof date, "2008/%02d/%02d 12:00:00", 5 + i / 28, 1 + i % 28);
      AppendLine(bytes, std::string(date) + "," + check + ",100,,Shop,");
    }
    std::ofstream(root_.Path() / "ledger" / "Dunvel.csv", std::ios::binary) << bytes;
  }

 private:
  TempFolder root_;
};
