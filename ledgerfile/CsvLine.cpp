#include "ledgerfile/CsvLine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "ledgerfile/CsvField.h"
#include "platform/ByteText.h"

namespace {

// Begins every escaped line; see the header for why no plain line can.
constexpr std::string_view kEscapedMarker = "\"\"";
constexpr char kEscape = '%';
constexpr char kHexDigits[] = "0123456789ABCDEF";
// The bytes of a cell that the plain form treats specially.
struct SpecialBytes {
  bool Comma = false;
  bool Quote = false;
  bool LineEnd = false;  // CR or 0x1A
};

// Nonzero when some byte of word is c (a word at a time, without a branch per byte).
uint64_t HasByte(uint64_t word, unsigned char c) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  uint64_t y = word ^ (kOnes * c);
  return (y - kOnes) & ~y & kHighs;
}

SpecialBytes SpecialBytesOf(std::string_view cell) {
  uint64_t comma = 0, quote = 0, lineEnd = 0;
  auto look = [&](uint64_t word) {
    comma |= HasByte(word, ',');
    quote |= HasByte(word, '"');
    lineEnd |= HasByte(word, '\r') | HasByte(word, 0x1A);
  };
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= cell.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, cell.data() + i, sizeof word);
    look(word);
  }
  // The last bytes gathered in a register, the rest of the word NUL bytes
  // (which are none of these): a partial copy into memory would stall the
  // load that follows it.
  uint64_t tail = 0;
  for (size_t shift = 0; i < cell.size(); ++i, shift += 8)
    tail |= static_cast<uint64_t>(static_cast<unsigned char>(cell[i])) << shift;
  look(tail);
  return {comma != 0, quote != 0, lineEnd != 0};
}

// The rest of a line is cut to 255 bytes after every field; a line no longer
// than that is never cut.
constexpr size_t kPlainLineBytesReadWhole = 255;

// Bytes an escaped cell never holds raw: the separator, the escape, the
// double quote (so that no tool takes the line for quoted fields), and every
// control byte, among them CR (ends a line) and 0x1A (ends the file).
bool NeedsEscape(unsigned char b) {
  return b < 0x20 || b == 0x7F || b == '"' || b == kEscape || b == ',';
}

int HexValue(char h) {
  if (h >= '0' && h <= '9') return h - '0';
  if (h >= 'A' && h <= 'F') return h - 'A' + 10;
  return -1;
}

void AppendEscaped(std::string& out, std::string_view cell) {
  for (char b : cell) {
    auto u = static_cast<unsigned char>(b);
    if (NeedsEscape(u)) {
      out.push_back(kEscape);
      out.push_back(kHexDigits[u >> 4]);
      out.push_back(kHexDigits[u & 0xF]);
    } else {
      out.push_back(b);
    }
  }
}

