#include "CsvField.h"
