// The world the reliability tests start the program in: the settings every
// start-up reads (an anchor balance of 120,000 on 2008/05/01 and one merchant
// name mapping, beside the folders of the program folder), notification
// mails in both save forms, and the grid's cells, to compare what two
// start-ups show.
#pragma once

#include <string>
#include <vector>

#include "ledger/StringGrid.h"
#include "tests/support/ProgramFolder.h"

// The settings file of the world; extra lines go to the end.
inline void WriteWorldSettings(const ProgramFolder& folder, const std::string& extra = "") {
  folder.WriteSettings(
      "[LastBalance]\r\nLastBalance=120,000\r\nLastBalanceDate=2008/05/01\r\n"
      "[StoreName]\r\n0=ABC SHOP\tCorner shop\r\n" +
      extra);
}

// A notification mail saved as Shift-JIS text: the "Date: " line, other
// header and body lines, the amount line and the merchant line.
inline std::string SjisMail(const std::string& date, const std::string& amount,
                            const std::string& merchant) {
  return "Date: " + date +
         "\r\nFrom: debit-info@tovan-bank.example\r\n\r\n"
         "\x81\x45\x82\xb2\x97\x98\x97\x70\x93\xfa\x8e\x9e\x81\x46"
         "2008/05/12\r\n"
         "\x81\x45\x82\xb2\x97\x98\x97\x70\x8b\xe0\x8a\x7a\x81\x69\x90\xc5\x8d\x9e\x81\x6a\x81"
         "\x46" +
         amount + "\x89\x7e\r\n\x81\x45\x82\xb2\x97\x98\x97\x70\x89\xc1\x96\xbf\x93\x58\x81\x46" +
         merchant + "\r\n\r\n";
}

// The same mail in its raw ISO-2022-JP form, with an ASCII merchant name.
inline std::string JisMail(const std::string& date, const std::string& amount,
                           const std::string& merchant) {
  return "Date: " + date +
         "\r\nFrom: debit-info@tovan-bank.example\r\n\r\n"
         "\x1b\x24\x42\x21\x26\x24\x34\x4d\x78\x4d\x51\x36\x62\x33\x5b\x21\x4a\x40\x47\x39\x7e"
         "\x21\x4b\x21\x27\x1b\x28\x42" +
         amount +
         "\x1b\x24\x42\x31\x5f\x1b\x28\x42\r\n"
         "\x1b\x24\x42\x21\x26\x24\x34\x4d\x78\x4d\x51\x32\x43\x4c\x41\x45\x39\x21\x27\x1b\x28"
         "\x42" +
         merchant + "\r\n\r\n";
}

// Every cell of the grid, row by row.
using GridCells = std::vector<std::vector<std::string>>;

inline GridCells CellsOf(const TStringGrid& grid) {
  GridCells cells(static_cast<size_t>(grid.RowCount()));
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c) cells[r].emplace_back(grid.Cell(c, r));
  return cells;
}
