#include "common/base/LocalClock.h"

#include <gtest/gtest.h>

namespace plox {
namespace {

TEST(PresentYear, FromTheClocksTwoDigitYear) {
  EXPECT_EQ(PresentYear(90), 1990);
  EXPECT_EQ(PresentYear(99), 1999);
  EXPECT_EQ(PresentYear(0), 2000);
  EXPECT_EQ(PresentYear(89), 2089);
  EXPECT_EQ(PresentYearFromClock([] { return LocalDateTime{1995, 6, 1, 0, 0, 0}; }), 1995);
  EXPECT_EQ(PresentYearFromClock([] { return LocalDateTime{2010, 1, 1, 0, 0, 0}; }), 2010);
  // A clock past the century window reads its two digits as the rule says.
  EXPECT_EQ(PresentYearFromClock([] { return LocalDateTime{2090, 1, 1, 0, 0, 0}; }), 1990);
}

}  // namespace
}  // namespace plox
