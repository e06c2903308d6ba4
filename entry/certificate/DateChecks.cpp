/*
 * Decides whether a typed date is acceptable and tells the user why when it is not. Both checks
 * first drop unusable text silently, then split it by position, test the calendar, and last
 * compare it with today from the clock. The calendar test comes first so that an impossible date
 * is reported as invalid and not as a future one.
 */
#include "entry/certificate/DateChecks.h"

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"

namespace plox {

namespace {

struct DateParts {
  int month = 0;
  int day = 0;
  int year = 0;
};

DateParts ReadParts(std::string_view text) {
  return {to_long(substring(text, 0, 2)), to_long(substring(text, 3, 2)), to_long(substring(text, 6, 4))};
}

std::string Trimmed(std::string_view text) { return trim_left(trim_right(text)); }

// Silent refusals of both checks: over-long, blank, the empty mask.
bool SilentlyRefused(std::string_view text) {
  // Counts the untrimmed text, so surrounding blanks also use up the ten characters.
  if (text.size() > 10) return true;
  const std::string trimmed = Trimmed(text);
  // The empty mask "  /  /    " loses its outer blanks and becomes "/  /".
  return trimmed.empty() || trimmed == "/  /";
}

// Day 1 to the length of a month 1 to 12; day 29 of February only in a leap year.
bool DayFitsMonth(int month, int day, bool leapYear) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return day >= 1 && day <= 31;
    case 4: case 6: case 9: case 11: return day >= 1 && day <= 30;
    case 2: return day >= 1 && (day < 29 || (day == 29 && leapYear));
    default: return false;
  }
}

}  // namespace

bool IsLeapYearNumber(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsBlankText(std::string& text) {
  text = Trimmed(text);
  return text.empty();
}

CheckToday TodayForDateChecks(const LocalClock& clock) {
  const LocalDateTime now = clock ? clock() : SystemLocalTime();
  // The second modulo keeps the result in 0 to 99 even for a negative year. 2008 gives 8 and so
  // 2008; 1989 gives 89 and so 2089.
  const int twoDigits = ((now.year % 100) + 100) % 100;
  return {now.month, now.day, twoDigits >= 90 ? 1900 + twoDigits : 2000 + twoDigits};
}

bool CheckCertificateDate(std::string_view text, const LocalClock& clock) {
  if (SilentlyRefused(text)) return false;
  const DateParts d = ReadParts(text);
  bool valid = false;
  if (d.month >= 1 && d.month <= 12) {
    // Day 99 goes with any real month, while month 99 below skips the day test altogether, so
    // 99/45/2008 passes.
    valid = d.day == 99 || DayFitsMonth(d.month, d.day, IsLeapYearNumber(d.year));
  } else if (d.month == 99) {
    valid = true;
  }
  const std::string notValid = replace_substring(kNotValidDateFormat, "%s", text, kGeneralLimit);
  if (!valid) {
    ShowMessage(notValid);
    return false;
  }
  const CheckToday today = TodayForDateChecks(clock);
  // Unknown parts cannot make a date late: with today 06/15/2008, 06/99/2008 passes and 06/16/2008
  // does not.
  const bool after = (d.year != 9999 && d.year > today.year) ||
                     (d.year == today.year && ((d.month > today.month && d.month != 99) ||
                                               (d.month == today.month && d.day > today.day && d.day != 99)));
  if (after) {
    ShowMessage(kDateAfterTodayMessage);
    return false;
  }
  if (d.year < today.year && d.year < 1900) {
    ShowMessage(notValid);
    return false;
  }
  return true;
}

bool ValidateDate(std::string text, const LocalClock& clock) {
  if (SilentlyRefused(text)) return false;
  text = Trimmed(text);
  const DateParts d = ReadParts(text);
  // Month or day 99 fails here, because no month has that number or length.
  if (!DayFitsMonth(d.month, d.day, IsLeapYearNumber(d.year))) {
    ShowInfo(text + kNotValidDateSuffix);
    return false;
  }
  const CheckToday today = TodayForDateChecks(clock);
  const bool after = d.year > today.year || (d.year == today.year && d.month > today.month) ||
                     (d.year == today.year && d.month == today.month && d.day > today.day);
  if (after) {
    ShowInfo(kDateAfterTodayMessage);
    return false;
  }
  return true;
}

}  // namespace plox
