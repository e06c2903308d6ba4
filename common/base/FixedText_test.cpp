#include "common/base/FixedText.h"

#include <gtest/gtest.h>

namespace plox {
namespace {

TEST(FixedText, CutsAtCapacityAndStaysTerminated) {
  FixedText<4> t;
  static_assert(sizeof(t) == 5);
  EXPECT_TRUE(t.Empty());
  EXPECT_FALSE(t.Set("ABCDEF"));
  EXPECT_EQ(t.View(), "ABCD");
  EXPECT_EQ(t.data[4], '\0');
  EXPECT_TRUE(t.Set("AB"));
  EXPECT_EQ(t.data[2], '\0');
  EXPECT_EQ(t.data[3], '\0');
  EXPECT_FALSE(t.Append("CDE"));
  EXPECT_EQ(t, "ABCD");
  EXPECT_FALSE(t.Append('X'));
  t.SetAt(9, 'Z');  // outside: ignored
  EXPECT_EQ(t.At(9), '\0');
  t.Clear();
  EXPECT_EQ(t.Length(), 0u);
}

TEST(FixedText, SelfOverlappingSetIsSafe) {
  FixedText<8> t("ABCDEFGH");
  t.Set(t.View().substr(2));
  EXPECT_EQ(t, "CDEFGH");
}

}  // namespace
}  // namespace plox
