#include "entry/literal/text_key_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace plox {
namespace {

// Keys that differ in one character, in their length, or only past the eighth byte, keys on
// either side of the length kept inside a row, a key of blanks, an empty key, and enough keys to
// make the table grow many times: every key finds its first value, and a key that was never
// added finds nothing.
TEST(TextKeyTableTest, FindsTheFirstValueOfEveryKeyAndNothingElse) {
  TextKeyTable<int> table;
  std::map<std::string, int> expected;
  auto add = [&](const std::string& key, int value) {
    const bool isNew = expected.emplace(key, value).second;
    EXPECT_EQ(table.Add(key, value), isNew) << key;
  };
  add("", 1);
  add("A__", 2);
  add("A_", 3);
  add("AB_", 4);
  add("HEARTFAILURE", 5);
  add("HEARTFAILURF", 6);
  add("HEARTFAILUR", 7);
  add("   ", 8);
  add("A__", 9);           // again: the first value stays
  add("HEARTFAILURE", 10);  // again
  for (int i = 0; i < 5000; ++i) add("KEY" + std::to_string(i * 7919), 100 + i);
  add(std::string(80, 'Z'), 11);
  const size_t inRow = TextKeyTable<int>::kShortKey;
  add(std::string(inRow, 'Q'), 12);
  add(std::string(inRow + 1, 'Q'), 13);
  add(std::string(inRow - 1, 'Q') + "R", 14);
  add(std::string(inRow, 'Q') + "R", 15);

  EXPECT_EQ(table.Size(), expected.size());
  for (const auto& [key, value] : expected) {
    const auto* row = table.Find(key);
    ASSERT_NE(row, nullptr) << key;
    EXPECT_EQ(row->value, value) << key;
    EXPECT_EQ(table.KeyOf(*row), key);
  }
  for (const std::string missing : {"A", "B__", "HEARTFAILUREE", "  ", "KEY1", "KEY7918", "Z"})
    EXPECT_EQ(table.Find(missing), nullptr) << missing;
  for (size_t n : {inRow - 1, inRow + 2, size_t{79}, size_t{81}})
    EXPECT_EQ(table.Find(std::string(n, n < 50 ? 'Q' : 'Z')), nullptr) << n;

  size_t keys = 0;
  table.ForEachKey([&](std::string_view k) {
    EXPECT_EQ(expected.count(std::string(k)), 1u) << k;
    ++keys;
  });
  EXPECT_EQ(keys, expected.size());

  table.Clear();
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_EQ(table.Find("A__"), nullptr);
  EXPECT_EQ(table.Find(""), nullptr);
}

}  // namespace
}  // namespace plox
