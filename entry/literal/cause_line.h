// Standardization of one cause line (or an injury description) into its token array: around the
// token stage it adds what only a whole line has: an interval written into the line instead of
// the interval field, fixed abbreviations expanded before the split, the gestation and birth-
// weight classes of infant deaths, and a final tidy-up of categories and separators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/durations.h"
#include "entry/literal/token.h"
#include "entry/literal/token_stage.h"

namespace plox {

// The position of the first category-3 token of the line standardized last, -1 when it had
// none; 0 before the first line of a certificate. The phrase rules of the next line of the same
// certificate read it.
extern int32_t first_category3_index;
// Set when a phrase rule has read first_category3_index (whoever wants to know clears it first):
// a standardization that did not read it gives the same tokens whatever its value.
extern bool first_category3_index_read;

// The weapon abbreviations with their full words, in the order they are applied: in the fixed
// rewrites of a cause line and in the terms of the external-cause pass.
inline constexpr std::string_view kWeaponAbbreviations[][2] = {
    {"H 380 A", "HANDGUN 380 AUTOMATIC"},  {"R 30 A", "RIFLE 30 AUTOMATIC"},
    {"H38R", "HANDGUN 38 REVOLVER"},       {"H 22LR R", "HANDGUN 22 LONGRANGE REVOLVER"},
    {"H380A", "HANDGUN 380 AUTOMATIC"},    {"R 22A", "RIFLE 22 AUTOMATIC"},
    {"H 357 R", "HANDGUN 357 REVOLVER"},
};

// Starts a certificate as the run starts: no line standardized yet (first_category3_index 0), no
// date found. The per-record coding calls it before the first line of every certificate, so that
// no certificate's coding depends on the one before it.
void reset_certificate_standardization();

// Turns one line of certificate text into its token array (cleared here; the caller reads it up
// to its end mark). With `no_interval` 0 and an empty interval text, an interval written into the
// line (a date, a clock time, a number and a time unit, a month with day and year) is taken out
// of the line into the interval text and stored as the line's modifier (line code 0-3 Ia-Id, 9
// the other texts); a date that the phrase rules found fills an interval text still empty.
void standardize_cause_line(std::string_view line, TokenArray& tokens, IntervalText& interval, int no_interval,
                            int line_code);

// A line as standardize_cause_line leaves it without the interval search (as the joiner
// standardizes each cause line of a certificate), with what a coding pass needs to take it over in
// place of standardizing the same line again: the tokens before the interval steps, and what the
// standardization read and set beside its tokens.
struct StandardizedLine {
  TokenArray tokens;  // the result
  // Whether the rest was recorded: not for a line standardized through a test's stage links or
  // with the trace log on, which is never taken over.
  bool recorded = false;
  std::string text;             // the line as it was given
  int32_t flags = 0;            // the record's flags it was standardized under
  uint64_t generation = 0;      // dictionary_generation() then
  TokenArray staged;            // the tokens after the token stage and the gestation and weight rule
  int32_t stagedCount = 0;
  FixedText<kFoundDateWidth> date;  // the date the token stage found (found_date_text after it)
  bool suspends = false;        // a word of the line suspended the external-cause pass
  bool category3Read = false;   // a phrase rule read first_category3_index,
  bool category3Before = false; // which was >= 0 then
  int32_t category3 = 0;        // first_category3_index after the line
};

// standardize_cause_line (line, out.tokens, an empty interval text, 1, line_code), recording in
// `out` what a take-over needs.
void standardize_line_recorded(std::string_view line, StandardizedLine& out, int line_code);

// standardize_cause_line (line, tokens, interval, 0, line_code) of a line that `done` holds
// standardized: what `done` recorded is taken over when standardizing the line now gives the same
// (the same text, record flags and tables, the category-3 answer that a phrase rule read as it
// was, the trace log off, and an interval text given or, when there is none, one that the line's
// own text does not hold: the interval steps of the tokens then run on the tokens taken over).
// Otherwise the line is standardized. Answers whether it was taken over.
bool standardize_cause_line_as(const StandardizedLine& done, std::string_view line, TokenArray& tokens,
                               IntervalText& interval, int line_code);

// A date (a/b, a/b/c) or clock time (hh:mm) written as a word of 2 to 10 characters: the
// interval text from it to the date of death (or "HOURS" for a clock time), and the word taken
// out of the line. The line is trimmed; a line left empty becomes AND.
void interval_from_line_text(PhraseText& line, IntervalText& interval);
// The first time unit of the list (from its second token) with the number or MANY before it
// becomes the interval text and leaves the list (not in a gestation phrase). Answers the count.
int interval_from_unit_tokens(TokenArray& tokens, IntervalText& interval, int32_t count);
// A month name with its day and year numbers: the interval text from that date to the date of
// death; the month, day and year tokens leave the list. Answers the count.
int interval_from_date_tokens(TokenArray& tokens, IntervalText& interval, int32_t count);
// Gestation ages become 27 or 36 WEEKS; birth weights become "250 - 999 GRAMS" or
// "1000 - 2510 GRAMS".
void gestation_weight_rule(TokenList& list);
// A token is LB, LBS, OZ, POUNDS, OUNCES, GRAMS, GRAM or GM.
bool has_weight_unit(const TokenList& list);
// Notes the word and position of the first category-9 token and the position of the first
// category-3 token (also into first_category3_index); without a category-9 token every category-3
// token becomes category 7.
void resolve_category_three(TokenList& list, TokenWord& category9_word, int& category9_index,
                            int& category3_index);
// COMMA, DOT, OF, DASH and SLASH between alike words become COMMA (category 0), elsewhere they go
// (not at either end, nor after HISTORY or HX); SEMCOL becomes WITH.
void normalize_separators(TokenList& list);

}  // namespace plox
