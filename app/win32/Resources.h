// The numbers of the program's resources, shared by its resource script and
// its code (a resource script reads macros only).
#pragma once

// The program's icon, the first in the .exe, which Explorer and the task bar
// show.
#define DUNVEL_PROGRAM_ICON 1
