// The calls that the connective analysis, the line joiner and the position look-up make into the
// token stage and the interval reader. Tests may install their own (set_stage_links); a call that
// is not replaced goes to the engine's own stage (cause_line.h, token_stage.h, durations.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "entry/literal/token.h"

namespace plox {

struct StandardizedLine;

struct StageLinks {
  // Turns one cause line into its token array with the full token rules (the line may be
  // rewritten on the way); the line code is that of the line (0-3 Ia-Id, 4 or 9 Part II).
  std::function<void(std::string& line, TokenArray& tokens, int lineCode)> standardize_cause_line;
  // Replaces a leading list marker ("(1)", "2.", ...) of a cause line.
  std::function<void(std::string& line)> replace_list_marker;
  // The three-digit interval code of an interval text ("302" for 2 WEEKS, "999" unreadable).
  std::function<std::string(std::string_view interval)> interval_code;
  // The time-unit class of a word (its THESAUR kind-T ATTRIB), -1 when it has none.
  std::function<int(std::string_view word)> time_unit_class;
};

// Replaces every link; a member left empty goes to the engine's own stage.
void set_stage_links(StageLinks links);
const StageLinks& stage_links();
// True while some link goes elsewhere than to the engine's own stage.
bool stage_links_installed();

// The calls.
void stage_standardize_cause_line(std::string& line, TokenArray& tokens, int lineCode);
// The same into out.tokens; the engine's own stage also records what a coding pass needs to take
// the line over (standardize_line_recorded), a test's link does not.
void stage_standardize_recorded_line(std::string& line, StandardizedLine& out, int lineCode);
void stage_replace_list_marker(std::string& line);
std::string stage_interval_code(std::string_view interval);
int stage_time_unit_class(std::string_view word);

}  // namespace plox
