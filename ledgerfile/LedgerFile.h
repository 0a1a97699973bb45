// The ledger file "Dunvel.csv": written whole from the grid when the window
// closes, read back at the next start before the mails. One line per grid
// row, each ended by CR LF (see CsvLine.h for the two forms of a line).
#pragma once

#include <string_view>

class LedgerGrid;
class TStringGrid;
struct ProgramSettings;

inline constexpr std::string_view kLedgerFileName = "Dunvel.csv";

// True when a plain file (not a folder) named name exists in CsvDir.
bool LedgerFileExists(const ProgramSettings& settings, std::string_view name);

// Reads the ledger file CsvDir\name and appends its entries in file order,
// merchants mapped through the merchant name table, balances dropped. A line
// whose first field is shorter than 16 bytes holds no entry, nor does a line
// without payment and merchant (the anchor line, whatever its date); the
// first such line dated as the anchor row gives the anchor row its check mark.
void ReadCsv(LedgerGrid& ledger, const ProgramSettings& settings, std::string_view name);

// Writes the whole grid to the ledger file CsvDir\name, replacing it
// atomically: on any failure the old file stays as it was.
void WriteCsv(const TStringGrid& grid, const ProgramSettings& settings, std::string_view name);
