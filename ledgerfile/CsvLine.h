// One line of the ledger file per grid row, and the fields the reader takes
// from a line.
//
// A row is written in the plain form (each cell through QuoteCsvField, then a
// comma), the form every ledger file has always held and spreadsheets read,
// whenever reading that line back gives the row's cells unchanged. Any other
// row (a cell with a double quote, with blanks or control bytes at its start,
// or a line too long for the 255-byte rest) is written in the quoted form:
// every cell in double quotes, each double quote inside it written twice,
// and a comma after each, as the usual CSV quoting has it, so that
// spreadsheets and scripts read the same cells from it as from a plain line.
// The plain form's rules read such a line as its cells too, up to the first
// doubled quote or the 255th byte of the rest. A row with a cell holding a
// line break (CR, LF or the end-of-file byte 0x1A) is written in the escaped
// form: two double quotes, then every cell with its special bytes written as
// %XX and a comma after it.
//
// The reader tells the forms apart by the line alone. A plain line whose
// first field reads back whole never begins with two double quotes (that
// field would read as empty), and never has every field in quotes unless
// every cell holds a comma, when both readings agree; a line that looks like
// the escaped or quoted form but is not well-formed is read by the plain
// rules, which skip or cut it as they always did.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

// The fields a line gives the reader: date, check, payment, balance, merchant.
inline constexpr int kCsvFieldsRead = 5;
using CsvFields = std::array<std::string, kCsvFieldsRead>;

// The line (without its CR LF) for one row's cells, appended to out: in the
// plain form when that carries the cells whole, else in the quoted or the
// escaped form.
void AppendCsvLine(std::string& out, std::span<const std::string_view> cells);

// The first five fields of a line in any of the forms; missing fields are empty.
CsvFields SplitCsvLine(std::string_view line);

// The first five fields of a line of a ledger file another program saved (a
// spreadsheet, a script): by the usual CSV quoting ("a ""b"" c", a field of
// any length) when the line is so written, else as SplitCsvLine.
CsvFields SplitForeignCsvLine(std::string_view line);
