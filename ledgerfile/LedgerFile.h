// The ledger file "Dunvel.csv": written whole from the grid when the window
// closes, read back at the next start before the mails.
#pragma once

#include <string_view>

class TLedger;
class TStringGrid;
struct TSettings;

inline constexpr std::string_view kLedgerFileName = "Dunvel.csv";

// True when a plain file (not a folder) named name exists in CsvDir.
bool LedgerFileExists(const TSettings& settings, std::string_view name);

// Reads the ledger file CsvDir\name and appends its entries.
void ReadCsv(TLedger& ledger, const TSettings& settings, std::string_view name);

// Writes the whole grid to the ledger file CsvDir\name, replacing it atomically.
void WriteCsv(const TStringGrid& grid, const TSettings& settings, std::string_view name);
