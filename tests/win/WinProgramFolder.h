// Test support on Windows: the program folder of every system (its mail
// folder has a Japanese name here), and notification mails made from
// readable text.
#pragma once

#include <string>

#include "tests/mailimport/MailText.h"
#include "tests/support/ProgramFolder.h"
#include "tests/win/WinFolder.h"

// A notification mail in the given form, from readable text.
inline std::string Mail(const std::string& date, const std::string& amount,
                        const std::string& merchant, MailForm form = MailForm::ShiftJis) {
  return EncodeMail("Date: " + date + "\n\xe3\x83\xbb\xe3\x81\x94\xe5\x88\xa9\xe7\x94\xa8" +
                        "\xe9\x87\x91\xe9\xa1\x8d\xef\xbc\x88\xe7\xa8\x8e\xe8\xbe\xbc\xef\xbc\x89" +
                        "\xef\xbc\x9a" + amount + "\xe5\x86\x86\n" +
                        "\xe3\x83\xbb\xe3\x81\x94\xe5\x88\xa9\xe7\x94\xa8\xe5\x8a\xa0\xe7\x9b\x9f" +
                        "\xe5\xba\x97\xef\xbc\x9a" + merchant + "\n",
                    form);
}
