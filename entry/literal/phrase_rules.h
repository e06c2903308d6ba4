// The phrase rules: the engine's knowledge of how certifiers write, applied to the classified
// token list of one phrase in a single pass from its first token, with the dictionary word rules
// of each position before and after.
#pragma once

#include "common/base/FixedText.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/token.h"

namespace plox {

// Rewrites the list in place; a date found in the words may be written into `date_text`
// (empty on entry).
void ApplyPhraseRules(TokenList& list, FixedText<kPhraseWidth>& date_text);

}  // namespace plox
