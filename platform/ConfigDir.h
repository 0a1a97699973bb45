// The user's configuration folder, where an installed program's settings
// file lives when there is none beside the program.
#pragma once

#include <string>

// The folder as a byte text without a trailing "\": $XDG_CONFIG_HOME when it
// is an absolute path, else ".config" in the home folder. Empty when there is
// none: always on Windows, where the settings file stays beside the program,
// and on Linux without either variable.
std::string GetConfigDir();
