// The ledger file through the spreadsheets and scripts its users open it
// in: LibreOffice (headless, with a profile of its own) opens a ledger of
// plain lines, a merchant with a comma and lines in the quoted form with the
// CP932 import filter and saves it back as CSV, in CP932 and UTF-8, with LF
// line ends as it writes them on Linux and with CR LF as it writes them on
// Windows; pandas, where python3 has it, reads and saves it as scripts do.
// The next start must show every entry, mark and balance of the run that
// saved the ledger; and LibreOffice must read the dates and amounts of the
// quoted lines as those of the plain lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "tests/reliability/World.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The import filter options that read a ledger as the program wrote it:
// comma-separated, double quotes around texts, CP932 (LibreOffice's code
// 60), from the first line, and all six columns (five and the empty one
// after the trailing comma) as text, so that time stamps and amounts stay
// as they are.
const char kImportAsText[] = "CSV:44,34,60,1,1/2/2/2/3/2/4/2/5/2/6/2";
// The same, with the columns left to LibreOffice to recognise (Japanese
// conventions, special numbers such as dates detected), as a user who
// opens the file by a double-click gets it.
const char kImportRecognised[] = "CSV:44,34,60,1,,1041,false,true";

// Export options: comma, double quotes, the charset, texts quoted only
// where needed, cells saved as shown.
std::string ExportFilter(int charset) {
  return "csv:Text - txt - csv (StarCalc):44,34," + std::to_string(charset) +
         ",1,,0,false,true,true,false,false";
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Runs LibreOffice headless on file; the converted file lands in out.
void Convert(const fs::path& file, const std::string& importFilter, const std::string& exportFilter,
             const fs::path& out, const fs::path& profile) {
  std::string command = "soffice -env:UserInstallation=file://" + profile.string() +
                        " --headless --infilter='" + importFilter + "' --convert-to '" +
                        exportFilter + "' --outdir " + Quoted(out) + " " + Quoted(file) + " >" +
                        Quoted(out.string() + ".log") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ASSERT_TRUE(fs::exists(out / file.filename().replace_extension(
                                   fs::path(exportFilter.substr(0, exportFilter.find(':'))))))
      << ProgramFolder::ReadFile(out.string() + ".log");
}

std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

// A world of mails whose ledger holds every form of line: plain lines, a
// merchant with a comma, and in the quoted form a merchant with double
// quotes, a raw ISO-2022-JP merchant (it begins with ESC, and its
// characters hold "," and "\"" bytes) and a line longer than 255 bytes.
void WriteWorld(const ProgramFolder& folder) {
  WriteWorldSettings(folder);
  folder.WriteMail("a.txt", SjisMail("Mon, 12 May 2008 15:40:18 +0900", "1,234", "ABC SHOP") +
                                SjisMail("Tue, 13 May 2008 08:15:00 +0900", "560", "Shop, B"));
  folder.WriteMail("b.txt", SjisMail("Wed, 04 Jun 2008 19:30:00 +0900", "12,800", "Cafe \"Mori\""));
  folder.WriteMail("c.txt",
                   JisMail("Thu, 05 Jun 2008 07:02:47 +0900", "9,999", "\x1b$B$,!\"%+\x1b(B"));
  folder.WriteMail("d.txt",
                   SjisMail("Fri, 06 Jun 2008 12:00:00 +0900", "300", std::string(250, 'M')));
}

struct FirstRun {
  GridCells cells;     // what the run showed when it closed
  std::string ledger;  // the ledger its close wrote
};

FirstRun RunAndSave(const ProgramFolder& folder) {
  TForm1 form(folder.ProgramPath());
  form.FormShow();
  for (int row : {2, 4, 5}) form.PressGrid({TMouseButton::mbLeft, false, false, true, {1, row}});
  form.FormClose();
  return {CellsOf(form.StringGrid1), folder.LedgerBytes()};
}

// The ledger's lines.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int QuotedLines(const std::string& ledger) {
  int quoted = 0;
  for (const std::string& line : Lines(ledger)) quoted += line.starts_with("\"2008/") ? 1 : 0;
  return quoted;
}

// What the next start shows with this ledger file, once the earlier run has ended.
GridCells NextStart(const ProgramFolder& folder, const std::string& ledger) {
  ProgramFolder::WriteFile(folder.NativeLedgerPath(), ledger);
  TForm1 next(folder.ProgramPath());
  next.FormShow();
  return CellsOf(next.StringGrid1);
}

std::string WithCrLf(const std::string& lf) {
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  return crlf;
}

