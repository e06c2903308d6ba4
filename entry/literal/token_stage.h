// The token stage: every free-text phrase that the engine codes (a cause line or a part of one,
// an injury description, a rule text) is cleaned, cut into words, each word classified from DICT,
// and rewritten by the phrase rules into the standard vocabulary of the dictionary. The result is
// a token array of up to 100 classified words.
//
// Texts are at most 499 characters (500-byte buffers). "Replace every occurrence" is
// replace_every (WORDUTIL.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/token.h"

namespace plox {

using PhraseText = FixedText<kPhraseWidth>;

inline constexpr size_t kFoundDateWidth = 23;
// The date that the phrase rules found in the words of the line standardized last (month/day/
// year); emptied by the cause-line standardization before each line.
extern FixedText<kFoundDateWidth> found_date_text;

// The token that stands for a phrase that could not be processed (category -1, at position 0, so
// that the list reads as empty). The position look-up codes such a position as one uncoded term:
// the text of its line.
inline constexpr std::string_view kProcessingErrorWord = "REJECT-PROCESSING ERROR";
// The token of a piece of text longer than a word can be (32 characters).
inline constexpr std::string_view kWordTooLongWord = "REJECT: WORD TOO LONG";

// --- Entry points -------------------------------------------------------------------------------

// Clears the array, then cuts the text into words without rewrites or classification: the
// punctuation that the rewrites would turn into words is lost at the delimiters.
void tokenize_plain(std::string_view text, TokenArray& tokens, int32_t& count);
// The same on a list (cleared first).
void tokenize_text(std::string_view text, TokenList& list);
// The words of tokenize_plain for a reader that reads below the count: the entry at the count
// becomes the end mark, the entries after it are not touched.
void tokenize_words(std::string_view text, TokenArray& tokens, int32_t& count);
// Clears the array, then standardize_text (the injury texts and the external-cause pass).
void standardize_tokens(std::string_view text, TokenArray& tokens, int32_t& count);
// Appends the standardized words of the text to the list, in this order: MOTOR VEHICLE alone
// becomes MOTOR VEHICLE ACCIDENT; abbreviation dots are removed; the table phrases and
// punctuation are rewritten into words; blanks go around "(", ")" and "?"; the text is split at
// the delimiters (a piece longer than 32 characters becomes REJECT: WORD TOO LONG; pieces after
// the 100th are dropped); a final DOT goes; the words are classified; the phrase rules run; a
// date they found goes to found_date_text. A failure inside leaves one REJECT-PROCESSING ERROR
// token at position 0.
void standardize_text(std::string_view text, TokenList& list);

// A leading list marker of a cause line ("(1)", "2)", "3.", "4,", "1 )" with a digit 1-4) is
// replaced, wherever it occurs in the line, by "AND ".
void replace_list_marker(PhraseText& text);
void replace_list_marker(std::string& text);

// --- The steps ----------------------------------------------------------------------------------

// Empties a text of blanks and punctuation only (a "?" counts as a word); closes up the blanks,
// slashes and dashes around separators; then removes the dots and separators inside single-
// letter abbreviations so that the letters close up into one word (C.O.P.D. becomes COPD; a text
// that begins with A, a dot and C keeps that dot). One blank is appended.
void remove_abbreviation_dots(PhraseText& text);
// The phrase rewrites of the tables (RULEDATA rows <word>900, 901, ... with their THESAUR rows of
// kind R), BYPASSENGER, "2|" and "3|", then the punctuation and sign rewrites (& and + to AND,
// "," to COMMA, "-" to DASH, "." to DOT, "/" to SLASH, ":" and ";" to SEMCOL ...).
void rewrite_line_text(PhraseText& text);
// Gives every token of the list its DICT row; external-cause prompt answers (">...") get category
// 7 and attributes 8 and suspend the external-cause pass; a word that DICT does not hold takes
// the row of its singular form; what is still unclassified becomes a number (category 2, bit 0)
// or an unknown word (category 7, bit 9).
void classify_tokens(TokenList& list);

}  // namespace plox
