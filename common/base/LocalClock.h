// The local wall clock as the programs read it: a date and time broken into its parts, and a
// clock function that gives it, so that logs, listings and reports can be written with a fixed
// clock in tests.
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

}  // namespace plox
