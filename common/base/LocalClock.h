// The local wall clock as the programs read it: a date and time broken into its parts, and a
// clock function that gives it, so that logs, listings, reports and the header checks work with a
// fixed clock in tests.
#pragma once

#include <functional>

namespace plox {

// A local date and time, as the clock gives it.
struct LocalDateTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
};

using LocalClock = std::function<LocalDateTime()>;

// The system's local time now.
LocalDateTime SystemLocalTime();

// The present year as the header checks read it from the clock's two-digit year: 90 to 99 are
// 1990 to 1999, 00 to 89 are 2000 to 2089.
int PresentYear(int twoDigitYear);
int PresentYearFromClock(const LocalClock& clock = SystemLocalTime);

}  // namespace plox
