#include "common/base/ClearableArray.h"

#include <gtest/gtest.h>

#include <string>

namespace plox {
namespace {

struct Entry {
  std::string text;
  int value = -1;
};

bool AllEmpty(const ClearableArray<Entry, 8>& a) {
  for (const Entry& e : a)
    if (!e.text.empty() || e.value != -1) return false;
  return true;
}

TEST(ClearableArray, ClearEmptiesEveryEntryWrittenByAnyRoute) {
  ClearableArray<Entry, 8> a;
  EXPECT_TRUE(AllEmpty(a));

  a[5].value = 1;  // a write past entries never written
  a.Clear();
  EXPECT_TRUE(AllEmpty(a));

  a[2] = {"TWO", 2};
  ClearableArray<Entry, 8> copy = a;  // a copy knows what it holds
  copy[0].text = "ZERO";
  copy.Clear();
  EXPECT_TRUE(AllEmpty(copy));
  EXPECT_EQ(a[2].text, "TWO");

  for (Entry& e : a) e.value = 7;  // writes through the iterators
  a.Clear();
  EXPECT_TRUE(AllEmpty(a));

  Entry* last = &a[7];
  last->text = "SEVEN";  // through a reference kept after the access
  a.Clear();
  EXPECT_TRUE(AllEmpty(a));
}

// A copy holds every entry of its source, and the entries it held before that the source does
// not hold are empty: a copy over more written entries, over fewer, into a new array and onto
// itself.
TEST(ClearableArray, ACopyHoldsItsSourceEntryForEntry) {
  auto entries = [](const ClearableArray<Entry, 8>& a) {
    std::string out;
    for (const Entry& e : a) out += e.text + ":" + std::to_string(e.value) + " ";
    return out;
  };
  ClearableArray<Entry, 8> few;
  few[1] = {"ONE", 1};
  ClearableArray<Entry, 8> many;
  for (int i = 0; i < 6; ++i) many[static_cast<size_t>(i)] = {"M", i};

  ClearableArray<Entry, 8> target = many;
  EXPECT_EQ(entries(target), entries(many));
  target = few;  // over more written entries: those past the source's are emptied
  EXPECT_EQ(entries(target), ":-1 ONE:1 :-1 :-1 :-1 :-1 :-1 :-1 ");
  target.Clear();
  EXPECT_TRUE(AllEmpty(target));
  target = many;  // over fewer
  EXPECT_EQ(entries(target), entries(many));
  const ClearableArray<Entry, 8>& same = target;
  target = same;
  EXPECT_EQ(entries(target), entries(many));
  target = ClearableArray<Entry, 8>();
  EXPECT_TRUE(AllEmpty(target));
  target[7] = {"SEVEN", 7};  // what the copy wrote counts for the next clear
  target.Clear();
  EXPECT_TRUE(AllEmpty(target));
}

}  // namespace
}  // namespace plox
