// Connective analysis: cuts one position of a cause line (or of the injury description) at its
// connectives (DUE1, DUE2, SEC2, WITH, AND, COMMA, parentheses, metastasis markers, detached
// phrases) into further positions with their order keys, and moves the part of a line that a
// due-to connective names into a line group of its own. Also the continuation flags of the
// certificate, the repeated replace-all and the date check.
//
// Limits: a line has at most 12 positions (the injury description 4, see position_capacity) and
// the certificate at most 12 line groups. A split that would pass a limit is not made: the words
// stay in the position being split, and no entry is written past its table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/token.h"

namespace plox {

// Distance between the key of a position and the key of a position split off from it: 1, or 5
// while the WITH and AND passes run; back to 1 after every split.
extern int32_t split_step;
// The most positions the text being coded may have: 12 for a cause line; the injury coding sets
// 4 (its slots) while it codes and 12 again afterwards.
extern int32_t position_capacity;

// The certificate marks line n (1-3 Ib-Id: bit n, 4 Part II: bit 16) as continuing the line above.
bool continuation_flag(int n);


struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
// Today's date from the system clock (local time).
CalendarDate today_date();
// "mm/dd/yyyy" (99 for an unknown month or day) is a real date, not after `today`; 1 valid, 0 not.
int valid_date(std::string_view text, const CalendarDate& today);
int valid_date(std::string_view text);

// new_position while fewer than position_capacity positions are in use.
int make_position();
// The order key of the position at the index, 0 when there is none.
int32_t position_order_key(int position);

// Splits the position: a new position receives `after` with the current key plus split_step
// (minus for the connective AND2), the position's array becomes `before` (its count recounted).
// split_step is 1 afterwards. 1 when split; 0 when no position could be made (nothing changes).
int split_position(TokenArray& tokens, const TokenArray& before, const TokenArray& after, int32_t& count,
                   int position, const Token& connective);
// Appends the tokens before c whose category is not k to `before` from index `start` on, those
// after c to `after`, and splits at the connective c (k = -1 excludes nothing).
int split_position_excluding(TokenArray& tokens, int32_t& count, int position, int c, int32_t k, int start,
                             TokenArray& before, TokenArray& after);

// A new line group for the line group being coded, holding `text`, at the group counter once it
// has grown by one; its key is the current group's key plus (sign 1) or minus (sign -1) half the
// current key's distance from its line step (10 when that is 0). 1 when made; 0 when the table
// has no room (the counter is unchanged).
int add_split_line_group(std::string_view text, int sign);

// The passes of the analysis over one position; `count` is its token count in and out.
void analyse_connectives(position_list& list, int32_t& count, int position);

// The single rules of the passes (c, d, k, i: the index of the connective token).
void split_line_at_due(TokenArray& tokens, int d, int32_t& count);
void resolve_with(TokenArray& tokens, int32_t& count, int position, int c);
void resolve_parentheses(TokenArray& tokens, int32_t& count, int position, int k);
void detach_phrase(TokenArray& tokens, int32_t& count, int position, int i);

}  // namespace plox
