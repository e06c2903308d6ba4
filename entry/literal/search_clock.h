// The clock that bounds the term search of a position. It counts whole seconds on a monotonic
// clock, so the bound holds across midnight and across changes of the system time; tests put a
// clock of their own in its place.
#pragma once

#include <cstdint>

namespace plox {

class SearchClock {
 public:
  virtual ~SearchClock() = default;
  // Whole seconds since an arbitrary fixed start; never goes back.
  virtual int64_t NowSeconds() = 0;
};

// The monotonic clock of the system.
class MonotonicSearchClock : public SearchClock {
 public:
  int64_t NowSeconds() override;
};

// The clock in use (the monotonic clock unless a test installed another).
SearchClock& search_clock();
// nullptr goes back to the monotonic clock. The caller keeps the clock alive while it is set.
void set_search_clock(SearchClock* clock);
// True while a clock other than the monotonic one is set.
bool search_clock_installed();

// Sets a clock for the lifetime of the object.
class ScopedSearchClock {
 public:
  explicit ScopedSearchClock(SearchClock& clock) { set_search_clock(&clock); }
  ~ScopedSearchClock() { set_search_clock(nullptr); }
  ScopedSearchClock(const ScopedSearchClock&) = delete;
  ScopedSearchClock& operator=(const ScopedSearchClock&) = delete;
};

// A clock for tests: reads `now`, then advances it by `step` seconds.
class FakeSearchClock : public SearchClock {
 public:
  int64_t NowSeconds() override {
    ++reads;
    const int64_t t = now;
    now += step;
    return t;
  }
  int64_t now = 0;
  int64_t step = 0;
  int reads = 0;
};

// The search of one position stops once this many seconds have passed since it started.
inline constexpr int64_t kSearchSeconds = 3;

// True when kSearchSeconds or more have passed on the search clock since `start` (whole seconds).
bool search_time_up(int64_t start);

}  // namespace plox
