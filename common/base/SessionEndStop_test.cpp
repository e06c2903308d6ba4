#include "common/base/SessionEndStop.h"

#include <gtest/gtest.h>

namespace plox {
namespace {

TEST(SessionEndStopTest, CountsAndSentences) {
  struct Case {
    long long n;
    const char* grouped;
    const char* counted;
  };
  for (const Case& c : {Case{0, "0", "0 certificates"}, Case{1, "1", "1 certificate"}, Case{999, "999", "999 certificates"},
                        Case{1000, "1,000", "1,000 certificates"}, Case{5470, "5,470", "5,470 certificates"},
                        Case{200000, "200,000", "200,000 certificates"}, Case{1234567, "1,234,567", "1,234,567 certificates"},
                        Case{-4200, "-4,200", "-4,200 certificates"}}) {
    EXPECT_EQ(GroupedCount(c.n), c.grouped) << c.n;
    EXPECT_EQ(CountOf(c.n, "certificate"), c.counted) << c.n;
  }
  EXPECT_EQ(SessionEndStopMessage("The import", "5,470 certificates", "the rest of ABC1234.E10 was not read"),
            "The import was stopped by the end of the session after 5,470 certificates; the rest of ABC1234.E10 was "
            "not read.");
  EXPECT_EQ(SessionEndStopLogText("File|Import", "5,470 certificates"),
            "File|Import -- stopped by the end of the session after 5,470 certificates");
}

}  // namespace
}  // namespace plox
