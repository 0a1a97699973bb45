// The user's documents folder, the default folder of the ledger file.
#pragma once

#include <string>

// The folder as a byte text without a trailing "\", as the Windows shell
// gives it into a 260-byte buffer; "Error!" when the system names none or
// its path does not fit in 259 bytes. On Linux: the folder the user's
// "user-dirs.dirs" names for documents, else "Documents" in the home folder
// when it exists, else the home folder itself.
std::string GetDocumentsDir();
