// The whole flow of one run without a window, for memory checkers: a program
// folder with a settings file, mails in both save forms and a saved ledger;
// the start-up sequence, check-mark toggles, the close; then a second
// start-up that must show what the first one saved. Exits with 0 when the
// ledger came back whole, 1 otherwise.
#include <cstdio>
#include <string>

#include "app/Unit1.h"
#include "tests/reliability/World.h"

namespace {

bool Expect(bool holds, const char* what) {
  if (!holds) std::fprintf(stderr, "start-up and close: %s\n", what);
  return holds;
}

bool RunOnce() {
  ProgramFolder folder;
  WriteWorldSettings(folder, "[Position]\r\nNumberOfRow=2\r\n");
  folder.WriteMail("a.txt", SjisMail("Mon, 12 May 2008 15:40:18 +0900", "1,234", "ABC SHOP") +
                                SjisMail("Tue, 13 May 2008 08:15:00 +0900", "560", "Shop, B"));
  folder.WriteMail("b.txt", JisMail("Wed, 14 May 2008 19:02:47 +0900", "9,999", "TOVAN MART"));
  ProgramFolder::WriteFile(folder.NativeLedgerPath(),
                           "2008/05/01,,,120,000,,\r\n"
                           "2008/05/02 10:00:00,**,500,,Saved shop,\r\n"
                           "2008/05/12 15:40:18,,\"1,234\",,Corner shop,\r\n");

  GridCells shown;
  {
    TForm1 first(folder.ProgramPath());
    first.FormShow();
    first.PressGrid({TMouseButton::mbLeft, false, false, true, {1, 3}});
    first.PressGrid({TMouseButton::mbLeft, false, false, true, {1, 2}});
    first.FormClose();
    shown = CellsOf(first.StringGrid1);
  }

  // The next run, once the first has ended.
  TForm1 second(folder.ProgramPath());
  second.FormShow();
  bool ok = Expect(shown.size() == 6, "header, anchor and four entries");
  ok &= Expect(CellsOf(second.StringGrid1) == shown, "the next start shows what was saved");
  ok &= Expect(second.StringGrid1.Cell(kBalanceCol, 5) == "107,707", "the running balance");
  ok &= Expect(second.StringGrid1.Cell(kCheckCol, 2).empty() &&
                   second.StringGrid1.Cell(kCheckCol, 3) == "**",
               "the toggled marks");
  return ok;
}

}  // namespace

int main() {
  return RunOnce() ? 0 : 1;
}
