/*
 * Runs header lines through ParseMailDate and compares the whole stamp byte for byte. Most tests
 * pass a table of lines and expected stamps to one helper, while the month test builds its lines
 * in a loop. Rows with stray blanks, unknown months or missing parts expect odd text rather than
 * an error, so they fix how the fields are cut. The tests share no state and can run in any order.
 */
#include "mailimport/MailDate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_view_literals;

struct DateCase {
  // A row holding a NUL byte needs the sv suffix, since a view made from a plain literal ends at
  // the first NUL.
  std::string_view line;
  std::string_view stamp;
};

void ExpectStamps(const std::vector<DateCase>& cases) {
  // EXPECT_EQ carries on after a mismatch, so one bad row does not hide later ones.
  for (const DateCase& c : cases)
    EXPECT_EQ(ParseMailDate(c.line), c.stamp) << testing::PrintToString(std::string(c.line));
}

// A one-digit day gains a leading zero, and the zone is not applied to the time.
TEST(MailDate, WellFormedHeadersGiveSortableStamps) {
  ExpectStamps({
      {"Date: Mon, 12 May 2008 15:40:18 +0900", "2008/05/12 15:40:18"},
      {"Date: 5 May 2008 09:03:04 +0900", "2008/05/05 09:03:04"},
      {"Date: Tue, 1 Jan 2008 00:00:00 +0900", "2008/01/01 00:00:00"},
      {"Date: Sun, 31 Aug 2008 23:59:59 +0900", "2008/08/31 23:59:59"},
      {"Date: 12 May 2008 15:40:18 +0900", "2008/05/12 15:40:18"},
      {"Date: Mon,12 May 2008 15:40:18 +0900", "2008/05/12 15:40:18"},
      {"Date: Wed, 4 Jun 2008 09:05:33 +0900 (JST)", "2008/06/04 09:05:33"},
  });
}

// The weekday stays Fri for all twelve months, so it need not match the date.
TEST(MailDate, EveryMonthNameGivesItsNumber) {
  const std::pair<std::string, std::string> months[] = {
      {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Jun", "06"},
      {"Jul", "07"}, {"Aug", "08"}, {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};
  for (const auto& [name, number] : months)
    EXPECT_EQ(ParseMailDate("Date: Fri, 12 " + name + " 2008 15:40:18 +0900"),
              "2008/" + number + "/12 15:40:18");
}

// Four blanks after the comma leave 18 of the 22 bytes, just enough for "12 May 2008 15:40:".
TEST(MailDate, BlanksAndControlBytesAtTheWindowsEndsAreTrimmed) {
  ExpectStamps({
      {"Date: Mon,  12 May 2008 15:40:18 +0900", "2008/05/12 15:40:18"},
      {"Date:   5 May 2008 09:03:04 +0900", "2008/05/05 09:03:04"},
      {"Date: Mon,\t12 May 2008 15:40:18 +0900", "2008/05/12 15:40:18"},
      {"Date: 5 May 2008 09:03:04\0\x1F"sv, "2008/05/05 09:03:04"},
      {"Date: Mon, 12 May \t", "May/05/12"},
      // Blanks beyond those the 22-byte window has to spare push the seconds out.
      {"Date: Mon,    12 May 2008 15:40:18 +0900", "2008/05/12 15:40:"},
      {"Date:    5 May 2008 09:03:04 +0900", "2008/05/05 09:03:0"},
      // Bytes of 0x80 and up are no blanks.
      {"Date: \xA0"
       "5 May 2008 09:03:04 +0900",
       "2008/05/\xA0"
       "5 09:03:04"},
  });
}

// With two blanks after 12, the month is read as " Ma", the year as "May ", and the next nine
// bytes, "2008 15:4", directly follow the day.
TEST(MailDate, MisplacedBlanksShiftTheWindowsWithoutRejection) {
  ExpectStamps({
      {"Date: Mon, 12 May 2008  15:40:18 +0900", "2008/05/12  15:40:1"},
      {"Date: Mon, 12 May  2008 15:40:18 +0900", " 200/05/128 15:40:1"},
      {"Date: Mon, 12  May 2008 15:40:18 +0900", "May / Ma/122008 15:4"},
      // A one-digit hour leaves the time a byte short: blank, 9:03:04, blank.
      {"Date: Mon, 12 May 2008 9:03:04 +0900", "2008/05/12 9:03:04 "},
  });
}

// The lookup is case-sensitive, and a stamp with an unknown name does not sort by month.
TEST(MailDate, AMonthNameOutsideTheTableIsKeptAsItStands) {
  ExpectStamps({
      {"Date: Mon, 12 MAY 2008 15:40:18 +0900", "2008/MAY/12 15:40:18"},
      {"Date: Mon, 12 may 2008 15:40:18 +0900", "2008/may/12 15:40:18"},
      {"Date: Mon, 12 Mai 2008 15:40:18 +0900", "2008/Mai/12 15:40:18"},
  });
}

// In "12 May" no blank follows the month, so the same "May" serves as year and as month 05.
TEST(MailDate, ShortOrStrayHeadersStillGiveAStamp) {
  ExpectStamps({
      {"Date: ", "//"},
      {"Date: Mon, 12 May", "May/05/12"},
      // Only the first three bytes are looked up; the longer name shifts the time.
      {"Date: Mon,5 September 2008 09:03:04 +0900", "2008/09/05 09:0"},
      // The first comma anywhere in the line starts the date.
      {"Date: 5 May 2008 09:03:04 +0900 (JST, Tokyo)", "Toky/Tok/o)"},
  });
}

}  // namespace
