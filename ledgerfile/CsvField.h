// The field codec of the ledger file's comma-separated dialect. Positions in
// the rules are byte positions; a double quote opens a quoted field that ends
// at the next double quote (there is no escape for a quote inside one), and
// the rest of a line is cut to 255 bytes after every field taken off it.
#pragma once

#include <string>
#include <string_view>

// Takes the first field and its separator off the front of the line.
std::string NextCsvField(std::string& line);

// NextCsvField on a view: returns the field and sets rest to what the line
// becomes. Both view into line, so a long line is never copied.
std::string_view TakeCsvField(std::string_view line, std::string_view& rest);

// Prepares one cell text for writing: a text with a comma is put in double
// quotes, or, when it also holds a double quote, has its commas made blanks.
std::string QuoteCsvField(std::string_view text);

// QuoteCsvField (text) appended to out, for a text whose commas and double
// quotes have been looked for already.
void AppendQuotedCsvField(std::string& out, std::string_view text, bool hasComma, bool hasQuote);

// Replaces every comma by a blank, keeping at most 512 bytes after each.
std::string CommasToSpaces(std::string_view text);
