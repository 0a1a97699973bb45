#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/TextFile.h"

namespace {

// Bytes given back may read as zeros; every byte outside the range, the
// partial pages at its ends among them, reads as it was, and the text keeps
// its size.
TEST(GiveBackBytes, TheBytesOutsideTheRangeStayAsTheyWere) {
  std::string bytes(std::size_t{5} << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  const std::string before = bytes;
  const std::size_t begin = 100, end = (std::size_t{3} << 20) + 77;
  GiveBackBytes(bytes, begin, end);
  ASSERT_EQ(bytes.size(), before.size());
  EXPECT_EQ(bytes.substr(0, begin), before.substr(0, begin));
  EXPECT_EQ(bytes.substr(end), before.substr(end));
  for (std::size_t i = begin; i < end; ++i)
    if (bytes[i] != before[i] && bytes[i] != '\0') FAIL() << "byte " << i << " became neither";
  // A range past the text's end stops at its end.
  GiveBackBytes(bytes, end, bytes.size() + 4096);
  EXPECT_EQ(bytes.size(), before.size());
}

}  // namespace
