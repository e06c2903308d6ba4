#include "entry/literal/engine_state.h"

#include <new>

namespace plox {

CertRecord work_record;
std::array<line_group, kLineGroupCount> line_groups;
std::array<term_slot, kInjurySlotCount> injury_slots;
std::array<std::unique_ptr<position_list>, kPositionCount> position_lists;
int32_t position_count = 0;
int32_t line_group_count = 0;
int32_t current_line_group = 0;
FixedText<10> death_date_text;
HeaderRecord current_header_copy;
bool external_cause_suspended = false;
bool external_processing_off = false;

void line_group::Release() {
  text.Clear();
  line_code = -1;
  order_key = kFreeOrderKey;
  for (term_slot& s : slots) s.Clear();
}

void line_group::Reset() {
  Release();
  modifier.Clear();
}

namespace {

// Position records freed since the table last made one, each emptied as it was freed (order key
// 0, every token cleared, as a new record): a line makes and frees up to twelve of them, and a
// run codes millions of lines.
std::array<std::unique_ptr<position_list>, kPositionCount>& FreedPositions() {
  static std::array<std::unique_ptr<position_list>, kPositionCount> freed;
  return freed;
}
size_t freed_count = 0;

}  // namespace

int new_position() {
  if (position_count < 0 || position_count >= kPositionCount) return 0;
  std::unique_ptr<position_list> p;
  if (freed_count > 0) {
    p = std::move(FreedPositions()[--freed_count]);
  } else {
    p.reset(new (std::nothrow) position_list());
    if (!p) return 0;
  }
  position_lists[static_cast<size_t>(position_count)] = std::move(p);
  ++position_count;
  return 1;
}

void free_position_lists() {
  for (auto& p : position_lists) {
    if (!p) continue;
    if (freed_count < FreedPositions().size()) {
      p->order_key = 0;
      p->tokens.Clear();
      FreedPositions()[freed_count++] = std::move(p);
    } else {
      p.reset();
    }
  }
  position_count = 0;
}

void reset_working_state() {
  for (line_group& g : line_groups) g.Reset();
  for (term_slot& s : injury_slots) s.Clear();
  free_position_lists();
  line_group_count = 0;
  current_line_group = 0;
}

line_group* line_group_at(int index) {
  return index >= 0 && index < kLineGroupCount ? &line_groups[static_cast<size_t>(index)] : nullptr;
}

position_list* position_at(int index) {
  return index >= 0 && index < kPositionCount ? position_lists[static_cast<size_t>(index)].get() : nullptr;
}

}  // namespace plox
