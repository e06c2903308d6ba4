// The position look-up: turns each position of the line being coded (a short token array) into a
// dictionary term and an entity number, and stores the results in the term slots. A position
// that is not found whole is searched, within a time bound, over the phrases that leaving out
// optional words, thesaurus synonyms, abbreviations, singular forms and swapped neighbours give;
// a candidate is refused when the words left out change its meaning. Fallbacks and the modifier
// rules (C, CHRONIC, HISTORY, units of time, LATE EFFECT) follow.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/search_clock.h"
#include "entry/literal/token.h"

namespace plox {

// A term of a slot, or an entity number with "&" and a three-digit modifier.
using TermText = FixedText<80>;
using EntityNumber = FixedText<6>;

// LookupTerm of a whole line (the phrase replaced by the key text found through a fallback, the
// entity number always written, the attribute only on a hit), with the answer of each text kept
// for the run while the tables stay as they are: a line comes back in every coding pass of its
// certificate, and many in other certificates. The position look-up keeps the answers of whole
// positions and of its search candidates so too. With the trace log on every look-up runs, so
// that its lines are written.
void lookup_term_kept(FixedText<kPhraseWidth>& phrase, EntityNumber& ern, std::string& attribute);

// Codes the positions in use (at most 12; 4 with the injury flag) into the slots of the line
// group being coded, or into the injury slots.
void code_positions(int lineCode, int injury);

// Looks up one position. `position` is its index in the line (-1: a plain look-up without
// fallbacks and modifier rules). The array may be left reordered: pass a copy. The term receives
// the text looked up (or the modified entity number), the ern the entity number, "999999" when
// nothing was found.
void lookup_position(TokenArray& tokens, TermText& term, EntityNumber& ern, int position, int lineCode, int injury);

// Counting the neighbouring pairs of equal category from 1, swaps pair n - 1 (when n > 1) and
// pair n.
void swap_equal_category_pair(TokenArray& tokens, int count, int n);
// The words left out of a found term change its meaning (by the term's attribute).
bool has_site_qualifier(std::string_view attribute, std::string_view fullPhrase);
bool has_traumatic_word(std::string_view attribute, std::string_view fullPhrase);

// What the last lookup_position did, for tests and measurements.
struct PositionSearchStats {
  int64_t candidates = 0;  // candidates built
  int64_t lookups = 0;     // candidates looked up in the dictionary
  bool timedOut = false;   // the search stopped at the time bound
};
const PositionSearchStats& last_position_search();
// How many searches of the run so far stopped at the time bound.
uint64_t position_searches_timed_out();

// Above how many candidates the search is walked as a tree that rules candidates out by their
// words, the ends of their keys and their lengths before it tries them, rather than taking its
// candidates in turn (the answer is the same either way; a negative value goes back to the
// engine's own).
void set_search_word_checks_from(double candidates);

}  // namespace plox
