/*
 * Each check works on the two edit texts in place and answers where the focus belongs; the ending
 * date's answer also says whether the dialog closes. A refused text goes back to the empty mask.
 * The ending date is compared with the beginning date as it stands at that moment, so a correct
 * range depends on the beginning date having been checked first.
 */
#include "entry/app/clsCoderStatsDlgRules.h"

#include <tuple>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "entry/certificate/DateChecks.h"

namespace plox {

namespace {

constexpr size_t kDateLength = 10;

size_t TrimmedLength(const std::string& text) { return trim(text).size(); }

// Year, month and day of a date text, for their order.
std::tuple<int, int, int> DateParts(const std::string& text) {
  return {to_long(substring(text, 6, 4)), to_long(substring(text, 0, 2)), to_long(substring(text, 3, 2))};
}

}  // namespace

CoderStatsControl TCoderStatsDlgRules::BeginDateValChange() const {
  return TrimmedLength(beginText) >= kDateLength ? CoderStatsControl::EndDate : CoderStatsControl::None;
}

bool TCoderStatsDlgRules::EndDateValChange(CoderStatsControl& focus) {
  focus = CoderStatsControl::None;
  if (TrimmedLength(endText) < kDateLength) return false;
  return EndDateValExit(focus);
}

CoderStatsControl TCoderStatsDlgRules::BeginDateValExit() {
  if (!ValidateDate(beginText, clock)) {
    beginText = kEmptyDate;
    return CoderStatsControl::BeginDate;
  }
  if (to_long(substring(beginText, 6, 4)) < kFirstYear) {
    ShowInfo(kYearNotValidMessage);
    beginText = kEmptyDate;
    return CoderStatsControl::BeginDate;
  }
  return CoderStatsControl::None;
}

bool TCoderStatsDlgRules::EndDateValExit(CoderStatsControl& focus) {
  // Set ahead of the checks, so both refusals below keep the focus here.
  focus = CoderStatsControl::EndDate;
  if (!ValidateDate(endText, clock)) {
    endText = kEmptyDate;
    return false;
  }
  // Numbers compared year first: 04/01/2009 comes before 03/10/2010 although its text sorts after
  // it.
  if (DateParts(endText) < DateParts(beginText)) {
    ShowInfo(kEndBeforeBeginMessage);
    endText = kEmptyDate;
    return false;
  }
  focus = CoderStatsControl::None;
  return true;
}

}  // namespace plox
