#include "CsvLine.h"

#include <optional>

#include "CsvField.h"

namespace {

// Begins every escaped line; see the header for why no plain line can.
constexpr std::string_view kEscapedMarker = "\"\"";
constexpr char kEscape = '%';
constexpr char kHexDigits[] = "0123456789ABCDEF";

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
std::optional<TCsvFields> SplitEscapedCsvLine(std::string_view line) {
  line = TrimBlanksAndControls(line);
  if (!line.starts_with(kEscapedMarker)) return std::nullopt;
  std::string_view cells = line.substr(kEscapedMarker.size());
  if (cells.empty() || cells.back() != ',') return std::nullopt;
  TCsvFields fields;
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
  if (plain.find_first_of("\r\x1A") != std::string_view::npos) return false;
  if (TrimBlanksAndControls(plain).starts_with(kEscapedMarker)) return false;
  TCsvFields fields = SplitPlainCsvLine(plain);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i] != CellOrEmpty(cells, i)) return false;
  }
  return true;
}

}  // namespace

std::string PlainCsvLine(std::span<const std::string_view> cells) {
  std::string line;
  for (std::string_view cell : cells) {
    line.append(QuoteCsvField(cell));
    line.push_back(',');
  }
  return line;
}

std::string EscapedCsvLine(std::span<const std::string_view> cells) {
  std::string line(kEscapedMarker);
  for (std::string_view cell : cells) {
    AppendEscaped(line, cell);
    line.push_back(',');
  }
  return line;
}

std::string MakeCsvLine(std::span<const std::string_view> cells) {
  std::string plain = PlainCsvLine(cells);
  if (PlainLineCarries(plain, cells)) return plain;
  return EscapedCsvLine(cells);
}

TCsvFields SplitPlainCsvLine(std::string_view line) {
  TCsvFields fields;
  for (std::string& field : fields) field = TakeCsvField(line, line);
  return fields;
}

TCsvFields SplitCsvLine(std::string_view line) {
  if (std::optional<TCsvFields> escaped = SplitEscapedCsvLine(line)) return std::move(*escaped);
  return SplitPlainCsvLine(line);
}
