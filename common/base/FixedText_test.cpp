#include "common/base/FixedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// Capacities measured eight bytes at a time from the start (and one past them, measured by the
// library): every length and every place of the first NUL, against the library's measure.
TEST(FixedText, TheLengthOfEveryMiddlingCapacity) {
  ExpectLengthsOf<20>();
  ExpectLengthsOf<23>();
  ExpectLengthsOf<24>();
  ExpectLengthsOf<31>();
  ExpectLengthsOf<64>();
  ExpectLengthsOf<95>();
  ExpectLengthsOf<96>();
  ExpectLengthsOf<97>();
  FixedText<40> t(std::string(40, 'S'));
  for (size_t nul = 40; nul-- > 0;) {
    t.data[nul] = '\0';
    EXPECT_EQ(t.Length(), strnlen(t.data, 40)) << nul;
  }
}

// The short copy against a character loop, for every length up to 16, every place of a NUL and
// none, and for pieces that lie at the end of their buffer (so that nothing past them is read).
TEST(FixedText, ShortPiecesCopyUpToTheirFirstNul) {
  for (size_t n = 0; n <= 16; ++n) {
    for (size_t nul = 0; nul <= n; ++nul) {  // nul == n: none
      std::string piece(n, ' ');
      for (size_t i = 0; i < n; ++i) piece[i] = static_cast<char>('A' + (i * 7 + n) % 26);
      if (nul < n) piece[nul] = '\0';
      std::string slow(16, '#');
      size_t expected = 0;
      while (expected < n && piece[expected] != '\0') {
        slow[expected] = piece[expected];
        ++expected;
      }
      std::string fast(16, '#');
      const std::string copy = piece;  // a buffer of exactly n bytes
      EXPECT_EQ(CopyShortUpToNul(copy.data(), n, fast.data()), expected) << n << " " << nul;
      EXPECT_EQ(fast, slow) << n << " " << nul;
    }
  }
}

// A short text set from every piece of a varied text, and from every piece of itself (which
// the copy reads whole before it writes): the text reads back as the piece, NUL bytes after it.
template <size_t N>
void ExpectEveryPieceSets() {
  SCOPED_TRACE(N);
  const std::string source = "THE QUICK BROWN FOX JUMPS";
  for (size_t from = 0; from <= source.size(); ++from) {
    for (size_t length = 0; from + length <= source.size(); ++length) {
      const std::string piece = source.substr(from, length);
      FixedText<N> t(std::string(N, '#'));
      EXPECT_EQ(t.Set(piece), length <= N);
      EXPECT_EQ(t.View(), piece.substr(0, N)) << from << " " << length;
      for (size_t i = std::min(length, N); i <= N; ++i) EXPECT_EQ(t.data[i], '\0') << i;
    }
  }
  for (size_t from = 0; from <= N; ++from) {
    for (size_t length = 0; from + length <= N; ++length) {
      FixedText<N> t(source.substr(0, N));
      const std::string expected = source.substr(0, N).substr(from, length);
      t.Set(t.View().substr(from, length));
      EXPECT_EQ(t.View(), expected) << from << " " << length;
    }
  }
}

TEST(FixedText, ShortTextsSetFromEveryPiece) {
  ExpectEveryPieceSets<1>();
  ExpectEveryPieceSets<3>();
  ExpectEveryPieceSets<4>();
  ExpectEveryPieceSets<7>();
  ExpectEveryPieceSets<8>();
  ExpectEveryPieceSets<9>();
  ExpectEveryPieceSets<12>();
  ExpectEveryPieceSets<15>();
  ExpectEveryPieceSets<16>();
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
