// The date checks of the certificate form and of the operator's date ranges.
//
// A date text is mm/dd/yyyy, at most ten characters; month, day and year are read from
// characters 1-2, 4-5 and 7-10 (a part beyond the end of the text reads as 0). Today comes from
// the clock as month, day and two-digit year: 90 and above are 19xx, below 90 20xx (so 00 to 89
// are 2000 to 2089).
//
// - CheckCertificateDate is the form's check (TEditBrowseCert::CheckDate): it accepts the
//   unknown values of a certificate (month 99, day 99, year 9999), refuses years before 1900, and
//   shows plain messages.
// - ValidateDate is the stricter check of the coder-statistics dialog and the listing filter: no
//   unknown values, no lower bound for the year, information boxes.
// Both refuse an over-long text, a blank text and the empty mask "  /  /    " without a message.
#pragma once

#include <string>
#include <string_view>

#include "common/base/LocalClock.h"

namespace plox {

inline constexpr const char* kNotValidDateFormat = "%s is not a valid date.";
inline constexpr const char* kNotValidDateSuffix = " is not a valid date.";
inline constexpr const char* kDateAfterTodayMessage = "Date cannot be after today.";

// The Gregorian leap-year rule.
bool IsLeapYearNumber(int year);

// True when the text is empty once its leading and trailing blanks are removed; the text is
// trimmed in place.
bool IsBlankText(std::string& text);

// Today as the checks read it: month, day and the four-digit year from the clock's two digits.
struct CheckToday {
  int month = 0;
  int day = 0;
  int year = 0;
};
CheckToday TodayForDateChecks(const LocalClock& clock);

// The certificate form's date check (messages through the user-dialog seam).
bool CheckCertificateDate(std::string_view text, const LocalClock& clock);

// The check of a date typed for a range; callers pass a copy of the field's text.
bool ValidateDate(std::string text, const LocalClock& clock = SystemLocalTime);

}  // namespace plox
