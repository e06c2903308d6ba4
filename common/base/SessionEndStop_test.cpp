#include "common/base/SessionEndStop.h"

#include <gtest/gtest.h>

namespace plox {
namespace {

// How far a stopped command got, as its message and its log line say it: digits grouped by
// threes, one thing or many by the count (by the total where there is one).
TEST(SessionEndStop, HowFarAndTheWordsOfTheStop) {
  struct Case {
    long count;
    long total;  // -1: none
    const char* text;
  };
  for (const Case& c : {Case{0, -1, "0 certificates"}, Case{1, -1, "1 certificate"}, Case{999, -1, "999 certificates"},
                        Case{1000, -1, "1,000 certificates"}, Case{5470, -1, "5,470 certificates"},
                        Case{1234567, -1, "1,234,567 certificates"}, Case{0, 1, "0 of 1 certificate"},
                        Case{2, 7, "2 of 7 certificates"}, Case{44413, 200000, "44,413 of 200,000 certificates"}}) {
    EXPECT_EQ(c.total < 0 ? CountOf(c.count, "certificate", "certificates")
                          : CountOf(c.count, c.total, "certificate", "certificates"),
              c.text);
  }
  EXPECT_EQ(SessionEndStopMessage("The import", "5,470 certificates", "the rest of ABC1234.E10 was not read"),
            "The import was stopped by the end of the session after 5,470 certificates; the rest of ABC1234.E10 was "
            "not read.");
  EXPECT_EQ(SessionEndStopLogLine("File|Import", "5,470 certificates"),
            "File|Import -- stopped by the end of the session after 5,470 certificates");
}

}  // namespace
}  // namespace plox
