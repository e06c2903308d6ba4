// Dates, durations and number words: the interval text of a cause line (2 WEEKS, 3-4 DAYS,
// 1/5/2009, TWENTY-FIVE YEARS, HISTORY) becomes a three-digit interval code, the unit digit times
// 100 plus the amount:
//   unit digits 0 years, 1 years from 100 on (amount = years - 100), 2 months, 3 weeks (only when
//   the amount is given directly), 4 days, 5 hours, 6 minutes, 9 unit not stated; amount 99 =
//   amount not stated; 772 a history text, 771 a residual text; 999 nothing codable.
// A time-unit class of 10 or more (THESAUR kind T) is a complete code of its own.
//
// Every interval code is within 000-999: a text whose amount cannot be brought into three digits
// (a fraction of zero, an amount too large for its unit, a duration too short to code) is not
// codable and gives 999.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/base/FixedText.h"

namespace plox {

// The interval field of a cause line.
inline constexpr size_t kIntervalWidth = 20;
using IntervalText = FixedText<kIntervalWidth>;
// A date ("mm/dd/yyyy") or clock time ("hh:mm") read from an interval text.
using DateText = FixedText<10>;

inline constexpr int kIntervalNotCodable = 999;
inline constexpr int kIntervalHistory = 772;
inline constexpr int kIntervalResidual = 771;

// 1-12 for a month name (JANUARY or JAN ... DECEMBER or DEC, exact words), 0 otherwise.
int month_number(std::string_view word);

// The time-unit class of a word: the ATTRIB of its THESAUR row of kind T (DAYS#T), -1 when there
// is no row. Classes 0 and 1 are years, 2 months, 3 weeks, 4 days, 5 hours, 6 minutes, other
// values below 10 units that are not converted, 10 or more complete interval codes.
int time_unit_class(std::string_view word);

// The value of a number word: the first prefix of ONE, TWO, TWEN, THREE, THIR, FOUR, FOR, FIVE,
// FIF, SIX, SEVEN, EIGH, NIN, TEN, ELEVEN, TWELVE that the word begins with gives the value; a
// word containing TEEN adds 10, else one containing TY multiplies by 10 (FORTY 40, EIGHTEEN 18,
// TENDER 10). On success the word is replaced by the value in decimal and the answer is 1; else
// 0 and the word is unchanged.
int number_word_value(std::string_view word, int32_t& value);
template <size_t N>
int number_word_value(FixedText<N>& word);

// One entry of a date or duration scan: kind 0 free, '#' a number, '/', '-', '.', ':'
// separators, 'U' a time unit (value: its class), 'A' a number word (value: its value).
struct DateScanEntry {
  char kind = 0;
  int32_t value = 0;
};
inline constexpr int kDateScanEntries = 25;
using DateScan = std::array<DateScanEntry, kDateScanEntries>;

// Reads the text into the entries from the start (at most 25; later items are not read). Digit
// runs become numbers (a value too large for 32 bits stays at the largest 32-bit value); '/' and
// '-' separators; in duration mode a '.' that does not end an abbreviation, in date mode a ':'.
// Words are brought to their unit names (Y, YR, YRS ... YEARS; M, MO MONTHS; W, WE WEEKS; D, DA,
// DY DAYS; H, HO HOURS; MI MINUTES; S, SE SECONDS); a word with a time-unit class becomes a
// unit; in duration mode a number word becomes a number word entry (two in a row are summed:
// TWENTY FIVE is 25); in date mode a month name becomes a number.
void scan_date_text(DateScan& entries, std::string_view text, int duration_mode);
// The kinds of the used entries as a text ("#U", "#/#/#").
std::string_view date_scan_kinds(const DateScan& entries, FixedText<kDateScanEntries>& kinds);

// Up to two dates ("%02d/%02d/%04d", month, day, year) or clock times ("%02d:%02d") read from the
// text into first and second. The first " TO " of the text becomes " - ". Result 1 or 2 when that
// many were found; 0 when none (or when items are left over), 800 when the text names a time
// unit or is a lone number from 0 to 12. Years below 30 are 20yy, 30-99 19yy; a missing year is
// the year of the death date, or the data year of the batch when that is 0.
int parse_date_range(IntervalText& text, DateText& first, DateText& second);

// The interval code of a duration text by the rules over its scan (ranges keep the larger
// amount, two units the larger unit, fractions of a unit are brought to the next smaller unit);
// 999 when the text cannot be read or its amount cannot be coded. The first " TO " of the text
// becomes " - " and its first "?" is removed.
int duration_pattern_code(IntervalText& text);

// An amount of a unit class brought to the largest unit that holds it whole (years, months, days,
// hours, minutes); -1 when the unit cannot be converted, the duration is a minute or less, or it
// is 200 years or more. A negative amount gives the unit's "amount not stated" code (u x 100 +
// 99; 999 for years).
int normalize_duration(int unit, int64_t amount);

// The three-digit interval code of an interval text; `code` receives it as "%03d". The text is
// changed as its reading needs: the first double quote becomes " SECONDS " and the first
// apostrophe " MINUTES " (when the text fits 20 characters), " TO " becomes " - ", a "?" goes.
int interval_code(IntervalText& text, FixedText<3>& code);
int interval_code(IntervalText& text);

// --- Inline definitions -----------------------------------------------------------------------

namespace detail {
// The value in decimal.
FixedText<11> decimal_text(int32_t value);
}  // namespace detail

template <size_t N>
int number_word_value(FixedText<N>& word) {
  int32_t value = 0;
  if (number_word_value(word.View(), value) == 0) return 0;
  word = detail::decimal_text(value).View();
  return 1;
}

}  // namespace plox
