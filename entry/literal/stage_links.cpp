#include "entry/literal/stage_links.h"

#include <utility>

#include "entry/literal/cause_line.h"
#include "entry/literal/durations.h"
#include "entry/literal/token_stage.h"

namespace plox {

namespace {
StageLinks& Links() {
  static StageLinks links;
  return links;
}
}  // namespace

void set_stage_links(StageLinks links) { Links() = std::move(links); }
const StageLinks& stage_links() { return Links(); }

void stage_standardize_cause_line(std::string& line, TokenArray& tokens, int lineCode) {
  if (Links().standardize_cause_line) {
    clear_tokens(tokens);
    Links().standardize_cause_line(line, tokens, lineCode);
    return;
  }
  // The line splitter: no interval search (it clears the tokens itself).
  IntervalText interval;
  standardize_cause_line(line, tokens, interval, 1, lineCode);
}

void stage_replace_list_marker(std::string& line) {
  if (Links().replace_list_marker)
    Links().replace_list_marker(line);
  else
    replace_list_marker(line);
}

std::string stage_interval_code(std::string_view interval) {
  if (Links().interval_code) return Links().interval_code(interval);
  IntervalText text(interval);
  FixedText<3> code;
  interval_code(text, code);
  return code.Str();
}

int stage_time_unit_class(std::string_view word) {
  return Links().time_unit_class ? Links().time_unit_class(word) : time_unit_class(word);
}

}  // namespace plox
