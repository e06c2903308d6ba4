// The rules of the connective analysis that divide a position at AND (or at a COMMA between
// conditions) and at a metastasis marker (M, MES, MIS with FROM for the primary and TO for the
// secondary site), and the look-up of a poisoning by several substances. They read only the
// categories and attribute bits of the tokens and a few fixed words.
#pragma once

#include <cstdint>
#include <string>

#include "common/base/FixedText.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/token.h"

namespace plox {

// Divides the position at the AND or COMMA at c by the first rule that applies (shared words go
// into both parts). When no position can be made the array keeps every token it had.
void resolve_and(TokenArray& tokens, int32_t& count, int position, int c);
// AND after a modifier and before a condition ("CONGESTIVE AND HYPERTENSIVE HEART FAILURE"): the
// first condition word after c is copied before the AND and the array is split there. 0 when
// nothing was done.
int distribute_head_word(TokenArray& tokens, int32_t& count, int c, int position, TokenArray& before,
                         TokenArray& after);
// Divides the position at its metastasis marker into the part that stays and the part that goes
// to a new position or a new line group. 1 when it split, else 0.
int resolve_metastasis(TokenArray& tokens, int32_t& count, int position);
// The substances of the array (words with attribute bit 1, or codable alone) with the poisoning
// words they come with (ABUSE, POISONING, TOXICITY, OVERDOSE, INHALATION, INTOXICATION,
// INGESTION), looked up as one term. 1 found (text and ern written, and `attribute` when given),
// 0 not (outputs untouched).
int lookup_poisoning_phrase(const TokenArray& tokens, FixedText<kPhraseWidth>& text, FixedText<6>& ern,
                            std::string* attribute = nullptr);

}  // namespace plox
