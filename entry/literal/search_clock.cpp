#include "entry/literal/search_clock.h"

#include <chrono>

namespace plox {

namespace {
SearchClock* installed = nullptr;
}  // namespace

int64_t MonotonicSearchClock::NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SearchClock& search_clock() {
  static MonotonicSearchClock monotonic;
  return installed != nullptr ? *installed : monotonic;
}

void set_search_clock(SearchClock* clock) { installed = clock; }

bool search_clock_installed() { return installed != nullptr; }

bool search_time_up(int64_t start) { return search_clock().NowSeconds() - start >= kSearchSeconds; }

}  // namespace plox
