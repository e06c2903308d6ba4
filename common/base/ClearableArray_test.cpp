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

}  // namespace
}  // namespace plox
