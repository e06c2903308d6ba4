#include "common/base/LocalClock.h"

#include <ctime>

namespace plox {

LocalDateTime SystemLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

int PresentYear(int twoDigitYear) { return twoDigitYear >= 90 ? 1900 + twoDigitYear : 2000 + twoDigitYear; }

int PresentYearFromClock(const LocalClock& clock) { return PresentYear(clock().year % 100); }

}  // namespace plox
