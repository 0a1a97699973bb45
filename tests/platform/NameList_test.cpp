#include "platform/NameList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Blocks of 64 units: a few thousand names fill many of them, some exactly.
constexpr int kSmallBlockBits = 6;
constexpr std::size_t kSmallBlockUnits = std::size_t{1} << kSmallBlockBits;

template <typename Char>
bool InCharacterOrder(const std::basic_string<Char>& a, const std::basic_string<Char>& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](Char x, Char y) {
    return CharacterOrder(x) < CharacterOrder(y);
  });
}

// Names of every length up to a block's, most sharing a prefix, with the
// units that order apart from their values (bytes past 0x7F; UTF-16
// surrogates and the units after them).
template <typename Char>
std::vector<std::basic_string<Char>> SomeNames() {
  const std::vector<Char> units = [] {
    std::vector<Char> u = {Char('a'), Char('b'), Char('m'), Char('0'), Char('9'), Char('.')};
    if constexpr (sizeof(Char) == 1) {
      u.insert(u.end(),
               {static_cast<Char>(0x81), static_cast<Char>(0xE3), static_cast<Char>(0xFF)});
    } else {
      u.insert(u.end(), {Char(0x3042), Char(0xD83D), Char(0xDE00), Char(0xE000), Char(0xFF5E)});
    }
    return u;
  }();
  std::mt19937 random(7);
  std::vector<std::basic_string<Char>> names;
  for (int i = 0; i < 3000; ++i) {
    std::basic_string<Char> name;
    if (i % 5 != 0) name = {Char('m'), Char('a'), Char('i'), Char('l')};
    // Up to a block's units with the NUL that ends the name.
    std::size_t length = name.size() + 1 + random() % (kSmallBlockUnits - 1 - name.size());
    while (name.size() < length) name.push_back(units[random() % units.size()]);
    names.push_back(name);
  }
  // Names that only differ after the units a sort key holds, and a copy.
  names.push_back(std::basic_string<Char>(20, Char('a')) + Char('b'));
  names.push_back(std::basic_string<Char>(20, Char('a')) + Char('a'));
  names.push_back(names.front());
  return names;
}

// Names as mails saved by date are named: a long shared prefix, then units
// of the sort key that every name shares (the dashes, the blank), and many
// names of each day, whose keys are equal.
template <typename Char>
std::vector<std::basic_string<Char>> DatedNames() {
  const char* subjects[] = {"notice", "payment", "payment (2)", "news", "a"};
  std::mt19937 random(11);
  std::vector<std::basic_string<Char>> names;
  for (int i = 0; i < 3000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "mail-202%d-%02d-%02d %s %d.eml", 4 + i % 2,
                  1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28),
                  subjects[random() % 5], i);
    names.emplace_back(name, name + std::strlen(name));
  }
  return names;
}

template <typename Char>
void ExpectSortedInCharacterOrder(std::vector<std::basic_string<Char>> names) {
  NameList<Char, kSmallBlockBits> list;
  for (const auto& name : names) list.Add(name);
  list.Sort();
  std::stable_sort(names.begin(), names.end(), InCharacterOrder<Char>);
  ASSERT_EQ(list.Size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    list.ForgetBefore(i);
    ASSERT_EQ(std::basic_string<Char>(list.Name(i)), names[i]) << "at " << i;
  }
}

TEST(NameList, NamesInManyBlocksSortInTheOrderOfTheirCharacters) {
  ExpectSortedInCharacterOrder(SomeNames<char>());
  ExpectSortedInCharacterOrder(SomeNames<char16_t>());
  ExpectSortedInCharacterOrder(DatedNames<char>());
  ExpectSortedInCharacterOrder(DatedNames<char16_t>());
}

TEST(NameList, ANameTakesAtMostABlockWithItsEnd) {
  NameList<char, kSmallBlockBits> list;
  list.Add(std::string(kSmallBlockUnits - 1, 'x'));
  list.Add("y");
  EXPECT_THROW(list.Add(std::string(kSmallBlockUnits, 'z')), std::length_error);
  list.Sort();
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.Name(0), std::string(kSmallBlockUnits - 1, 'x'));
  EXPECT_EQ(list.Name(1), "y");
}

TEST(NameList, NoNamesSortToAnEmptyList) {
  NameList<char> list;
  list.Sort();
  EXPECT_EQ(list.Size(), 0u);
}

}  // namespace
