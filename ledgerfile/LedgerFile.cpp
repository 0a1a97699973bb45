#include "LedgerFile.h"
