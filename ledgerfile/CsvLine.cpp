#include "ledgerfile/CsvLine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "ledgerfile/CsvField.h"
#include "platform/ByteText.h"

namespace {

// Begins every escaped line; see the header for why no plain line can.
constexpr std::string_view kEscapedMarker = "\"\"";
constexpr char kEscape = '%';
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kQuoteByte = '"';
// The bytes of a cell that the plain form treats specially, by class; an LF
// is an ordinary byte to the plain form, but ends a line for other programs.
enum : uint8_t { kComma = 1, kQuote = 2, kLineEnd = 4 /* CR or 0x1A */, kLf = 8 };

constexpr std::array<uint8_t, 256> kByteClasses = [] {
  std::array<uint8_t, 256> classes{};
  classes[','] = kComma;
  classes['"'] = kQuote;
  classes['\r'] = kLineEnd;
  classes[0x1A] = kLineEnd;
  classes['\n'] = kLf;
  return classes;
}();

// The classes of the special bytes a cell holds.
uint8_t SpecialBytesOf(std::string_view cell) {
  uint8_t classes = 0;
  for (char b : cell) classes |= kByteClasses[static_cast<unsigned char>(b)];
  return classes;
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

// Reads a line written with the usual CSV quoting: a field either stands in
// double quotes, with every double quote inside written twice, or holds no
// double quote; commas separate the fields, and a comma may end the line.
// In the quoted form every field stands in quotes and is followed by a
// comma. Nothing when the line is not written so.
std::optional<CsvFields> SplitUsualCsvLine(std::string_view line, bool quotedForm) {
  CsvFields fields;
  size_t index = 0;
  size_t at = 0;
  for (;;) {
    std::string* field = index < fields.size() ? &fields[index] : nullptr;
    if (at < line.size() && line[at] == kQuoteByte) {
      for (++at;;) {
        size_t quote = line.find(kQuoteByte, at);
        if (quote == std::string_view::npos) return std::nullopt;
        bool doubled = quote + 1 < line.size() && line[quote + 1] == kQuoteByte;
        if (field) field->append(line.substr(at, quote - at + (doubled ? 1 : 0)));
        at = quote + (doubled ? 2 : 1);
        if (!doubled) break;
      }
    } else {
      if (quotedForm) return std::nullopt;
      std::string_view text = line.substr(at, line.find(',', at) - at);
      if (text.find(kQuoteByte) != std::string_view::npos) return std::nullopt;
      if (field) field->assign(text);
      at += text.size();
    }
    ++index;
    if (at == line.size()) return quotedForm ? std::nullopt : std::optional(std::move(fields));
    if (line[at] != ',') return std::nullopt;
    if (++at == line.size()) return fields;
  }
}

void AppendQuotedCsvLine(std::string& out, std::span<const std::string_view> cells) {
  for (std::string_view cell : cells) {
    out.push_back(kQuoteByte);
    for (char b : cell) {
      if (b == kQuoteByte) out.push_back(kQuoteByte);
      out.push_back(b);
    }
    out.append("\",");
  }
}

void AppendEscapedCsvLine(std::string& out, std::span<const std::string_view> cells) {
  out.append(kEscapedMarker);
  for (std::string_view cell : cells) {
    AppendEscaped(out, cell);
    out.push_back(',');
  }
}

// The first five fields of a line read by the plain rules (NextCsvField).
CsvFields SplitPlainCsvLine(std::string_view line) {
  CsvFields fields;
  for (std::string& field : fields) field = TakeCsvField(line, line);
  return fields;
}

// True when the line, read back, gives every cell the reader takes.
bool LineCarries(std::string_view line, std::span<const std::string_view> cells) {
  CsvFields fields = SplitCsvLine(line);
  for (size_t i = 0; i < kCsvFieldsRead; ++i)
    if (fields[i] != CellOrEmpty(cells, i)) return false;
  return true;
}

}  // namespace

void AppendCsvLine(std::string& out, std::span<const std::string_view> cells) {
  size_t start = out.size();
  // A plain line of at most 255 bytes whose cells hold no double quote, CR
  // or 0x1A, and whose first five cells begin with no blank or control
  // byte, reads back whole: every field ends at its own comma or closing
  // quote, nothing is trimmed from it and no rest is cut. Any other line is
  // read back to see.
  bool readsBack = true;
  uint8_t lineHolds = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    std::string_view cell = cells[i];
    uint8_t holds = SpecialBytesOf(cell);
    lineHolds |= holds;
    if (holds & (kQuote | kLineEnd)) readsBack = false;
    if (i < kCsvFieldsRead && !cell.empty() && static_cast<unsigned char>(cell[0]) <= 0x20)
      readsBack = false;
    AppendQuotedCsvField(out, cell, (holds & kComma) != 0, (holds & kQuote) != 0);
    out.push_back(',');
  }
  if (out.size() - start > kPlainLineBytesReadWhole) readsBack = false;
  if (readsBack) return;
  std::string_view plain = std::string_view(out).substr(start);
  if ((lineHolds & kLineEnd) == 0 && LineCarries(plain, cells)) return;
  out.resize(start);
  // The quoted form reads as the plain form's cells in every program that
  // reads CSV; a cell with a line break (CR, LF or 0x1A) would end its line
  // there, so its row takes the escaped form.
  if ((lineHolds & (kLineEnd | kLf)) == 0)
    AppendQuotedCsvLine(out, cells);
  else
    AppendEscapedCsvLine(out, cells);
}

CsvFields SplitCsvLine(std::string_view line) {
  if (std::optional<CsvFields> escaped = SplitEscapedCsvLine(line)) return std::move(*escaped);
  if (line.starts_with(kQuoteByte)) {
    if (std::optional<CsvFields> quoted = SplitUsualCsvLine(line, true)) return std::move(*quoted);
  }
  return SplitPlainCsvLine(line);
}

CsvFields SplitForeignCsvLine(std::string_view line) {
  if (std::optional<CsvFields> usual = SplitUsualCsvLine(line, false)) return std::move(*usual);
  return SplitCsvLine(line);
}
