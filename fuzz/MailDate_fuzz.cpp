// Fuzz target of the mail date stamp. Any line gives a stamp of bounded size;
// a well-formed "Date: " line, whatever its
// weekday text, blanks, digits and trailing zone, gives exactly the 19-byte
// stamp YYYY/MM/DD HH:MM:SS of its date.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "mailimport/MailDate.h"

namespace {

constexpr size_t kMaxInputBytes = 512;

// The longest stamp: a 4-byte year, a month of 3 bytes (a name the table
// does not hold), a day of up to 21 bytes, the 9-byte time and two slashes.
constexpr size_t kMaxStampBytes = 4 + 3 + 21 + 9 + 2;

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Digits(FuzzInput& in, size_t count) {
  std::string digits;
  for (size_t i = 0; i < count; ++i) digits.push_back(static_cast<char>('0' + in.Below(10)));
  return digits;
}

std::string TwoDigits(size_t value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// Blanks and control bytes that the trim of the date window removes.
std::string ExtraBlanks(FuzzInput& in, size_t count) {
  std::string blanks;
  for (size_t i = 0; i < count; ++i) blanks.push_back(static_cast<char>(in.Below(0x20) + 1));
  return blanks;
}

// Some bytes without a comma (a comma would move the start of the date).
std::string BytesWithoutComma(FuzzInput& in, size_t count) {
  std::string bytes = in.Bytes(count);
  for (char& c : bytes)
    if (c == ',') c = ';';
  return bytes;
}

// Builds a well-formed header line from the input and checks its stamp.
void CheckWellFormedLine(FuzzInput& in) {
  bool weekday = in.Byte() & 1;
  size_t day = 1 + in.Below(31);
  bool padded = day < 10 && (in.Byte() & 1);
  std::string dayText =
      day < 10 && !padded ? std::string(1, static_cast<char>('0' + day)) : TwoDigits(day);
  size_t month = in.Below(12);
  std::string year = Digits(in, 4);
  std::string time =
      TwoDigits(in.Below(24)) + ":" + TwoDigits(in.Below(60)) + ":" + TwoDigits(in.Below(60));
  std::string date = dayText + " " + std::string(kMonths[month]) + " " + year + " " + time;

  std::string line = "Date:";
  // The date must lie in the 22 bytes after the comma, or after "Date:".
  size_t room = 22 - 1 - date.size();
  if (weekday) line += " " + BytesWithoutComma(in, in.Below(12)) + ",";
  line += " " + ExtraBlanks(in, in.Below(room + 1)) + date;
  std::string zone = in.Rest();
  if (!weekday)
    for (char& c : zone)
      if (c == ',') c = ';';
  line += zone;

  std::string stamp = ParseMailDate(line);
  std::string expected = year + "/" + TwoDigits(month + 1) + "/" + TwoDigits(day) + " " + time;
  FUZZ_CHECK(stamp == expected);
  FUZZ_CHECK(stamp.size() == 19);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  std::string_view text = AsText(data, size);
  for (std::string line : {std::string(text), "Date: " + std::string(text)}) {
    std::string stamp = ParseMailDate(line);
    FUZZ_CHECK(stamp.size() <= kMaxStampBytes);
  }
  FuzzInput in(text);
  CheckWellFormedLine(in);
  return 0;
}
