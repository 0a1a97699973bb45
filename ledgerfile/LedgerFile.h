// The ledger file "Dunvel.csv": written whole from the grid when the window
// closes, read back at the next start before the mails. One line per grid
// row, each ended by CR LF (see CsvLine.h for the forms of a line). The
// reader also takes the file back as a spreadsheet or a script saved it:
// LF line ends, UTF-8, the usual CSV quoting, amounts without their commas.
#pragma once

#include <string>
#include <string_view>

class KeptFile;
class LedgerGrid;
class TStringGrid;
struct ProgramSettings;

inline constexpr std::string_view kLedgerFileName = "Dunvel.csv";

// The path CsvDir\name.
std::string LedgerFilePath(const ProgramSettings& settings, std::string_view name);

// True when a plain file (not a folder) named name exists in CsvDir.
bool LedgerFileExists(const ProgramSettings& settings, std::string_view name);

// Reads the ledger file CsvDir\name and appends its entries in file order,
// merchants mapped through the merchant name table, balances dropped. A line
// whose first field is shorter than 16 bytes holds no entry, nor does a line
// without payment and merchant (the anchor line, whatever its date); the
// first such line dated as the anchor row gives the anchor row its check
// mark. A file another program saved is known by its line ends (LF without
// any CR), its charset (UTF-8: a byte order mark, or a first line that
// begins with the header text in UTF-8) or its header line (the header
// texts without the comma the program writes after the last); its text is
// taken into CP932, its lines are read by the usual CSV quoting and its
// amounts get their commas back (12800 and 12800.0 read as 12,800).
// Returns false when the file was not all understood: a line that is
// neither the header line, the anchor line nor an entry, or a character
// without a CP932 form.
bool ReadCsv(LedgerGrid& ledger, const ProgramSettings& settings, std::string_view name);

// Writes the whole grid to the ledger file as one save of file (see
// KeptFile.h): the old file stays as it was on any failure where the file
// may be replaced whole.
void WriteCsv(const TStringGrid& grid, KeptFile& file);

// WriteCsv to CsvDir\name as a save of its own, by no run that holds it.
void WriteCsv(const TStringGrid& grid, const ProgramSettings& settings, std::string_view name);
