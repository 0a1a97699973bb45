#include "ledgerfile/CsvField.h"

#include <algorithm>

#include "platform/ByteText.h"

namespace {

// The rest of a line that survives each field taken off it.
constexpr long kRestBytes = 255;
// The comma position assumed when a line holds no comma.
constexpr long kNoCommaPos = 255;
// The bytes kept after each comma that CommasToSpaces replaces.
constexpr size_t kKeptAfterComma = 512;

// The field routines count positions from 1, as the file format always has;
// these two helpers keep that arithmetic literal so that it reads like the
// rules it follows. copy(s, p, n): up to n bytes from position p.
std::string_view Copy(std::string_view s, long p, long n) {
  if (p < 1) p = 1;
  if (n <= 0 || p > static_cast<long>(s.size())) return {};
  return s.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n));
}

// find(x, s): the first position of x in s, or 0.
long Find(char x, std::string_view s) {
  size_t at = s.find(x);
  return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

long CommaPos(std::string_view s) {
  long c = Find(',', s);
  return c == 0 ? kNoCommaPos : c;
}

}  // namespace

std::string_view TakeCsvField(std::string_view line, std::string_view& rest) {
  line = TrimBlanksAndControls(line);
  long c = CommaPos(line);
  long d = Find('"', line);
  if (d > 0 && d < c) {
    std::string_view afterOpening = Copy(line, d + 1, kRestBytes);
    long closing = Find('"', afterOpening);
    std::string_view field = Copy(afterOpening, 1, closing - 1);
    std::string_view afterClosing = Copy(afterOpening, closing + 1, kRestBytes);
    rest = Copy(afterClosing, CommaPos(afterClosing) + 1, kRestBytes);
    return field;
  }
  rest = Copy(line, c + 1, kRestBytes);
  return Copy(line, 1, c - 1);
}

std::string NextCsvField(std::string& line) {
  std::string_view rest;
  std::string field(TakeCsvField(line, rest));
  std::string restCopy(rest);  // rest points into line
  line = std::move(restCopy);
  return field;
}

std::string QuoteCsvField(std::string_view text) {
  std::string quoted;
  AppendQuotedCsvField(quoted, text, text.find(',') != std::string_view::npos,
                       text.find('"') != std::string_view::npos);
  return quoted;
}

void AppendQuotedCsvField(std::string& out, std::string_view text, bool hasComma, bool hasQuote) {
  if (!hasComma) {
    out.append(text);
  } else if (!hasQuote) {
    out.push_back('"');
    out.append(text);
    out.push_back('"');
  } else {
    out.append(CommasToSpaces(text));
  }
}

std::string CommasToSpaces(std::string_view text) {
  // Each replacement keeps at most 512 bytes after the comma it replaced, so
  // the text ends 512 bytes after the last comma met before that end. One
  // forward pass gives the same text as searching again from the start after
  // every replacement.
  std::string s(text);
  size_t end = s.size();
  for (size_t at = s.find(','); at != std::string::npos && at < end; at = s.find(',', at + 1)) {
    s[at] = ' ';
    end = std::min(end, at + 1 + kKeptAfterComma);
  }
  s.resize(end);
  return s;
}
