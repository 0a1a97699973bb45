// The locale comparison that orders the ledger's rows: case-insensitive, the
// empty text first. It stands in for the system's locale-aware comparison; for
// the ledger's time stamps it gives chronological order.
#pragma once

#include <string_view>

// Negative, zero or positive as a sorts before, equal to or after b. ASCII
// letters compare without case; every other byte by its unsigned value, and
// a text sorts after every text it begins with.
int CompareTextIgnoreCase(std::string_view a, std::string_view b);
