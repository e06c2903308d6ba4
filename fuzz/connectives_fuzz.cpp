// Reader: entry/literal/connectives.cpp entry/literal/position_lookup.cpp
// Any token arrays through the connective analysis and the position look-up, as the coding of a
// line runs them: no table is written past its end and the counters stay in their tables. The
// search runs on a clock that ends it after a few candidates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/connectives.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/line_join.h"
#include "entry/literal/position_lookup.h"
#include "entry/literal/search_clock.h"
#include "entry/literal/word_variants.h"

namespace {

// A data byte modulo the array length picks the word, so any byte is a valid index. Adding,
// removing or reordering entries changes which tokens an already saved input produces.
const char* const kWords[] = {
    "AND",  "AND2",    "WITH",      "OR",        "COMMA",      "DUE1",    "DUE2",       "SEC2",     "(",
    ")",    "M",       "MES",       "MIS",       "FROM",       "TO",      "PRIMARY",    "SITE",     "A",
    "1",    "C",       "CHRONIC",   "HISTORY",   "LATE",       "EFFECT",  "POST",       "UNKNOWN",  "MIXED",
    "LUNG", "LIVER",   "PNEUMONIA", "SEPSIS",    "CANCER",     "FAILURE", "HEART",      "CARDIAC",  "SEVERE",
    "GAS",  "INJECTED", "OVERDOSE", "STATUS POST", "SUICIDE",  "DISEASE", "FRACTURES",  "SUBACUTE", "IN"};

// Fills an in-memory row source with a few rows for the look-ups to hit, then installs it and
// opens the tables. The source has to be installed before the open call.
void SetupTables() {
  auto source = std::make_shared<plox::MemoryRowSource>();
  source->SetRows(plox::DictTable::BBD, {{"093870", "0", "0", "PNEUMONIA"},
                                         {"110200", "0", "0", "SEPSIS"},
                                         {"094200", "5", "0", "LUNGCANCER"},
                                         {"102310", "0", "0", "HEARTFAILURE"},
                                         {"130005", "0", "0", "POST"},
                                         {"905010", "9", "0", "HIPFRACTURE"}});
  source->SetRows(plox::DictTable::DICT, {{"FRACTURE", "FRACTURE", "7", "8", "0", "0"}});
  source->SetRows(plox::DictTable::THESAUR, {{"CARDIAC#S", "HEART", "0", "0", "0", "0"}});
  // These three tables are given no rows, so look-ups in them run against empty tables.
  source->SetRows(plox::DictTable::ERN, {});
  source->SetRows(plox::DictTable::EXT_ERN, {});
  source->SetRows(plox::DictTable::RULEDATA, {});
  plox::set_dictionary_row_source(source);
  plox::open_dictionary_tables();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression runs the set-up as part of a static initializer, so the tables are built
  // once per process and shared by later inputs.
  static bool ready = (SetupTables(), true);
  (void)ready;
  // Static because the engine is handed its address, which must stay valid after this call
  // returns.
  static plox::FakeSearchClock clock;
  clock.step = 1;
  plox::set_search_clock(&clock);
  if (size < 3) return 0;

  plox::reset_working_state();
  plox::split_step = 1;
  plox::position_capacity = (data[0] & 1) != 0 ? plox::kInjurySlotCount : plox::kPositionCount;
  const int group = data[1] % plox::kLineGroupCount;
  // Remainders 0 to 3 stand as they are and 4 becomes 9: a byte of 7 gives 2, a byte of 14 gives
  // 9.
  const int code = data[2] % 5 == 4 ? 9 : data[2] % 5;
  plox::line_group& g = plox::line_groups[static_cast<size_t>(group)];
  g.text = "FUZZ LINE";
  g.line_code = code;
  g.order_key = code * 20 + 20;
  // Holds the index of the group just filled, not one more, so it starts below the table size that
  // the loop below checks.
  plox::line_group_count = group;
  plox::current_line_group = group;
  if (plox::new_position() != 1) return 0;
  plox::position_list& p = *plox::position_at(0);
  p.order_key = 10;
  size_t at = 3;
  // Three bytes make one token and an incomplete tail is dropped: with 8 bytes one token is
  // filled, with 9 bytes two.
  for (int i = 0; i < plox::kTokenCount && at + 2 < size; ++i, at += 3) {
    plox::Token& t = p.tokens[static_cast<size_t>(i)];
    t.word = kWords[data[at] % (sizeof kWords / sizeof kWords[0])];
    t.category = data[at + 1] % 12;
    t.attributes = data[at + 2] & 0x40Fu;
  }

  // Each slot is looked up afresh, so a list that appears in a later slot during preparation is
  // prepared too. The counters are checked after every slot, which stops the run close to the step
  // that broke them.
  for (int j = 0; j < plox::kPositionCount; ++j) {
    plox::position_list* q = plox::position_at(j);
    if (q != nullptr) plox::prepare_position(*q, j);
    if (plox::position_count > plox::position_capacity) std::abort();
    if (plox::line_group_count < 0 || plox::line_group_count >= plox::kLineGroupCount) std::abort();
  }
  plox::sort_position_lists();
  plox::code_positions(code, plox::position_capacity == plox::kInjurySlotCount ? 1 : 0);
  plox::sort_line_groups();
  plox::free_position_lists();
  plox::set_search_clock(nullptr);
  return 0;
}
