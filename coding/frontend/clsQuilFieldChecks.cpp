/*
 * Decides from the text alone whether what was typed into an editor field is acceptable, and what
 * to show if it is not. One-character fields are looked up in a constant table of rules, while
 * dates and times have their characters screened by one helper and their parts read as numbers by
 * another. The exit checks wrap the plain date and time checks and add a minimum length. Nothing
 * is kept between calls, so the functions may be called in any order.
 */
#include "coding/frontend/clsQuilFieldChecks.h"

#include <array>
#include <cstdio>

namespace plox::quil {

namespace {

constexpr const char* kYnu = "Must be in range:\n   (Y, N, or U).";

// CharRuleOf falls back to the row at index 1, whose empty message means no check, so that row
// must keep its place. The other rows are found by their field.
constexpr std::array<QuilCharRule, 10> kCharRules = {{
    {QuilCharField::kReject, "1234569", ' ', "Error in Reject.  Must be in range:\n          (1-6,9 or blank)."},
    {QuilCharField::kQuilReject, "", ' ', ""},
    {QuilCharField::kPlaceOfInjury, "0123456789", ' ',
     "Error in Place of Inj.  Must be in range:\n            (0-9 or blank)."},
    {QuilCharField::kMannerOfDeath, "NASHPC", ' ', "Error in MOD.  Must be in range:\n N, A, S, H, P, C or blank)."},
    {QuilCharField::kActivity, "0123489", ' ', "Error in Activity.  Must be in range:\n          (0-4,8,9 or blank)."},
    {QuilCharField::kAutopsy, "YNU", ' ', kYnu},
    {QuilCharField::kFindings, "XYNU", ' ', kYnu},
    {QuilCharField::kTobacco, "YNPCU", ' ', "Must be in range:\n   (Y, N, P, C or U)."},
    {QuilCharField::kPregnancy, "1234789", '9', "Error in Pregnancy.\n  Must be in range:\n        (1-4, 7-9)."},
    {QuilCharField::kInjuryAtWork, "YNXU", ' ', kYnu},
}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A part of a date or time as a number: leading blanks skipped, then digits to its end; -1 for
// anything else (an empty part, a blank after a digit).
int PartValue(std::string_view text, size_t from, size_t width) {
  // Must come before substr, which throws when the start lies past the end of a half-typed text:
  // "01" has no day part at index 3.
  if (from >= text.size()) return -1;
  std::string_view part = text.substr(from, width);
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  if (part.empty()) return -1;
  int value = 0;
  for (char c : part) {
    if (!IsDigit(c)) return -1;
    // Cannot overflow: the callers pass parts of at most five characters, so the value stays at or
    // below 99999.
    value = value * 10 + (c - '0');
  }
  return value;
}

// Step 1 of the date and time checks: blanks skipped, digits counted, anything else refused.
// Answers -1 for a refused character, else the number of digits.
int DigitsOutside(std::string_view text, size_t separator1, size_t separator2) {
  int digits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A time passes npos as its second separator, which no index can equal.
    if (i == separator1 || i == separator2 || text[i] == ' ') continue;
    if (!IsDigit(text[i])) return -1;
    ++digits;
  }
  return digits;
}

// A field's text holds nothing but blanks and its separators.
bool IsEmptyField(std::string_view text, char separator) {
  for (char c : text)
    if (c != ' ' && c != separator) return false;
  return true;
}

}  // namespace

const QuilCharRule& CharRuleOf(QuilCharField field) {
  for (const QuilCharRule& rule : kCharRules)
    if (rule.field == field) return rule;
  return kCharRules[1];
}

QuilCharCheck CheckCharField(QuilCharField field, std::string_view text) {
  const QuilCharRule& rule = CharRuleOf(field);
  QuilCharCheck check;
  check.text = std::string(text);
  // Blank and empty pass here because the accepted lists do not name the blank.
  if (*rule.message == '\0' || text.empty() || text == " ") return check;
  // A text of two or more characters fails this test and is refused, even if each character is in
  // the list.
  if (text.size() == 1 && std::string_view(rule.accepted).find(text[0]) != std::string_view::npos) return check;
  check.accepted = false;
  check.text = std::string(1, rule.onRefusal);
  check.message = rule.message;
  return check;
}

bool IsValidUC(std::string_view text) {
  // A small letter counts too, and characters after the fifth are not looked at.
  if (text.empty() || !IsLetter(text[0])) return false;
  for (size_t i = 1; i < text.size() && i < 5; ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}

// An empty field may be left though IsValidUC refuses it, while "I2" is a valid UC but too short
// to leave.
bool UcAcceptedOnExit(std::string_view text) { return text.empty() || (IsValidUC(text) && text.size() > 2); }

QuilFieldCheck CheckInjuryDate(std::string_view text, int dataYear) {
  const int digits = DigitsOutside(text, 2, 5);
  // A refused character carries no message, unlike a part out of range.
  if (digits < 0) return {false, {}};
  if (digits == 0) return {true, {}};
  const int month = PartValue(text, 0, 2);
  const int day = PartValue(text, 3, 2);
  const int year = PartValue(text, 6, 4);
  const bool monthRight = month == 99 || (month >= 1 && month <= 12);
  const bool dayRight = day == 99 || (day >= 1 && day <= 31);
  const bool yearRight = year == 9999 || (year >= 1880 && year <= dataYear);
  // A missing part arrives as -1 and fails its range. Month is reported before day and day before
  // year, so "00/40/3000" gives only the month message.
  if (!monthRight) return {false, kMonthRange};
  if (!dayRight) return {false, kDayRange};
  if (!yearRight) return {false, kYearRange};
  if ((month == 4 || month == 6 || month == 9 || month == 11) && day == 31) return {false, kThirtyOneDays};
  if (month == 2 && day > 29) return {false, kFebruaryDays};
  // 1900 is the one year from 1880 to 2099 that divides by four without being a leap year; 2000 is
  // one and passes.
  if (month == 2 && day == 29 && (year % 4 != 0 || year == 1900)) return {false, kNotLeapYear};
  return {true, {}};
}

QuilFieldCheck CheckInjuryTime(std::string_view text) {
  const int digits = DigitsOutside(text, 2, std::string_view::npos);
  if (digits < 0) return {false, {}};
  if (digits == 0) return {true, {}};
  const int hours = PartValue(text, 0, 2);
  const int minutes = PartValue(text, 3, 2);
  const bool hoursRight = hours == 99 || (hours >= 0 && hours <= 23);
  const bool minutesRight = minutes == 99 || (minutes >= 0 && minutes <= 59);
  if (hoursRight && minutesRight) {
    // "99:30" is refused although each half is in range by itself: 99 must stand in both halves or
    // in neither.
    if ((hours == 99) != (minutes == 99)) return {false, kUnknownTime};
    return {true, {}};
  }
  return {false, hoursRight ? kMinutesRange : kHoursRange};
}

QuilFieldCheck InjuryDateOnExit(std::string_view text, int dataYear) {
  // Must precede the length test, which would refuse a bare "  /  /" of six characters.
  if (IsEmptyField(text, '/')) return {true, {}};
  QuilFieldCheck check = CheckInjuryDate(text, dataYear);
  if (check.valid && text.size() <= 7) check.valid = false;
  return check;
}

QuilFieldCheck InjuryTimeOnExit(std::string_view text) {
  if (IsEmptyField(text, ':')) return {true, {}};
  QuilFieldCheck check = CheckInjuryTime(text);
  // "12:0" reads as 12 hours and 0 minutes and passes the check, so only its length of four
  // refuses it here, with no message.
  if (check.valid && text.size() <= 4) check.valid = false;
  return check;
}

std::string PadCertificate(std::string_view text) {
  if (text.size() >= 6) return std::string(text);
  // " 42" becomes "000042" since leading blanks are skipped, while "4X" and an empty text give -1
  // and come back as typed.
  const int value = PartValue(text, 0, text.size());
  if (value < 0) return std::string(text);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", value);
  return digits;
}

}  // namespace plox::quil
