/*
 * Keeps how the dialog was closed beside the edit's text, and turns such a text into a skip value
 * that always lies from 1 to 999.
 */
#include "coding/frontend/clsIntervalRule.h"

#include <cstdlib>

namespace plox::quil {

TIntervalRule::TIntervalRule(const TIntervalDialogRequest& request)
    : caption_(request.caption.empty() ? kIntervalCaption : request.caption),
      label_(request.label.empty() ? kIntervalLabel : request.label),
      edit_(kIntervalMask, kIntervalMaxLength) {
  edit_.SetText(request.preset);
}

void TIntervalRule::Enter() {
  closed_ = true;
  closedBy_ = IntervalClose::Enter;
}

void TIntervalRule::Escape() {
  edit_.SetText(kIntervalEscapeText);
  closed_ = true;
  closedBy_ = IntervalClose::Escape;
}

void TIntervalRule::CloseBox() {
  closed_ = true;
  closedBy_ = IntervalClose::CloseBox;
}

TIntervalDialogAnswer TIntervalRule::Answer() const { return {edit_.Text(), closedBy_}; }

int SkipValueFromText(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 1;
  char* end = nullptr;
  const long value = std::strtol(text.c_str() + first, &end, 10);
  // With no digits strtol leaves end at the start, so "x" gives 1; "12x" gives 12, as what follows
  // the digits is ignored.
  if (end == text.c_str() + first) return 1;
  // The range is checked before the cast to int, so a number too large for long, which strtol
  // clamps, also gives 1.
  return value <= 0 || value > 999 ? 1 : static_cast<int>(value);
}

int AskSkipValue() {
  return SkipValueFromText(RunIntervalDialog({kIntervalCaption, kIntervalLabel, kIntervalEscapeText}).text);
}

}  // namespace plox::quil
