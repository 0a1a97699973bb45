// The program file's own full path, as a byte text with "\" separators.
#pragma once

#include <string>

std::string GetProgramPath();
