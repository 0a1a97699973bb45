// Fuzz target of the ledger file's field codec and line forms. Taking fields
// off any line keeps its rest within 255 bytes and ends; the view and the
// string forms of the field reader agree; a written cell reads back as
// itself whenever the dialect can carry it; and the line the writer makes
// for any cells reads back as those cells, in the plain form whenever the
// cells need nothing else.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "ledgerfile/CsvField.h"
#include "ledgerfile/CsvLine.h"

namespace {

// Long enough for lines past the 255- and 510-byte cuts, and for cells past
// the 512 bytes kept after a comma.
constexpr size_t kMaxInputBytes = 4096;
constexpr size_t kRestBytes = 255;

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// Takes every field off the line, both ways, until nothing is left.
void CheckFieldWalk(std::string_view text) {
  std::string line(text);
  std::string_view view = text;
  for (int calls = 0; !line.empty(); ++calls) {
    // Each call takes at least the separator, and the rest is cut to 255 bytes.
    FUZZ_CHECK(calls <= static_cast<int>(kRestBytes) + 1);
    std::string_view rest;
    std::string_view viewField = TakeCsvField(view, rest);
    std::string before = line;
    std::string field = NextCsvField(line);
    FUZZ_CHECK(field == viewField);
    FUZZ_CHECK(line == rest);
    FUZZ_CHECK(line.size() <= kRestBytes);
    FUZZ_CHECK(before.find(field) != std::string::npos);
    view = rest;
  }
}

// A cell the dialect carries in front of a comma: no double quote, and either
// a comma (then quoted, and within the 255 bytes after the opening quote) or
// no blank or control byte at its start (the reader trims the line).
bool Carried(std::string_view cell) {
  if (cell.find('"') != std::string_view::npos) return false;
  if (cell.find(',') != std::string_view::npos) return cell.size() < kRestBytes;
  return cell.empty() || !IsBlankOrControl(cell.front());
}

void CheckCellRoundTrip(std::string_view cell) {
  std::string written = QuoteCsvField(cell);
  if (cell.find(',') != std::string_view::npos && cell.find('"') != std::string_view::npos)
    FUZZ_CHECK(written.find(',') == std::string::npos);
  if (!Carried(cell)) return;
  std::string line = written + ",next,";
  FUZZ_CHECK(NextCsvField(line) == cell);
  // A quoted cell is read from the 255 bytes after its quote, the next field too.
  bool quoted = written.size() != cell.size();
  if (!quoted || cell.size() + 7 <= kRestBytes) FUZZ_CHECK(NextCsvField(line) == "next");
}

void CheckCommasToSpaces(std::string_view text) {
  std::string spaced = CommasToSpaces(text);
  FUZZ_CHECK(spaced.find(',') == std::string::npos);
  FUZZ_CHECK(spaced.size() <= text.size());
  for (size_t i = 0; i < spaced.size(); ++i)
    FUZZ_CHECK(spaced[i] == (text[i] == ',' ? ' ' : text[i]));
  if (text.find(',') == std::string_view::npos) FUZZ_CHECK(spaced == text);
}

// A cell the plain form carries on a short line.
bool PlainCell(std::string_view cell) {
  return cell.find_first_of("\"\r\x1a") == std::string_view::npos &&
         (cell.empty() || !IsBlankOrControl(cell.front()));
}

// Cells from the input, written as one line and read back.
void CheckLineRoundTrip(FuzzInput& in) {
  std::vector<std::string> cells(1 + in.Below(7));
  for (std::string& cell : cells) cell = in.Text();
  std::vector<std::string_view> views(cells.begin(), cells.end());
  std::string line;
  AppendCsvLine(line, views);

  // The line must survive the file: no CR (a line break) and no 0x1A (the end).
  FUZZ_CHECK(line.find_first_of("\r\x1a") == std::string::npos);
  CsvFields fields = SplitCsvLine(line);
  for (size_t i = 0; i < fields.size(); ++i)
    FUZZ_CHECK(fields[i] == (i < cells.size() ? cells[i] : std::string()));

  bool plainCells = true;
  for (std::string_view cell : views) plainCells = plainCells && PlainCell(cell);
  std::string plain;
  for (std::string_view cell : views) plain += QuoteCsvField(cell) + ",";
  if (plainCells && plain.size() <= kRestBytes) FUZZ_CHECK(line == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view text = AsText(data, size);
  CheckFieldWalk(text);
  SplitCsvLine(text);
  CheckCellRoundTrip(text);
  CheckCommasToSpaces(text);
  FuzzInput in(text);
  CheckLineRoundTrip(in);
  return 0;
}
