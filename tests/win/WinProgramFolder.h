// Test support on Windows: a program folder with its settings file, a mail
// folder with a Japanese name and a ledger folder, and notification mails
// made from readable text.
#pragma once

#include <string>

#include "tests/mailimport/MailText.h"
#include "tests/win/WinFolder.h"

// A program folder holding Dunvel.exe's settings file, a mail folder whose
// name is Japanese ("メール": the trail byte of ー is 0x5B, the byte of "[") and a
// ledger folder.
class ProgramFolder {
 public:
  ProgramFolder() {
    std::filesystem::create_directories(root_.Path() / L"\u30e1\u30fc\u30eb");
    std::filesystem::create_directories(root_.Path() / L"ledger");
  }

  std::string ProgramPath() const { return root_.Bytes() + "\\Dunvel.exe"; }
  std::string LedgerPath() const { return root_.Bytes() + "\\ledger\\Dunvel.csv"; }
  std::filesystem::path NativeLedgerPath() const { return root_.Path() / L"ledger\\Dunvel.csv"; }
  std::filesystem::path MailPath(const std::wstring& name) const {
    return root_.Path() / L"\u30e1\u30fc\u30eb" / name;
  }

  // The settings file, with the mail folder and the ledger folder set; extra
  // lines go to the end.
  void WriteSettings(const std::string& ledgerFolder, const std::string& extra = "") const {
    WriteNativeFile(root_.Path() / L"Dunvel.ini",
                    "[FileSearch]\r\nTovanMailPath=" + root_.Bytes() +
                        "\\\x83\x81\x81\x5b\x83\x8b\r\n[SaveDir]\r\nCsvSaveDir=" + ledgerFolder +
                        "\r\n" + extra);
  }
  void WriteSettings() const { WriteSettings(LedgerFolder()); }
  std::string LedgerFolder() const { return root_.Bytes() + "\\ledger"; }

 private:
  TempFolder root_;
};

// A notification mail in the given form, from readable text.
inline std::string Mail(const std::string& date, const std::string& amount,
                        const std::string& merchant, MailForm form = MailForm::ShiftJis) {
  return EncodeMail("Date: " + date + "\n\xe3\x83\xbb\xe3\x81\x94\xe5\x88\xa9\xe7\x94\xa8" +
                        "\xe9\x87\x91\xe9\xa1\x8d\xef\xbc\x88\xe7\xa8\x8e\xe8\xbe\xbc\xef\xbc\x89" +
                        "\xef\xbc\x9a" + amount + "\xe5\x86\x86\n" +
                        "\xe3\x83\xbb\xe3\x81\x94\xe5\x88\xa9\xe7\x94\xa8\xe5\x8a\xa0\xe7\x9b\x9f" +
                        "\xe5\xba\x97\xef\xbc\x9a" + merchant + "\n",
                    form);
}
