// External-cause classification: which category letter ("A" to "R") a term that tells how an
// injury happened belongs to, which sub-codes of that letter apply, and which of its words
// describe the injury mechanism. The rules are table-driven:
// - THESAUR rows <word>#X hold eighteen digits, the weight of the word for the letters A to R;
// - THESAUR rows <word>#I hold the word's I-class in CATEGORY (the vehicle words);
// - RULEDATA rows <word>@<letter><position>1999 and ...2999 hold the two halves of a digit
//   string, one weight per sub-code value (character i weighs the value i + 1).
//
// The code made here is a prompt-answer text: ">", the letter, then two characters per sub-code
// position ("%02d" of the value, "99" none, "SS" the value 100). Only the letters I, O and K
// lead to a final code. The same unit holds the two word tests of the phrase rules: the I-class
// and the vehicle-word test.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/token.h"

namespace plox {

inline constexpr int kExternalLetterCount = 18;  // "A" to "R"
inline constexpr int kMaxSubCodePositions = 8;
inline constexpr int kSubCodeValues = 100;       // the weights of the values 1-100

// A prompt-answer or candidate code: ">" and up to 18 letters, or ">", a letter and up to
// sixteen sub-code characters (the code field of an external-cause item).
using ExternalCode = FixedText<23>;
// The mechanism words of an external-cause term.
using MechanismText = FixedText<250>;
// The two RULEDATA halves of one word, letter and position, joined.
using RuleDigitText = FixedText<240>;

// A term of the certificate being coded contains "DROWN": the drowning letter K may stand and an
// O becomes K. Cleared at the start of every external-cause pass, set while it collects terms.
extern bool drown_seen;

// Sub-code positions of a letter: A 1, B 8, C 6, D 1, E 1, F 2, G 1, H 1, I 2, J 1, K 3, L 2,
// M 2, N 1, O 1, P 2, Q 1, R 1; 0 for any other character.
int sub_code_count(char letter);

// The CATEGORY of the word's THESAUR row of kind I; -1 when there is none.
int word_i_class(std::string_view word);
// The word is exactly "ANOTHER" or its I-class is 1, 2, 5, 12, 14, 23 or 28.
bool is_vehicle_word(std::string_view word);

// The word of token i equals the word of some token before it.
bool repeats_earlier_word(const TokenArray& tokens, int i);

// The category letter that the words of the array (each distinct word once) support, or a blank.
// The letter with the largest summed weight wins (the first one of a tie; a sum of 0 never
// wins); an O becomes K while drown_seen is set. The letter stands only when more than one word
// supports it; a single supporting word counts its sub-code rows as extra support. With
// `final_flag` 0 the candidate letters (summed weight above 3, in order A..R, or "$" when no
// letter has any weight) are written into `candidates`, without a leading ">"; with 1 the buffer
// is not touched.
char external_cause_letter(const TokenArray& tokens, int final_flag, ExternalCode& candidates);

// The joined digit text of the two RULEDATA halves of the token's word for the letter and the
// position (1-8), each without trailing blanks: 1, or 0 and an empty text when half 1 is missing.
int rule_digits(const Token& token, char letter, int position, RuleDigitText& out);

// Works out the sub-code values of the letter from the words' digit weights; `hits` grows by one
// for every distinct word and position with a half-1 row. With a buffer the final code is
// written into it.
void build_sub_codes(const TokenArray& tokens, char letter, ExternalCode* code, int& hits);

// The final code of the array: 1 when it was written into `code`; 0 when the letter is not I, O
// or K or a word names a law-enforcement agent (the buffer then holds just the letter, or a
// blank).
int final_external_code(const TokenArray& tokens, ExternalCode& code);

// A code that is never accepted: E88, E99, R10, R11, or a P code whose sub-codes read 88 or 99
// (the leading ">" not counted).
bool is_excluded_code(std::string_view code);

// Appends the mechanism words of the array that the context contains to `out` (each followed by
// a blank) and sets `kept` when one of them matters; `out` is emptied when none does.
void mechanism_words(const TokenArray& tokens, MechanismText& out, std::string_view context, bool& kept);
// When `out` is empty: the first word that names the mechanism of the letter (BEATEN for every
// letter but P; the hanging and choking words for L; STABBED for M; the drowning words for K).
void mechanism_word_for_letter(const TokenArray& tokens, MechanismText& out, char letter, bool& kept);

// The classification of one external-cause term. `final_flag` 0, the candidate stage: `code`
// becomes ">" and the candidate letters, `mechanism` is emptied and receives the mechanism words
// found in the context; always 0. `final_flag` 1, the final stage: `code` receives the final code
// (or just the letter); answers 1 when the code is accepted; `mechanism` keeps what the caller
// put there and is only filled when empty. `letter` receives the category letter or a blank.
int classify_external(const TokenArray& tokens, ExternalCode& code, MechanismText& mechanism, int final_flag,
                      std::string_view context, char& letter);

}  // namespace plox
