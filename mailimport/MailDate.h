// The time stamp of a notification mail, taken from its "Date: " header line.
#pragma once

#include <string>
#include <string_view>

// Turns a whole "Date: " header line into the ledger's time stamp of the form
// YYYY/MM/DD HH:MM:SS, by the fixed character windows of the header's date.
std::string ParseMailDate(std::string_view line);
