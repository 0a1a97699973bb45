// The one place where the front end turns the program's CP932 byte texts into
// Qt's Unicode strings, for painting and for window and box texts. Bytes that
// do not form a CP932 character show as replacement characters.
#pragma once

#include <QString>
#include <string_view>

QString FromCp932(std::string_view cp932);
