// The working state of the literal coding engine: the certificate being coded, the table of line
// groups with their coded positions, the injury positions, the positions of the line being coded
// and a few counters and texts. One instance for the program; the engine codes one certificate
// at a time on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/base/FixedText.h"
#include "common/tables/CertRecord.h"
#include "entry/literal/token.h"

namespace plox {

inline constexpr int kLineGroupCount = 12;
inline constexpr int kSlotCount = 12;
inline constexpr int kInjurySlotCount = 4;
inline constexpr int kPositionCount = 12;
inline constexpr int32_t kFreeOrderKey = 10000;

// The entity number of a term the dictionary does not hold, and the one of an external cause not
// yet resolved.
inline constexpr std::string_view kNotFoundErn = "999999";
inline constexpr std::string_view kExternErn = "EXTERN";

// One coded position: its words as coded (or an entity number, "&" and a three-digit modifier)
// and its entity number ("999999" not found, "EXTERN" an external cause not yet resolved, "?"
// withdrawn). An empty slot has both texts empty.
struct term_slot {
  FixedText<79> term;
  FixedText<11> ern;

  bool Empty() const { return term.Empty() && ern.Empty(); }
  // The entity number leaves the term uncoded: not found, or an external cause not yet resolved.
  bool Uncoded() const {
    // Most slots are empty: their first character answers without measuring the text.
    const char first = ern.data[0];
    if (first != kNotFoundErn[0] && first != kExternErn[0]) return false;
    return ern == kNotFoundErn || ern == kExternErn;
  }
  void Clear() {
    term.Clear();
    ern.Clear();
  }
};

// One line (or joined lines) of the certificate as coded.
struct line_group {
  FixedText<499> text;      // empty: the group is free
  FixedText<23> modifier;   // three-digit interval modifier ("771", "772", "703" ...); empty: none
  std::array<term_slot, kSlotCount> slots;
  int32_t line_code = -1;   // 0-3 Ia-Id, 4 Part II coded with a line above, 9 Part II alone; -1 free
  int32_t order_key = kFreeOrderKey;  // 20 per line step; 10000 free

  bool IsFree() const { return text.Empty(); }
  // Frees the group but keeps its modifier: text, line code, order key and slots.
  void Release();
  // Frees the group entirely, the modifier included.
  void Reset();
};

// One position of the line being coded: its order key and its words. (free_position_lists keeps
// freed records for the next ones and empties each field: a field added here is emptied there.)
struct position_list {
  int32_t order_key = 0;
  TokenArray tokens;
};

// The certificate being coded.
extern CertRecord work_record;
extern std::array<line_group, kLineGroupCount> line_groups;
extern std::array<term_slot, kInjurySlotCount> injury_slots;
// The positions of the line (or injury description) being coded, in creation order; null: not
// in use. The table owns them.
extern std::array<std::unique_ptr<position_list>, kPositionCount> position_lists;
extern int32_t position_count;      // positions in use, 0-12
extern int32_t line_group_count;    // the index of the first free line group while a line is placed
extern int32_t current_line_group;  // the index of the line group being coded
// "%02d/%02d/%4d" of the death's month and day and the data year, built per certificate.
extern FixedText<10> death_date_text;

// The program's copy of the open batch's header record; the engine reads its data year, alpha
// state code and lot number. The data-entry shell keeps it.
extern HeaderRecord current_header_copy;
// A word of the certificate was an external-cause prompt answer: the external-cause pass does
// not run for this certificate. Set by the token rules, cleared once per certificate.
extern bool external_cause_suspended;
// The coder has turned external-cause processing off: the answer of the processing shell's
// stand-in (process_services.h) where no main window answers.
extern bool external_processing_off;

// A new position with key 0 and a cleared token array at position_lists[position_count]; 1 when
// made, 0 when twelve are in use.
int new_position();
// Frees every position; the count becomes 0.
void free_position_lists();
// Every line group free, the injury slots empty, no positions, the counters 0.
void reset_working_state();

// The line group at the index, or nullptr when the index is outside the table.
line_group* line_group_at(int index);
// The position at the index when it is in use, else nullptr.
position_list* position_at(int index);

}  // namespace plox
