#include "common/base/FixedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// Lengths and comparisons end at the first NUL, whatever the buffer holds after it, for short
// texts (measured in place) and long ones alike.
TEST(FixedText, LengthAndEqualityEndAtTheFirstNul) {
  FixedText<7> a("ABCDEFG");
  a.SetAt(2, '\0');  // "AB", then "DEFG" behind the NUL
  EXPECT_EQ(a.Length(), 2u);
  EXPECT_EQ(FixedText<7>("ABCDEFG").Length(), 7u);
  EXPECT_TRUE(a == FixedText<7>("AB"));
  EXPECT_FALSE(a == FixedText<7>("ABC"));
  EXPECT_FALSE(FixedText<7>("ABC") == a);
  EXPECT_TRUE(FixedText<7>("ABCDEFG") == FixedText<7>("ABCDEFGH"));  // both cut to 7
  FixedText<300> b(std::string(299, 'X'));
  b.SetAt(150, '\0');
  EXPECT_EQ(b.Length(), 150u);
  EXPECT_TRUE(b == FixedText<300>(std::string(150, 'X')));
  EXPECT_FALSE(b == FixedText<300>(std::string(151, 'X')));
}

// Every capacity the records use, every length up to it, a NUL at each place: the length read
// four or eight bytes at a time is the place of the first NUL, and a set text reads back whole
// with NUL bytes after it.
template <size_t N>
void ExpectLengthsOf() {
  SCOPED_TRACE(N);
  for (size_t length = 0; length <= N + 2; ++length) {
    FixedText<N> t;
    const std::string text(length, 'Q');
    EXPECT_EQ(t.Set(text), length <= N);
    EXPECT_EQ(t.Length(), std::min(length, N));
    EXPECT_EQ(t.View(), text.substr(0, N));
    for (size_t i = std::min(length, N); i <= N; ++i) EXPECT_EQ(t.data[i], '\0') << i;
  }
  for (size_t nul = 0; nul < N; ++nul) {
    FixedText<N> t(std::string(N, 'R'));
    t.SetAt(nul, '\0');
    EXPECT_EQ(t.Length(), nul);
  }
}

TEST(FixedText, TheLengthOfEveryShortCapacity) {
  ExpectLengthsOf<1>();
  ExpectLengthsOf<2>();
  ExpectLengthsOf<3>();
  ExpectLengthsOf<4>();
  ExpectLengthsOf<5>();
  ExpectLengthsOf<6>();
  ExpectLengthsOf<7>();
  ExpectLengthsOf<8>();
  ExpectLengthsOf<12>();
  ExpectLengthsOf<16>();
  ExpectLengthsOf<17>();
}

TEST(FixedText, AShortTextSetFromItselfIsSafe) {
  FixedText<6> t("ABCDEF");
  t.Set(t.View().substr(1));
  EXPECT_EQ(t, "BCDEF");
  t.Set(t.View());
  EXPECT_EQ(t, "BCDEF");
}

}  // namespace
}  // namespace plox
