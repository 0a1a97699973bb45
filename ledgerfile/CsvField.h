// The field codec of the ledger file's comma-separated dialect.
#pragma once

#include <string>
#include <string_view>

// Takes the first field and its separator off the front of the line.
std::string NextCsvField(std::string& line);

// Prepares one cell text for writing.
std::string QuoteCsvField(std::string_view text);

// Replaces every comma by a blank.
std::string CommasToSpaces(std::string_view text);
