// The program-wide values that the settings file gives: the folders, the
// mail file extension, the rows kept in view and the merchant name table. The
// settings stage sets them once at start-up; the readers and the ledger
// writer only read them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

class TStringGrid;

inline constexpr int kStoreNameCount = 21;

struct ProgramSettings {
  std::string AppDir;            // the program's folder (see ReadSettings), with its trailing "\"
  std::string MailDir;           // the folder searched for mails, with a trailing "\"
  std::string MailExt = ".txt";  // the extension of mail files, with its dot, or a list of them
  std::string DocumentsDir;      // the user's documents folder, no trailing "\"
  std::string CsvDir;            // the ledger file's folder, no trailing "\"
  int NumberOfRow = 15;          // rows kept in view at the bottom after start-up
  std::array<std::string, kStoreNameCount> StoreMailNames;     // names as the mails give them
  std::array<std::string, kStoreNameCount> StoreDisplayNames;  // names shown instead

  // The name to store for a merchant name taken from a mail or the ledger
  // file: the display name of the first table entry whose mail name equals it
  // byte for byte; else, for a raw ISO-2022-JP name (ReadableMerchantName),
  // that of the first entry whose mail name equals the name it holds; else
  // the name itself.
  std::string_view MapMerchantName(std::string_view name) const;
};

// The extensions that MailExt names. A value without ";" is one extension,
// taken as it stands (the empty one matches every name); a value with ";"
// is a list such as ".txt;.eml", each item without the blanks around it,
// empty items left out.
std::vector<std::string> MailExtensions(std::string_view mailExt);

// The settings stage: reads the settings file, writes the anchor row's date
// and balance into the grid and sets every value above. A missing file,
// section or key gives the default.
//
// The settings file is the program path with the extension ".ini" when that
// file exists. Else, for an installed program, it is Dunvel.ini in the folder
// "dunvel" of the user's configuration folder (see GetConfigDir; Linux only)
// when that file exists, and that folder is then AppDir, the program's folder
// of the defaults. Else it is the missing file beside the program.
void ReadSettings(std::string_view programPath, ProgramSettings& settings, TStringGrid& grid);
