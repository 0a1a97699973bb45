#include "mailimport/MailDate.h"

#include <array>
#include <cstddef>

#include "platform/ByteText.h"

namespace {

// The month names of the header's date, January first; matched byte for byte.
constexpr std::array<std::string_view, 12> MonthAbbrevs = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The date of the header fits in this many bytes after its comma (or after "Date:").
constexpr size_t kDateWindow = 22;
// The month, the year and the time follow the day within this many bytes.
constexpr size_t kMonthWindow = 19;

// Up to count bytes of text from offset; none when offset lies past the end.
std::string_view Window(std::string_view text, size_t offset, size_t count) {
  if (offset >= text.size()) return {};
  return text.substr(offset, count);
}

// The offset of the byte after the first blank, or 0 when there is no blank:
// each window below starts there, so a text without a blank is read from its start.
size_t OffsetAfterFirstBlank(std::string_view text) {
  size_t blank = text.find(' ');
  return blank == std::string_view::npos ? 0 : blank + 1;
}

// "01" to "12" for a month name of the table. A name the table does not hold
// is kept as its own bytes: the stamp then still tells the mails apart, and it
// can never equal the stamp of a mail with a well-formed date.
std::string MonthNumber(std::string_view name) {
  for (size_t i = 0; i < MonthAbbrevs.size(); ++i) {
    if (MonthAbbrevs[i] == name) {
      int month = static_cast<int>(i) + 1;
      return {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10)};
    }
  }
  return std::string(name);
}

}  // namespace

std::string ParseMailDate(std::string_view line) {
  // The date starts after the first comma (the one after a weekday), else
  // after the five bytes of "Date:".
  size_t comma = line.find(',');
  size_t dateStart = comma == std::string_view::npos ? 5 : comma + 1;
  std::string_view date = TrimBlanksAndControls(Window(line, dateStart, kDateWindow));

  // The day runs up to the first blank; with no blank there is no day.
  size_t afterDay = OffsetAfterFirstBlank(date);
  std::string day(date.substr(0, afterDay == 0 ? 0 : afterDay - 1));
  if (day.size() == 1) day.insert(day.begin(), '0');

  // The month is the first three bytes; the year stands after the next blank,
  // and the time is the blank after the year followed by HH:MM:SS.
  std::string_view rest = Window(date, afterDay, kMonthWindow);
  size_t afterMonth = OffsetAfterFirstBlank(rest);
  std::string month = MonthNumber(rest.substr(0, 3));
  std::string_view year = Window(rest, afterMonth, 4);
  std::string_view time = Window(rest, afterMonth + 4, 9);

  std::string stamp;
  stamp.reserve(year.size() + month.size() + day.size() + time.size() + 2);
  stamp.append(year).append("/").append(month).append("/").append(day).append(time);
  return stamp;
}