// Decodes one escaped cell; nothing when it is not as the writer makes them.
std::optional<std::string> UnescapeCell(std::string_view cell) {
  std::string text;
  text.reserve(cell.size());
  for (size_t i = 0; i < cell.size(); ++i) {
    auto u = static_cast<unsigned char>(cell[i]);
    if (u == kEscape) {
      if (i + 2 >= cell.size()) return std::nullopt;
      int high = HexValue(cell[i + 1]);
      int low = HexValue(cell[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      text.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (NeedsEscape(u)) {
      return std::nullopt;
    } else {
      text.push_back(cell[i]);
    }
  }
  return text;
}

// The fields of an escaped line; nothing when the line is not one.
std::optional<CsvFields> SplitEscapedCsvLine(std::string_view line) {
  line = TrimBlanksAndControls(line);
  if (!line.starts_with(kEscapedMarker)) return std::nullopt;
  std::string_view cells = line.substr(kEscapedMarker.size());
  if (cells.empty() || cells.back() != ',') return std::nullopt;
  CsvFields fields;
  size_t index = 0;
  while (!cells.empty()) {
    size_t comma = cells.find(',');
    std::optional<std::string> text = UnescapeCell(cells.substr(0, comma));
    if (!text) return std::nullopt;
    if (index < fields.size()) fields[index] = std::move(*text);
    ++index;
    cells.remove_prefix(comma + 1);
  }
  return fields;
}

std::string_view CellOrEmpty(std::span<const std::string_view> cells, size_t i) {
  return i < cells.size() ? cells[i] : std::string_view();
}

// True when the plain line, read back, gives every cell the reader takes.
bool PlainLineCarries(std::string_view plain, std::span<const std::string_view> cells) {
  // One pass over the line: find_first_of would search the set once per byte.
  if (std::any_of(plain.begin(), plain.end(), [](char c) { return c == '\r' || c == '\x1A'; }))
    return false;
  if (TrimBlanksAndControls(plain).starts_with(kEscapedMarker)) return false;
  // Read back as SplitPlainCsvLine reads it, field by field, without copies.
  std::string_view line = plain;
  for (size_t i = 0; i < kCsvFieldsRead; ++i) {
    if (TakeCsvField(line, line) != CellOrEmpty(cells, i)) return false;
  }
  return true;
}

// QuoteCsvField (cell) appended to out.
void AppendQuotedField(std::string& out, std::string_view cell) {
  if (cell.find(',') == std::string_view::npos) {
    out.append(cell);
  } else if (cell.find('"') == std::string_view::npos) {
    out.push_back('"');
    out.append(cell);
    out.push_back('"');
  } else {
    out.append(CommasToSpaces(cell));
  }
}

void AppendPlainCsvLine(std::string& out, std::span<const std::string_view> cells) {
  for (std::string_view cell : cells) {
    AppendQuotedField(out, cell);
    out.push_back(',');
  }
}

void AppendEscapedCsvLine(std::string& out, std::span<const std::string_view> cells) {
  out.append(kEscapedMarker);
  for (std::string_view cell : cells) {
    AppendEscaped(out, cell);
    out.push_back(',');
  }
}

}  // namespace

std::string PlainCsvLine(std::span<const std::string_view> cells) {
  std::string line;
  AppendPlainCsvLine(line, cells);
  return line;
}

std::string EscapedCsvLine(std::span<const std::string_view> cells) {
  std::string line;
  AppendEscapedCsvLine(line, cells);
  return line;
}

void AppendCsvLine(std::string& out, std::span<const std::string_view> cells) {
  size_t start = out.size();
  // A plain line of at most 255 bytes whose cells hold no double quote, CR
  // or 0x1A, and whose first five cells begin with no blank or control
  // byte, reads back whole: every field ends at its own comma or closing
  // quote, nothing is trimmed from it and no rest is cut. Any other line is
  // read back to see.
  bool readsBack = true;
  for (size_t i = 0; i < cells.size(); ++i) {
    std::string_view cell = cells[i];
    SpecialBytes holds = SpecialBytesOf(cell);
    bool comma = holds.Comma;
    bool quote = holds.Quote;
    if (quote || holds.LineEnd) readsBack = false;
    if (i < kCsvFieldsRead && !cell.empty() && static_cast<unsigned char>(cell[0]) <= 0x20)
      readsBack = false;
    if (!comma) {
      out.append(cell);
    } else if (!quote) {
      out.push_back('"');
      out.append(cell);
      out.push_back('"');
    } else {
      out.append(CommasToSpaces(cell));
    }
    out.push_back(',');
  }
  if (out.size() - start > kPlainLineBytesReadWhole) readsBack = false;
  if (readsBack || PlainLineCarries(std::string_view(out).substr(start), cells)) return;
  out.resize(start);
  AppendEscapedCsvLine(out, cells);
}

std::string MakeCsvLine(std::span<const std::string_view> cells) {
  std::string line;
  AppendCsvLine(line, cells);
  return line;
}

CsvFields SplitPlainCsvLine(std::string_view line) {
  CsvFields fields;
  for (std::string& field : fields) field = TakeCsvField(line, line);
  return fields;
}

CsvFields SplitCsvLine(std::string_view line) {
  if (std::optional<CsvFields> escaped = SplitEscapedCsvLine(line)) return std::move(*escaped);
  return SplitPlainCsvLine(line);
}
