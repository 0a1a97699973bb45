#include "app/Unit1.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <limits>
#include <utility>

#include "ledger/Balance.h"
#include "ledgerfile/LedgerFile.h"
#include "mailimport/MailReader.h"
#include "platform/DirectorySearch.h"
#include "platform/InOutError.h"
#include "platform/KeptFile.h"

TForm1::TForm1(std::string programPath) : programPath_(std::move(programPath)) {}

TForm1::~TForm1() = default;

void TForm1::FormShow() {
  if (startUpRan_) return;
  startUpRan_ = true;
  WriteHeaderRow();                                   // 1
  Ledger.RowCursor = kAnchorRow;                      // 2
  ReadSettings(programPath_, Settings, StringGrid1);  // 3
  // Listed while the ledger file is read: the listing opens no file. Where
  // the helpers digest the mails, the mails are read meanwhile as well, the
  // ledger file on a thread of its own, and their entries wait for the
  // ledger; elsewhere the threads would only take turns.
  PlainFileList mailFiles = ListMailFolder(Settings);
  const std::launch ledgerThread =
      SearchDigestsAhead() ? std::launch::async | std::launch::deferred : std::launch::deferred;
  std::future<void> ledgerRead = std::async(ledgerThread, [this] { ReadLedgerFileStage(); });  // 4
  ReadMailStage(Ledger, Settings, std::move(mailFiles), std::move(ledgerRead));                // 5
  SetColumnWidths();                                                                           // 6
  Ledger.Tidy();                                                                               // 7
  SortGridByCol(StringGrid1, kDateCol);                                                        // 8
  ComputeBalances(StringGrid1);                                                                // 9
  ScrollToNewest();                                                                            // 10
}

void TForm1::WriteHeaderRow() {
  for (int col = 0; col < static_cast<int>(kHeaderTexts.size()); ++col)
    StringGrid1.SetCell(col, 0, kHeaderTexts[col]);
}

void TForm1::ReadLedgerFileStage() {
  auto ledgerFile = std::make_unique<KeptFile>(LedgerFilePath(Settings, kLedgerFileName));
  try {
    bool understood = true;
    if (LedgerFileExists(Settings, kLedgerFileName))
      understood = ReadCsv(Ledger, Settings, kLedgerFileName);
    // Held after reading: on Windows the hold refuses the run's own reader.
    ledgerFile->Hold();
    // A ledger the grid did not take whole is never changed without its backup.
    if (!understood) ledgerFile->RequireBackup();
  } catch (EInOutError& error) {
    if (error.ErrorCode() == kSharingViolationCode) error.SetNote(kLedgerInUseNote);
    throw;
  }
  ledgerFile_ = std::move(ledgerFile);
  ledgerTakenOver_ = true;
  // The mails' entries are judged against the ledger's: its stamps are
  // indexed here, beside the listing of the mail folder, not by the mail
  // stage's reader at the first mail while the helpers wait. Memory that
  // runs out here fails the start-up as it would at that first mail.
  StringGrid1.IndexKeyColumn();
}

void TForm1::SetColumnWidths() {
  GridView& view = StringGrid1.View();
  view.SetColWidth(0, 130);
  view.SetColWidth(1, 30);
  view.SetColWidth(4, 330);
}

void TForm1::ScrollToNewest() {
  // Used unchanged: a value past the last full page leaves blank space below.
  // Worked out in 64 bits, as a NumberOfRow near the most negative integer
  // would overflow the difference; the top row stays a valid int.
  int64_t top = int64_t{StringGrid1.RowCount()} - Settings.NumberOfRow;
  StringGrid1.View().SetTopRow(
      static_cast<int>(std::clamp<int64_t>(top, 1, std::numeric_limits<int>::max())));
}

void TForm1::FormClose() {
  if (!ledgerTakenOver_) return;
  WriteCsv(StringGrid1, *ledgerFile_);
  marksUnsaved_ = false;
}

void TForm1::PressGrid(const GridPress& press) {
  StringGrid1.View().HandlePress(press, StringGrid1.Shape());
  StringGrid1MouseDown(press);
}

void TForm1::StringGrid1MouseDown(const GridPress&) {
  const GridView& view = StringGrid1.View();
  if (view.Col() != kCheckCol) return;
  int row = view.Row();
  StringGrid1.SetCell(kCheckCol, row, StringGrid1.Cell(kCheckCol, row).empty() ? kCheckMark : "");
  marksUnsaved_ = true;
}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text.push_back('.');
  return text;
}

std::string ErrorBoxText(const EInOutError& error) {
  std::string text = ErrorBoxText(error.what());
  for (const std::string& line : {error.Path(), error.Note()}) {
    if (line.empty()) continue;
    text.push_back('\n');
    text.append(line);
  }
  return text;
}
