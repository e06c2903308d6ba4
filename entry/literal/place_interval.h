// Place of injury and interval texts. The place-of-injury classification gives the free text of
// a place (or of an injury description) one of seventeen place categories, the letters "A" to
// "Q". The interval family reads numbers, clock times and dates and turns a pair of dates or
// clock times into an interval text (3 DAYS, 2 YR, 5 MIN).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/token.h"

namespace plox {

inline constexpr int kPlaceCategoryCount = 17;
// The category names, index 0 ("HOME", code "A") to 16 ("UNSPECIFIED", code "Q"); also the
// exact texts accepted as a whole-field match.
extern const char* const kPlaceCategoryNames[kPlaceCategoryCount];

// The place text as the classification reads it: trimmed, every character of "',;:()" removed.
std::string clean_place_text(std::string_view text);

// The category code of a place text, 'A' + index, or -1 when no category applies. The words are
// weighed by their THESAUR rows of kind "P" (seventeen digits, one weight per category); with
// a non-zero injury-description mode the word FIRE is not weighed. THESAUR is opened when it is
// not open. The caller's text is not changed; `cleaned`, when given, receives the cleaned text.
int place_of_injury_category(std::string_view text, int mode, std::string* cleaned = nullptr);

// Not empty, and only digits and blanks (an all-blank text counts).
int is_number_text(std::string_view text);
// At least one digit.
int has_digit(std::string_view text);
// hh:mm: only digits once blanks and colons are removed (and not empty), hours (characters 0-1)
// 0-23 and minutes (characters 3-4) 0-59.
int is_clock_time(std::string_view text);

// Days since the start of 1800 (1 January 1800 is day 1) of "mm/dd/yyyy" or "mm/dd/yy"; a
// two-digit year below 90 is 20yy, 90-99 are 19yy.
int32_t date_to_day_number(std::string_view date);
// From the start date to the end date: "1 DAY" for the same day, "n DAYS" up to 29 days, whole
// months of 30.5 days ("n MO") up to 364, whole years of 365.25 days ("n YR") from 365; empty
// when the end lies before the start.
std::string date_interval_text(std::string_view start, std::string_view end);
// Between two clock times hh:mm or hh:mm:ss: whole hours ("n HR"), minutes ("n MIN") or seconds
// ("n SEC"); empty when the end is not after the start.
std::string time_interval_text(std::string_view start, std::string_view end);

// The phrase list: a phrase followed by its trigger words. For the first trigger word (the
// phrase itself first) that a token among the first n has exactly, while the text contains
// neither that word nor the phrase, the phrase is appended to the text (at most 251 characters
// of it). Answers whether it was appended.
bool append_phrase_if_word(const TokenArray& tokens, int n, std::string& text,
                           std::initializer_list<std::string_view> phraseAndTriggers);
template <size_t N>
bool append_phrase_if_word(const TokenArray& tokens, int n, FixedText<N>& text,
                           std::initializer_list<std::string_view> phraseAndTriggers) {
  std::string t = text.Str();
  const bool appended = append_phrase_if_word(tokens, n, t, phraseAndTriggers);
  if (appended) text = t;
  return appended;
}

}  // namespace plox
