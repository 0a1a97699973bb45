// The world of one start-up for the tests of the whole program: a program
// folder with the settings file beside the program, a mail folder and a
// ledger folder, all in a fresh temporary folder. On Linux HOME points into
// it (and XDG_CONFIG_HOME is unset) for the test's time, so that the
// documents-folder lookup touches nothing outside; on Windows the mail
// folder has a Japanese name ("メール": the trail byte of ー is 0x5B, the byte
// of "["), so that every path goes through the CP932 conversions.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#ifndef _WIN32
#include "tests/support/ScopedEnvironment.h"
#endif

class ProgramFolder {
 public:
  ProgramFolder();

  // The program's path as the form takes it (Dunvel.ini lies beside it).
  std::string ProgramPath() const;
  const std::filesystem::path& Root() const { return root_.Path(); }
  std::filesystem::path MailFolder() const;
  std::filesystem::path MailPath(const std::filesystem::path& name) const;
  std::filesystem::path LedgerFolder() const;
  std::filesystem::path NativeLedgerPath() const;
  // The ledger file's path as a byte text.
  std::string LedgerPath() const;

  // The settings file: the mail folder and this folder's ledger folder, then
  // extra lines.
  void WriteSettings(const std::string& extra = "") const;
  // The settings file with NumberOfRow and a ledger folder of this name in
  // the program folder.
  void WriteSettings(int numberOfRow, const std::string& ledgerFolderName = "ledger") const;
  // The settings file with the ledger folder given as a byte text.
  void WriteSettingsSavingTo(const std::string& ledgerFolder, const std::string& extra = "") const;

  void WriteMail(const std::string& name, const std::string& bytes) const;
  // A ledger file of count entries, one a day from 2008/05/01 on, each with
  // the check text given, after a header line.
  void WriteLedger(int count, const std::string& check = "") const;
  std::string LedgerBytes() const;
  // The names in the ledger folder, in byte order: a save leaves nothing but
  // the ledger file and its backup.
  std::vector<std::string> LedgerFolderNames() const;

  static void WriteFile(const std::filesystem::path& path, const std::string& bytes);
  static std::string ReadFile(const std::filesystem::path& path);

 private:
  TempFolder root_;
#ifndef _WIN32
  ScopedEnvironment environment_;
#endif
};
