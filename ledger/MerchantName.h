// The readable form of a merchant name that the mail reader took from a raw
// ISO-2022-JP mail. The reader cuts a merchant line at fixed offsets and
// keeps the bytes as they are. When the name stands in the same JIS run as
// the line's label, the cell begins one byte into that label (the second byte
// of "・", then "ご利用加盟店：" in JIS codes) and ends with the escape back to
// ASCII; when the label's run ends at its colon, the cell is the name from
// the ASCII after the escape on, with its own JIS runs. Such a cell stays in
// the grid and the ledger file as it is; this gives the name it holds, for
// showing and for the merchant name table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The name (CP932) that such a cell holds when it decodes cleanly as
// ISO-2022-JP: for a cell cut within the label, the text after the label's
// colon; for any other cell with an escape, the whole decoded text. None
// when the cell is not clean ISO-2022-JP, holds no escape (it reads as it
// stands) or gives an empty name.
std::optional<std::string> ReadableMerchantName(std::string_view cell);
