// The phrase rules: the engine's knowledge of how certifiers write (compound words, hyphenated
// and bracketed forms, synonyms and standard phrases, words without meaning for coding,
// connectives to be read as AND, WITH, DUE2 or SEC2, category corrections that depend on the rest
// of the line). The rules are a table (phrase_rule_table.cpp) read by one matcher
// (phrase_rules.cpp).
#pragma once

#include "common/base/FixedText.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/token.h"

namespace plox {

// Rewrites the classified token list of one phrase in place, in one pass from its first token:
// - first, a list that starts with the token 1 and holds a token 2 is a numbered list: the 1
//   goes, and one-digit words 2-9 read as AND;
// - at every position P, while P is below the count (read again at each step): the dictionary
//   word rules of the token at P, then every rule of the table in its order against the list as
//   the rules before it left it, then the word rules of whatever token now stands at P;
// - a rule that steps back lowers P for the rules after it, so that the token that moved into
//   the position is examined at the next one; no rule runs at a position before the first token.
// A date that the words spell (month, day, year; the first of the line) is written into
// `date_text`, which is empty on entry. The continuation flags of work_record (lines Ib-Id and
// Part II continue the line above) and first_category3_index (cause_line.h) are read.
void ApplyPhraseRules(TokenList& list, FixedText<kPhraseWidth>& date_text);

// For the check of the matcher: with `every` set, every row that is not found through its first
// word is tried at every position, as if the matcher had no index of what first items read. The
// rules answer alike either way.
void set_phrase_rules_try_every_row(bool every);

}  // namespace plox
