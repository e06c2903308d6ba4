#include "entry/literal/stage_links.h"

#include <utility>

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
  clear_tokens(tokens);
  if (Links().standardize_cause_line) Links().standardize_cause_line(line, tokens, lineCode);
}

void stage_replace_list_marker(std::string& line) {
  if (Links().replace_list_marker) Links().replace_list_marker(line);
}

std::string stage_interval_code(std::string_view interval) {
  if (!Links().interval_code) return "999";
  std::string code = Links().interval_code(interval);
  return code;
}

int stage_time_unit_class(std::string_view word) {
  return Links().time_unit_class ? Links().time_unit_class(word) : -1;
}

}  // namespace plox
