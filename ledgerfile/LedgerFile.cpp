#include "ledgerfile/LedgerFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "ledger/StringGrid.h"
#include "ledgerfile/CsvLine.h"
#include "platform/Charsets.h"
#include "platform/KeptFile.h"
#include "platform/TextFile.h"
#include "settings/Settings.h"

namespace {

// A line whose first field is shorter holds no entry: the header line, and
// an anchor line with a plain date.
constexpr size_t kMinDateBytes = 16;

// "日時", the header of the date column, in CP932 and in UTF-8.
constexpr std::string_view kDateHeader = "\x93\xfa\x8e\x9e";
constexpr std::string_view kUtf8DateHeader = "\xe6\x97\xa5\xe6\x99\x82";
constexpr std::string_view kUtf8Mark = "\xef\xbb\xbf";

// A ledger file's text as the reader takes it.
struct LedgerText {
  std::string Bytes;  // CP932
  LineEnd End = LineEnd::Cr;
  bool Foreign = false;  // saved by another program
  bool Lossless = true;  // every character has come over
};

// The file's bytes in CP932, and whether another program saved them.
LedgerText TextOf(std::string bytes) {
  LedgerText text;
  bool marked = bytes.starts_with(kUtf8Mark);
  // The header text may stand in quotes, as a spreadsheet that quotes every
  // text writes it.
  std::string_view start = std::string_view(bytes).substr(bytes.starts_with('"') ? 1 : 0);
  if (marked || (start.starts_with(kUtf8DateHeader) && IsUtf8(bytes))) {
    std::string_view utf8 = std::string_view(bytes).substr(marked ? kUtf8Mark.size() : 0);
    text.Bytes = Utf8ToCp932Lossy(utf8);
    // A character without a CP932 form has become "?".
    text.Lossless = std::count(text.Bytes.begin(), text.Bytes.end(), '?') ==
                    std::count(utf8.begin(), utf8.end(), '?');
    text.Foreign = true;
  } else {
    text.Bytes = std::move(bytes);
  }
  text.End = LineEndOf(text.Bytes);
  if (text.End == LineEnd::Lf) text.Foreign = true;
  // The program ends every line with a comma; a spreadsheet writes the
  // header line without the empty column after the last header.
  TextLines lines(text.Bytes, text.End);
  std::string_view first;
  if (!text.Foreign && lines.Next(first) && !first.ends_with(',') &&
      SplitForeignCsvLine(first)[kDateCol] == kDateHeader)
    text.Foreign = true;
  return text;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// An amount as another program may write it, without its grouping commas
// (12800, or 12800.0 from a column of numbers with gaps), grouped as the
// mails give amounts: 12,800. Any other text stays as it is.
std::string GroupedAmount(std::string_view text) {
  std::string_view whole = text.substr(0, text.find('.'));
  std::string_view fraction = text.substr(whole.size());
  bool zeros = std::all_of(fraction.begin() + (fraction.empty() ? 0 : 1), fraction.end(),
                           [](char c) { return c == '0'; });
  if (whole.empty() || !zeros || !std::all_of(whole.begin(), whole.end(), IsDigit) ||
      (whole.size() > 1 && whole[0] == '0'))
    return std::string(text);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(whole[i]);
  }
  return grouped;
}

// Every entry has a payment (the mail reader takes none without one), and
// the anchor line has neither payment nor merchant: such a line is the anchor
// line, whatever its date, and is never taken as an entry.
bool IsAnchorLine(const CsvFields& fields) {
  return fields[kPaymentCol].empty() && fields[kMerchantCol].empty();
}

// The file's text goes to the file in pieces of about this size, so that the
// whole text is never held beside the grid.
constexpr size_t kPieceBytes = size_t{1} << 20;

}  // namespace

std::string LedgerFilePath(const ProgramSettings& settings, std::string_view name) {
  std::string path = settings.CsvDir;
  path.push_back('\\');
  path.append(name);
  return path;
}

bool LedgerFileExists(const ProgramSettings& settings, std::string_view name) {
  return PlainFileExists(LedgerFilePath(settings, name));
}

// The ledger file's text already read goes back to the system this much at a time.
constexpr size_t kGiveBackBytes = size_t{1} << 20;

bool ReadCsv(LedgerGrid& ledger, const ProgramSettings& settings, std::string_view name) {
  LedgerText text = TextOf(ReadFileBytes(LedgerFilePath(settings, name)));
  bool understood = text.Lossless;
  TStringGrid& grid = ledger.StringGrid1;
  bool anchorMarkTaken = false;
  TextLines lines(text.Bytes, text.End);
  std::string_view line;
  size_t kept = 0;  // the bytes before are given back
  while (lines.Next(line)) {
    // The lines are read once, in order: the text read so far goes back.
    size_t at = static_cast<size_t>(line.data() - text.Bytes.data());
    if (at - kept >= kGiveBackBytes) {
      GiveBackBytes(text.Bytes, kept, at);
      kept = at;
    }
    CsvFields fields = text.Foreign ? SplitForeignCsvLine(line) : SplitCsvLine(line);
    if (IsAnchorLine(fields)) {
      // The anchor row's check mark is saved on its line; it returns to the
      // anchor row while the anchor date is the same.
      if (!anchorMarkTaken && kAnchorRow < grid.RowCount() &&
          fields[kDateCol] == grid.Cell(kDateCol, kAnchorRow)) {
        grid.SetCell(kCheckCol, kAnchorRow, fields[kCheckCol]);
        anchorMarkTaken = true;
      }
      continue;
    }
    if (fields[kDateCol].size() < kMinDateBytes) {
      // Of the lines without an entry only the header line is expected.
      if (fields[kDateCol] != kDateHeader) understood = false;
      continue;
    }
    if (text.Foreign) fields[kPaymentCol] = GroupedAmount(fields[kPaymentCol]);
    ledger.WriteCsvRow(fields[kDateCol], fields[kCheckCol], fields[kPaymentCol],
                       settings.MapMerchantName(fields[kMerchantCol]));
  }
  return understood;
}

void WriteCsv(const TStringGrid& grid, KeptFile& file) {
  FileReplacement save(file);
  std::string piece;
  piece.reserve(kPieceBytes + kPieceBytes / 4);
  std::vector<std::string_view> cells;
  for (int row = 0; row < grid.RowCount(); ++row) {
    grid.RowCells(row, cells);
    AppendCsvLine(piece, cells);
    piece.append("\r\n");
    if (piece.size() >= kPieceBytes) {
      save.Write(piece);
      piece.clear();
    }
  }
  save.Write(piece);
  save.Commit();
}

void WriteCsv(const TStringGrid& grid, const ProgramSettings& settings, std::string_view name) {
  KeptFile file(LedgerFilePath(settings, name));
  WriteCsv(grid, file);
}
