// Word variants tried when the words of a position are not found as a term (the thesaurus
// synonym, the abbreviation table, singular forms), the two splitting fallbacks, the rule that
// turns a list of separately codable words into an AND list, and the preparation of a position
// before it is looked up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/token.h"

namespace plox {

// The word's thesaurus synonym (THESAUR row <word>#S): true with the word replaced by the row's
// LITERAL; false with the word unchanged.
bool thesaurus_synonym(std::string& word);
template <size_t N>
bool thesaurus_synonym(FixedText<N>& word) {
  std::string w = word.Str();
  if (!thesaurus_synonym(w)) return false;
  word = w;
  return true;
}

// One of the words of the abbreviation table occurs in the word.
int has_listed_word(std::string_view word);
// The first table word that occurs in the word has its first occurrence replaced by its
// abbreviation when the result fits 32 characters (FRACTURES becomes FXS). 1 when a row matched.
int abbreviate_word(std::string& word);
// A singular form of the word that DICT knows (BODIES to BODY, LESIONS to LESION): 1 with the word
// changed, 0 with the word as it was.
int depluralize(std::string& word);

// A position not found whole that holds a word such as POST or UNKNOWN: the position is looked up
// with that word in front; when that fails and a condition follows, the word is coded alone at
// position s and the rest moves to a new position s + 1. `phrase` and `ern` receive the look-up.
void split_off_word(TokenArray& tokens, FixedText<kPhraseWidth>& phrase, FixedText<6>& ern, int s,
                    std::string_view word);
// A position not found whole that names several conditions: the conditions that follow the first
// one move to a new position s + 1 (sorting before s) when the rest is found. With twelve
// positions in use they are dropped and the rest keeps its term; under the injury description's
// limit of four positions the array stays whole and nothing is found.
void split_off_diseases(TokenArray& tokens, FixedText<kPhraseWidth>& phrase, FixedText<6>& ern, int s);
// When every token is codable alone, an AND after each non-connective token (while the array has
// room), and no AND at the end.
void join_codable_tokens(TokenArray& tokens);
// Runs the connective analysis on the position when it holds more connective markers than OR
// words, then sorts its words by category on each side of OR (unless it holds a neoplasm and TO).
void prepare_position(position_list& list, int index);

}  // namespace plox
