// The dictionary word rules: DICT attaches up to two rule codes to a word (RULE1, RULE2, copied
// into the token's rule1 and rule2). A word rule looks at the token's neighbours and the rest of
// the list and, when its condition holds, changes the token's category, attributes or word, or
// the tokens next to it. Most rules take their words and numbers from a rule text: the RULEDATA
// row keyed by the word followed by the code (ACUTE115), cut into words as a plain text.
//
// Known codes: 101-104, 107-118, 202-205, 207-211, 301-303, 401, 402, 404, 801; any other code
// does nothing, and so does a rule whose text is missing or has too few words. Numbers in a rule
// text that do not read as whole numbers count as 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "entry/literal/token.h"

namespace plox {

// The rule text of the word and code cut into words (tokenize_plain): 1 when the row exists.
int load_rule_text(TokenArray& words, int32_t code, std::string_view word, int32_t& count);

// The word rules of the token at the position: when its rule1 is above 0, the rule of that code,
// then the rule of the rule2 of whatever token stands at the position afterwards. A token with
// only rule2 gets no rule.
void apply_word_rules(TokenList& list, int position);

// One word rule on the token at the position (code 103 is skipped for the word MULTIPLE).
void apply_word_rule(TokenList& list, int position, int32_t code);

}  // namespace plox
