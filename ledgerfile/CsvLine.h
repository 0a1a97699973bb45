// One line of the ledger file per grid row, and the fields the reader takes
// from a line.
//
// A row is written in the plain form (each cell through QuoteCsvField, then a
// comma), the form every ledger file has always held and spreadsheets read,
// whenever reading that line back gives the row's cells unchanged. Any other
// row (a cell with a double quote, with blanks or control bytes at its start,
// with a CR or the end-of-file byte 0x1A, or a line too long for the 255-byte
// rest) is written in the escaped form: two double quotes, then every cell
// with its special bytes written as %XX and a comma after it. A plain line
// whose first field reads back whole never begins with two double quotes
// (that field would read as empty), so the reader tells the forms apart by
// the line alone; a line that begins so but is not a well-formed escaped
// line is read by the plain rules, which skip it as they always did.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

// The fields a line gives the reader: date, check, payment, balance, merchant.
inline constexpr int kCsvFieldsRead = 5;
using CsvFields = std::array<std::string, kCsvFieldsRead>;

// The line (without its CR LF) for one row's cells, appended to out: in the
// plain form when that carries the cells whole, else in the escaped form.
void AppendCsvLine(std::string& out, std::span<const std::string_view> cells);

// The first five fields of a line in either form; missing fields are empty.
CsvFields SplitCsvLine(std::string_view line);