TEST(Spreadsheet, ALedgerLibreOfficeSavedBackShowsEveryEntryAndMarkAtTheNextStart) {
  ProgramFolder folder;
  WriteWorld(folder);
  const FirstRun first = RunAndSave(folder);
  ASSERT_EQ(first.cells.size(), 7u) << "header, anchor and five entries";
  EXPECT_EQ(QuotedLines(first.ledger), 3);
  EXPECT_NE(first.ledger.find(",\"Shop, B\",\r\n"), std::string::npos);

  TempFolder work;
  fs::path source = work.Path() / "ledger.csv";
  ProgramFolder::WriteFile(source, first.ledger);
  struct Charset {
    const char* name;
    int code;
  };
  for (const Charset& charset : {Charset{"CP932", 60}, Charset{"UTF-8", 76}}) {
    fs::path out = work.Path() / charset.name;
    Convert(source, kImportAsText, ExportFilter(charset.code), out, work.Path() / "profile");
    const std::string saved = ProgramFolder::ReadFile(out / "ledger.csv");
    ASSERT_EQ(saved.find('\r'), std::string::npos) << "LibreOffice on Linux ends lines at LF";
    EXPECT_NE(saved, first.ledger);
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(charset.name) + (crlf ? ", CR LF" : ", LF"));
      EXPECT_EQ(NextStart(folder, crlf ? WithCrLf(saved) : saved), first.cells);
    }
  }
}

// "2008/05/12 15:40:18" as LibreOffice gives a date's value: 2008-05-12T15:40:18.
std::string DateValue(const std::string& stamp) {
  std::string value = stamp;
  value[4] = value[7] = '-';
  value[10] = 'T';
  return value;
}

std::string AmountValue(std::string amount) {
  std::erase(amount, ',');
  return amount;
}

TEST(Spreadsheet, LibreOfficeReadsTheDatesAndAmountsOfQuotedLinesAsThoseOfPlainLines) {
  ProgramFolder folder;
  WriteWorld(folder);
  const FirstRun first = RunAndSave(folder);
  ASSERT_EQ(QuotedLines(first.ledger), 3);
  TempFolder work;
  fs::path source = work.Path() / "ledger.csv";
  ProgramFolder::WriteFile(source, first.ledger);
  Convert(source, kImportRecognised, "fods", work.Path() / "fods", work.Path() / "profile");
  std::string cells = Output("python3 " DUNVEL_TEST_DATA "/spreadsheet_cells.py " +
                             Quoted(work.Path() / "fods" / "ledger.fods"));
  std::vector<std::string> rows = Lines(cells);
  const std::vector<std::string> lines = Lines(first.ledger);
  ASSERT_GE(rows.size(), first.cells.size()) << cells;
  for (size_t r = 2; r < first.cells.size(); ++r) {
    SCOPED_TRACE(lines[r]);
    std::vector<std::string> row;
    std::istringstream in(rows[r]);
    for (std::string cell; std::getline(in, cell, '\t');) row.push_back(cell);
    ASSERT_GE(row.size(), 3u);
    EXPECT_EQ(row[0], "date:" + DateValue(first.cells[r][kDateCol]));
    EXPECT_EQ(row[2], "float:" + AmountValue(first.cells[r][kPaymentCol]));
  }
}

// The first of the Python 3 on the path and the system's own (where Debian's
// python3-pandas goes) that has pandas; empty when neither has it.
std::string PythonWithPandas() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    std::string probe = std::string(python) + " -c 'import pandas' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return python;
  }
  return {};
}

TEST(Spreadsheet, ALedgerAScriptSavedBackShowsEveryEntryAndMarkAtTheNextStart) {
  const std::string python = PythonWithPandas();
  if (python.empty()) GTEST_SKIP() << "no python3 has pandas";
  ProgramFolder folder;
  WriteWorld(folder);
  const FirstRun first = RunAndSave(folder);
  TempFolder work;
  fs::path source = work.Path() / "ledger.csv";
  ProgramFolder::WriteFile(source, first.ledger);
  for (const char* mode : {"text", "numbers"}) {
    SCOPED_TRACE(mode);
    fs::path saved = work.Path() / (std::string(mode) + ".csv");
    std::string command = python + " " DUNVEL_TEST_DATA "/pandas_round_trip.py " + Quoted(source) +
                          " " + Quoted(saved) + " " + mode;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(NextStart(folder, ProgramFolder::ReadFile(saved)), first.cells);
  }
}

}  // namespace
