#include "settings/Settings.h"

#include <algorithm>
#include <optional>
#include <string>

#include "ledger/Ledger.h"
#include "ledger/MerchantName.h"
#include "ledger/StringGrid.h"
#include "platform/ConfigDir.h"
#include "platform/DocumentsDir.h"
#include "platform/FileName.h"
#include "platform/ProfileFile.h"
#include "platform/TextFile.h"

namespace {

// The longest display name the merchant table keeps, in bytes.
constexpr std::size_t kMaxDisplayNameBytes = 255;

// The settings file of an installed program: Dunvel.ini in the folder
// "dunvel" of the user's configuration folder.
constexpr std::string_view kConfigSubfolder = "\\dunvel\\";
constexpr std::string_view kConfigFileName = "Dunvel.ini";

// The settings file to read and the folder that stands for the program's
// folder in the defaults.
struct SettingsLocation {
  std::string File;
  std::string AppDir;
};

// The settings file beside the program, read as it always was, when there is
// one; else the one in the user's configuration folder, whose folder then
// takes the program's place, when that exists; else the file beside the
// program again, which gives every default.
SettingsLocation LocateSettingsFile(std::string_view programPath) {
  SettingsLocation beside{ChangeFileExt(programPath, ".ini"), ExtractFilePath(programPath)};
  if (PlainFileExists(beside.File)) return beside;
  std::string configDir = GetConfigDir();
  if (configDir.empty()) return beside;
  std::string folder = configDir + std::string(kConfigSubfolder);
  std::string file = folder + std::string(kConfigFileName);
  if (!PlainFileExists(file)) return beside;
  return {std::move(file), std::move(folder)};
}

// Fills the merchant table from the "StoreName" keys "0" to "20": each value
// is split at its first TAB into the name as the mails give it and the name
// shown instead; a value without a TAB leaves both empty.
void ReadStoreNames(const ProfileFile& settingsFile, ProgramSettings& settings) {
  for (int i = 0; i < kStoreNameCount; ++i) {
    std::string value = settingsFile.ReadString("StoreName", std::to_string(i), "");
    std::size_t tab = value.find('\t');
    if (tab == std::string::npos) {
      settings.StoreMailNames[i].clear();
      settings.StoreDisplayNames[i].clear();
      continue;
    }
    std::string_view display = std::string_view(value).substr(tab + 1);
    settings.StoreMailNames[i] = value.substr(0, tab);
    settings.StoreDisplayNames[i] =
        display.substr(0, std::min(display.size(), kMaxDisplayNameBytes));
  }
}

}  // namespace

std::vector<std::string> MailExtensions(std::string_view mailExt) {
  if (mailExt.find(';') == std::string_view::npos) return {std::string(mailExt)};
  std::vector<std::string> extensions;
  while (!mailExt.empty()) {
    std::size_t end = std::min(mailExt.find(';'), mailExt.size());
    std::string_view item = mailExt.substr(0, end);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (!item.empty()) extensions.emplace_back(item);
    mailExt.remove_prefix(std::min(end + 1, mailExt.size()));
  }
  return extensions;
}

std::string_view ProgramSettings::MapMerchantName(std::string_view name) const {
  for (int i = 0; i < kStoreNameCount; ++i)
    if (StoreMailNames[i] == name) return StoreDisplayNames[i];
  // A raw ISO-2022-JP name also matches the table by the name it holds.
  if (std::optional<std::string> readable = ReadableMerchantName(name)) {
    for (int i = 0; i < kStoreNameCount; ++i)
      if (StoreMailNames[i] == *readable) return StoreDisplayNames[i];
  }
  return name;
}

void ReadSettings(std::string_view programPath, ProgramSettings& settings, TStringGrid& grid) {
  SettingsLocation location = LocateSettingsFile(programPath);
  settings.AppDir = std::move(location.AppDir);
  const ProfileFile settingsFile = ReadProfileFile(location.File);

  settings.NumberOfRow = settingsFile.ReadInteger("Position", "NumberOfRow", 15);

  std::string mailPath = settingsFile.ReadString("FileSearch", "TovanMailPath", "");

  std::string balance = settingsFile.ReadString("LastBalance", "LastBalance", "");
  std::string balanceDate = settingsFile.ReadString("LastBalance", "LastBalanceDate", "");
  grid.SetCell(kDateCol, kAnchorRow, balanceDate);
  grid.SetCell(kBalanceCol, kAnchorRow, balance);

  // Appended even to a value that already ends in "\": a doubled separator
  // still names the same folder.
  settings.MailDir = mailPath.empty() ? settings.AppDir : mailPath + "\\";
  settings.MailExt = settingsFile.ReadString("FileSearch", "MailFileExtension", ".txt");

  settings.DocumentsDir = GetDocumentsDir();
  settings.CsvDir = settingsFile.ReadString("SaveDir", "CsvSaveDir", settings.DocumentsDir);

  ReadStoreNames(settingsFile, settings);
}
