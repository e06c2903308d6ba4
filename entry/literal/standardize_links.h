// The calls that the token stage and the cause-line standardization make into three neighbouring
// stages of the engine: the plural forms of the word variants, the date check of the connective
// analysis, and the interval modifier that the line joiner keeps for a line group. Those stages
// live in their own units and link themselves in here (set_standardize_links) when the program
// starts; tests install their own. A call that is not linked answers as "nothing to do": no
// singular form, no valid date, no modifier stored.
#pragma once

#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/durations.h"
#include "entry/literal/token.h"

namespace plox {

struct StandardizeLinks {
  // 1 when the word was changed to a singular form that DICT holds; 0 with the word unchanged.
  int (*depluralize)(FixedText<kTokenWordWidth>& word) = nullptr;
  // 1 when "mm/dd/yyyy" is a valid date that is not in the future (99 stands for an unknown
  // month or day).
  int (*valid_date)(std::string_view date) = nullptr;
  // Stores the interval code of the text as the modifier of the first line group of the line
  // code (the text may be rewritten by the interval reading); `chronic` makes CHRONIC code 703.
  void (*apply_interval_modifier)(IntervalText& interval, int line_code, int chronic) = nullptr;
};

// Replaces every link; a member left null is not linked.
void set_standardize_links(const StandardizeLinks& links);
const StandardizeLinks& standardize_links();

// The linked calls, with their answers when nothing is linked.
int link_depluralize(FixedText<kTokenWordWidth>& word);
int link_valid_date(std::string_view date);
void link_apply_interval_modifier(IntervalText& interval, int line_code, int chronic);

}  // namespace plox
