// The checks of the QUIL editor's fields, without a toolkit: the one-character fields (accepted
// values, what a refused value becomes, the message), the underlying cause, the date and the
// time of injury, and the padding of a typed certificate number. The editor form's change and
// exit handlers call these and move the focus by their answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plox::quil {

// The one-character fields that are checked at every typed change.
enum class QuilCharField { kReject, kQuilReject, kPlaceOfInjury, kMannerOfDeath, kActivity, kAutopsy, kFindings,
                           kTobacco, kPregnancy, kInjuryAtWork };

struct QuilCharRule {
  QuilCharField field;
  const char* accepted;  // the accepted characters; a blank (or an empty field) is always accepted
  char onRefusal;        // what the field becomes on a refused value
  const char* message;   // empty: no check
};

// The rule of a field.
const QuilCharRule& CharRuleOf(QuilCharField field);

struct QuilCharCheck {
  bool accepted = true;
  std::string text;     // the field's text after the check
  std::string message;  // shown when refused
};
// The check of a one-character field's text (empty or one character).
QuilCharCheck CheckCharField(QuilCharField field, std::string_view text);

inline constexpr const char* kUcFormatError = "Error in UC format.";
inline constexpr const char* kThirtyOneDays = "Cannot have 31 days in this month.";
inline constexpr const char* kFebruaryDays = "Cannot have more than 29 days in February.";
inline constexpr const char* kNotLeapYear = "Not a leap year. Cannot have 29 days in Feb.";
inline constexpr const char* kMonthRange = "Month must 1-12 or 99";
inline constexpr const char* kDayRange = "Day must be 1-31 or 99";
inline constexpr const char* kYearRange = "Year must be 1880-year of death.";
inline constexpr const char* kUnknownTime = "Unknown time must be 99:99 or blank";
inline constexpr const char* kHoursRange = "Hours must 00-23 or 99";
inline constexpr const char* kMinutesRange = "Minutes must be 00-59 or 99";

// A letter alone, or a letter followed by digits only in characters 2 to 5.
bool IsValidUC(std::string_view text);
// The exit check of the UC field: empty, or a valid UC of more than 2 characters.
bool UcAcceptedOnExit(std::string_view text);

struct QuilFieldCheck {
  bool valid = true;
  std::string message;  // empty when nothing is to be shown
};
// "MM/DD/YYYY" against the record's data year.
QuilFieldCheck CheckInjuryDate(std::string_view text, int dataYear);
// "HH:MM".
QuilFieldCheck CheckInjuryTime(std::string_view text);
// The exit checks of the date and time fields: empty texts pass; otherwise the check above and a
// text longer than 7 (date) or 4 (time) characters.
QuilFieldCheck InjuryDateOnExit(std::string_view text, int dataYear);
QuilFieldCheck InjuryTimeOnExit(std::string_view text);

// A certificate text shorter than six characters as its integer written with six digits; the
// text itself when it has six or more characters or is not a number.
std::string PadCertificate(std::string_view text);

}  // namespace plox::quil
