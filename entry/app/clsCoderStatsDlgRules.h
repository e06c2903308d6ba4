// The rules of the coder statistics' range dialog (TCoderStatsDlg), without a toolkit: the two
// date edits (mask "00/00/0000;1; ", shown "  /  /    " when empty) and what each event does.
// The dialog completes when the ending date is accepted; Esc cancels it. Messages go through
// the user-dialog seam; the dates are checked with ValidateDate on the clock given.
#pragma once

#include <string>

#include "common/base/LocalClock.h"

namespace plox {

inline constexpr const char* kCheckRangeCaption = "Enter Range of Dates to Check";
inline constexpr const char* kExportRangeCaption = "Enter Range of Dates to Export";
inline constexpr const char* kYearNotValidMessage = "Year is not valid for Coder Statistics.";
inline constexpr const char* kEndBeforeBeginMessage = "Ending Date cannot be before Beginning Date.";

enum class CoderStatsControl { None, BeginDate, EndDate };

class TCoderStatsDlgRules {
 public:
  static constexpr const char* kMask = "00/00/0000;1; ";
  static constexpr const char* kEmptyDate = "  /  /    ";
  static constexpr int kWidth = 217;
  static constexpr int kHeight = 102;
  static constexpr int kFirstYear = 1990;

  std::string caption = kCheckRangeCaption;
  std::string beginText = kEmptyDate;
  std::string endText = kEmptyDate;
  LocalClock clock = SystemLocalTime;

  // After the beginning date's text changed: ten characters (blanks trimmed) move the focus to
  // the ending date.
  CoderStatsControl BeginDateValChange() const;
  // After the ending date's text changed: ten characters run the ending date's exit at once.
  // True when the dialog closes with OK.
  bool EndDateValChange(CoderStatsControl& focus);
  // Leaving the beginning date (or Enter in it): a date ValidateDate refuses, or one of a year
  // before 1990 ("Year is not valid for Coder Statistics."), empties the field and keeps the
  // focus there (the answer BeginDate); None when the date stands.
  CoderStatsControl BeginDateValExit();
  // Leaving the ending date (or Enter in it): a refused date empties the field as above; an
  // ending before the beginning ("Ending Date cannot be before Beginning Date.") empties it and
  // keeps the focus; otherwise the dialog closes with OK (true).
  bool EndDateValExit(CoderStatsControl& focus);
};

}  // namespace plox
