// Text for the user's terminal: the standard output, or on Windows, where a
// windowed program has none of its own, the console of the program that
// started it.
#pragma once

#include <string_view>

// Writes the text (lines ended by LF; CR LF on Windows) to the standard
// output, unbuffered. Nothing is written, and nothing reported, where
// there is no output to write to.
void WriteStandardOutput(std::string_view text);
