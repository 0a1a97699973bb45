// Amounts as the grid holds them: whole yen as text, payments as the mails
// give them (1,234) and balances comma-grouped as the program writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The amount a text stands for: commas removed, then the run time's
// string-to-integer conversion; 0 for the empty text or one that does not convert.
int32_t ParseAmount(std::string_view text);

// The comma-grouped text of an amount: 1234567 gives 1,234,567, -5 gives -5,
// and 0 gives the empty text.
std::string FormatAmount(int32_t amount);
