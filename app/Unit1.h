// The main window's logic, free of any toolkit: the form owns the ledger and
// the program-wide settings, runs the start-up sequence when it is first
// shown, saves the ledger when it closes, and toggles the check mark on a
// press in the check column. A front end creates it and hands it to its main
// window, whose FormHost forwards the window's show, close and mouse-press
// events; the window paints StringGrid1.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "ledger/GridView.h"
#include "ledger/Ledger.h"
#include "settings/Settings.h"

// The window caption, "Dunvel残高表" in CP932.
inline constexpr std::string_view kFormCaption = "Dunvel\x8e\x63\x8d\x82\x95\x5c";
// The application title, "Paldorダウンロード集計表" in CP932: the task-bar name and
// the caption of error boxes.
inline constexpr std::string_view kApplicationTitle =
    "Paldor\x83\x5f\x83\x45\x83\x93\x83\x8d\x81\x5b\x83\x68\x8f\x57\x8c\x76\x95\x5c";
// The font of the window and of the grid, "ＭＳ Ｐゴシック" in CP932.
inline constexpr std::string_view kFormFontName =
    "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
inline constexpr int kFormFontHeight = 12;
inline constexpr int kGridFontHeight = 13;
inline constexpr int kFormLeft = 179;
inline constexpr int kFormTop = 128;
inline constexpr int kFormWidth = 928;
inline constexpr int kFormHeight = 480;

// The header texts "日時", "確認", "支払い", "預金残高", "加盟店名" in CP932.
inline constexpr std::array<std::string_view, 5> kHeaderTexts = {
    "\x93\xfa\x8e\x9e",
    "\x8a\x6d\x94\x46",
    "\x8e\x78\x95\xa5\x82\xa2",
    "\x97\x61\x8b\xe0\x8e\x63\x8d\x82",
    "\x89\xc1\x96\xbf\x93\x58\x96\xbc",
};

// The check mark a toggle sets.
inline constexpr std::string_view kCheckMark = "**";

// What an error box adds when the start-up finds the ledger in use by
// another program, another run of Dunvel among them.
inline constexpr std::string_view kLedgerInUseNote =
    "The ledger is in use by another program, perhaps another Dunvel. "
    "This window will not save it.";

class EInOutError;
class KeptFile;

class TForm1 {
 public:
  // programPath: the program file's full path, beside which the settings file lies.
  explicit TForm1(std::string programPath);
  ~TForm1();
  // StringGrid1 refers to a member: a copy would refer to the original's.
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The show handler: runs the start-up sequence, once. A file error leaves
  // it at the failing stage; the later stages do not run.
  void FormShow();

  // The close handler: writes the grid to the ledger file. It writes nothing
  // when the grid never took over the saved ledger (the start-up sequence did
  // not run, failed before the ledger file was read, or found the ledger held
  // by another run), so that a saved ledger is never replaced by a grid that
  // did not load it. A file error leaves it with the ledger file as it was
  // where the file may be replaced whole (see KeptFile.h). It may run many
  // times in a run; the run's first save keeps the ledger's backup.
  void FormClose();

  // True while the grid holds a check mark toggled since the ledger file was
  // last written.
  bool MarksUnsaved() const { return marksUnsaved_; }

  // A mouse press in the grid: the grid's own handling, then StringGrid1MouseDown.
  void PressGrid(const GridPress& press);

  // The press handler: toggles the check mark of the current row when the
  // current column is the check column.
  void StringGrid1MouseDown(const GridPress& press);

  bool StartUpRan() const { return startUpRan_; }

  LedgerGrid Ledger;
  ProgramSettings Settings;
  TStringGrid& StringGrid1 = Ledger.StringGrid1;

 private:
  void WriteHeaderRow();
  void ReadLedgerFileStage();
  void SetColumnWidths();
  void ScrollToNewest();

  std::string programPath_;
  bool startUpRan_ = false;
  bool ledgerTakenOver_ = false;  // the grid holds the saved ledger (or there was none)
  bool marksUnsaved_ = false;
  // The ledger file, held from the ledger stage to the end of the run.
  std::unique_ptr<KeptFile> ledgerFile_;
};

// The text an error box shows for a message: a period is added when the
// message's last byte sorts after "." (so "File not found" ends in one).
std::string ErrorBoxText(std::string_view message);

// The text for a file error: its message as above, then on lines of their
// own the file's path as the user wrote it and the error's note, if any.
std::string ErrorBoxText(const EInOutError& error);
