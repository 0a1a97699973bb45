/*
 * Lays out a program folder on disk, and writes and reads the files in it as raw bytes. Places
 * come in two forms: filesystem paths for the test's own file access, and byte texts joined with
 * backslashes, on Linux too, for what the program is given. The constructor makes the folders but
 * no files; both WriteSettings overloads end in WriteSettingsSavingTo.
 */
#include "tests/support/ProgramFolder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/TextFile.h"

namespace {

#ifdef _WIN32
const std::filesystem::path kMailFolder = L"\u30e1\u30fc\u30eb";
// The settings file carries these bytes while the folder on disk is made from kMailFolder, so the
// two must name the same folder and change together.
const std::string kMailFolderBytes = "\x83\x81\x81\x5b\x83\x8b";
const std::string kProgramName = "Dunvel.exe";
#else
const std::filesystem::path kMailFolder = "mail";
const std::string kMailFolderBytes = "mail";
const std::string kProgramName = "Dunvel";
#endif

}  // namespace

ProgramFolder::ProgramFolder() {
  std::filesystem::create_directories(MailFolder());
  std::filesystem::create_directories(LedgerFolder());
#ifndef _WIN32
  std::filesystem::create_directories(root_.Path() / "home");
  environment_.Set("HOME", (root_.Path() / "home").native());
  environment_.Unset("XDG_CONFIG_HOME");
#endif
}

std::string ProgramFolder::ProgramPath() const {
  return root_.Bytes() + "\\" + kProgramName;
}

std::filesystem::path ProgramFolder::MailFolder() const {
  return root_.Path() / kMailFolder;
}

std::filesystem::path ProgramFolder::MailPath(const std::filesystem::path& name) const {
  return MailFolder() / name;
}

std::filesystem::path ProgramFolder::LedgerFolder() const {
  return root_.Path() / "ledger";
}

std::filesystem::path ProgramFolder::NativeLedgerPath() const {
  return LedgerFolder() / "Dunvel.csv";
}

std::string ProgramFolder::LedgerPath() const {
  return root_.Bytes() + "\\ledger\\Dunvel.csv";
}

void ProgramFolder::WriteSettings(const std::string& extra) const {
  WriteSettingsSavingTo(root_.Bytes() + "\\ledger", extra);
}

// Only the setting is written: a folder with a name other than "ledger" is not created here.
void ProgramFolder::WriteSettings(int numberOfRow, const std::string& ledgerFolderName) const {
  WriteSettingsSavingTo(root_.Bytes() + "\\" + ledgerFolderName,
                        "[Position]\r\nNumberOfRow=" + std::to_string(numberOfRow) + "\r\n");
}

// The extra text lands after CsvSaveDir, so it has to open with its own section header, or its
// keys would belong to [SaveDir].
void ProgramFolder::WriteSettingsSavingTo(const std::string& ledgerFolder,
                                          const std::string& extra) const {
  WriteFile(root_.Path() / "Dunvel.ini",
            "[FileSearch]\r\nTovanMailPath=" + root_.Bytes() + "\\" + kMailFolderBytes +
                "\r\n[SaveDir]\r\nCsvSaveDir=" + ledgerFolder + "\r\n" + extra);
}

void ProgramFolder::WriteMail(const std::string& name, const std::string& bytes) const {
  WriteFile(MailPath(name), bytes);
}

void ProgramFolder::WriteLedger(int count, const std::string& check) const {
  std::string bytes = "header,,,,,\r\n";
  for (int i = 0; i < count; ++i) {
    char date[32];
    // Each month gets 28 days, so that every date exists: entry 27 is 2008/05/28 and entry 28 is
    // 2008/06/01. Month 12 ends with entry 223, so count must not exceed 224.
    std::snprintf(date, sizeof date, "2008/%02d/%02d 12:00:00", 5 + i / 28, 1 + i % 28);
    AppendLine(bytes, std::string(date) + "," + check + ",100,,Shop,");
  }
  WriteFile(NativeLedgerPath(), bytes);
}

std::string ProgramFolder::LedgerBytes() const {
  return ReadFile(NativeLedgerPath());
}

std::vector<std::string> ProgramFolder::LedgerFolderNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(LedgerFolder()))
    names.push_back(entry.path().filename().string());
  // The iterator gives names in no set order; sorting lets a test compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

void ProgramFolder::WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps "\r\n" and CP932 bytes as given on Windows. The temporary stream closes at
  // the end of the statement, so the content can be read back on return.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ProgramFolder::ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, the same as an empty file.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
