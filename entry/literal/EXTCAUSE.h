// The external-cause pass: once the cause lines and the injury description of a certificate are
// coded into term slots, the terms that tell how an injury happened are collected, classified
// (EXTCLASS.h), related terms are joined into one, and the prompt-answer codes (">", the letter,
// two characters per sub-code) are written back into the slots with the entity numbers the
// dictionary gives for them. Terms joined into another leave their slots; words that describe
// the injury mechanism may be coded as a term of their own in front of the code.
//
// The pass reads its texts through the engine's token stage (standardize_tokens) and looks terms
// up through the position look-up as a plain look-up (position -1: no fallbacks, no modifier
// rules).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/EXTCLASS.h"
#include "entry/literal/token.h"

namespace plox {

inline constexpr int kExternalItemCount = 30;
inline constexpr int kInjuryLine = 13;  // the line of an item collected from the injury description
inline constexpr size_t kExternalTextWidth = 499;

using ExternalText = FixedText<kExternalTextWidth>;

// One external-cause term of the certificate while the pass runs.
struct external_item {
  ExternalText context_text;  // where mechanism words are sought
  ExternalText term_text;     // the text that is classified
  ExternalCode code;
  int32_t line = -1;          // 0-11 a line group, 13 the injury description
  int32_t slot = -1;          // the slot in that line group or in injury_slots
  int32_t joined_into = -1;   // the item this one was joined into; -1 none
  int32_t is_extern = 0;      // the term's entity number is an external-cause number
  int32_t joined_from = -1;   // the item last joined into this one; -1 none
};

// Pass flags. extern_mark: set by is_ext_ern and is_external_term, read after each
// is_external_term. submer_seen: a term of the certificate contains "SUBMER" (drown_seen, the
// same for "DROWN", is in EXTCLASS.h). Both seen flags are cleared at the start of every pass.
extern int extern_mark;
extern bool submer_seen;

// --- The pass ---------------------------------------------------------------------------------

// The pass over the working state (work_record, line_groups, injury_slots).
void ExternalCausePass();

// External processing is on (the main window does not say that the coder turned it off: asked for
// each certificate) and no word of the certificate was a prompt answer.
bool external_cause_active();
// The external-cause step of the per-record coding: the pass when external_cause_active(), then
// the suspension of this certificate is lifted.
void external_cause_step();

// The entity number is in EXT_ERN; then extern_mark becomes 1.
bool is_ext_ern(std::string_view ern);
// The term with its entity number is an external-cause term; may set or clear extern_mark.
bool is_external_term(std::string_view term, std::string_view ern);

// Looks the tokens up as one term and puts it into slot `slot` of line group `line` (0-11) or,
// for a line above 12, of the injury slots; with `advance` the later slots move on to make room
// and `slot` rises by one. Nothing happens when there are no tokens, when nothing is found (a
// term containing WOUND is taken all the same), or when a target slot holds the term already.
void insert_position_term(TokenArray& tokens, int line, int32_t& slot, bool advance);

// Sweeps ".", ",", ";", "-", " AND ", ":", "/" into blanks until none is left.
void punctuation_to_blanks(ExternalText& text);
// Joins the words on both sides of the first "*": the left words (a leading MVA left out), then
// the right words that the left side does not hold.
void merge_star_join(ExternalText& text);
// merge_star_join while the text contains "*".
void merge_star_joins(ExternalText& text);
// For the letter K, and for O when the text tells of a floor, roof or landing but not of a
// ladder, the place of injury of work_record is appended, cleaned as its classification cleans
// it; work_record keeps the place as it was keyed.
void add_place_suffix(ExternalText& text, char letter);

// Whether two candidate codes can stand for one external cause; both lose their trailing blanks.
bool codes_compatible(ExternalCode& a, ExternalCode& b);

}  // namespace plox
