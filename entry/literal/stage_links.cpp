#include "entry/literal/stage_links.h"

#include <utility>

#include "common/base/TraceLog.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/durations.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/kept_answers.h"
#include "entry/literal/token_stage.h"

namespace plox {

namespace {
StageLinks& Links() {
  static StageLinks links;
  return links;
}

// The interval codes of a run. A code reads nothing but its text, the date of death
// (death_date_text), the header's data year where that date has no year, and the tables: a run
// meets the same few interval texts in certificate after certificate, so each is read once while
// those stay the same. With the trace log on every look-up is made again, for its trace lines.
KeptAnswers<FixedText<3>, 1024>& IntervalCodes() {
  static KeptAnswers<FixedText<3>, 1024> codes;
  return codes;
}
}  // namespace

void set_stage_links(StageLinks links) { Links() = std::move(links); }
const StageLinks& stage_links() { return Links(); }
bool stage_links_installed() {
  const StageLinks& l = Links();
  return l.standardize_cause_line || l.replace_list_marker || l.interval_code || l.time_unit_class;
}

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

void stage_standardize_recorded_line(std::string& line, StandardizedLine& out, int lineCode) {
  if (Links().standardize_cause_line) {
    out.recorded = false;
    stage_standardize_cause_line(line, out.tokens, lineCode);
    return;
  }
  standardize_line_recorded(line, out, lineCode);
}

void stage_replace_list_marker(std::string& line) {
  if (Links().replace_list_marker)
    Links().replace_list_marker(line);
  else
    replace_list_marker(line);
}

std::string stage_interval_code(std::string_view interval) {
  if (Links().interval_code) return Links().interval_code(interval);
  auto code = [](std::string_view text) {
    IntervalText t(text);
    FixedText<3> c;
    interval_code(t, c);
    return c;
  };
  if (LoggingOn()) return code(interval).Str();
  std::string& key = IntervalCodes().Key();
  key.assign(interval);
  key.push_back('\0');
  key.append(death_date_text.View());
  key.push_back('\0');
  key.append(current_header_copy.dataYear.View());
  if (const FixedText<3>* kept = IntervalCodes().Find()) return kept->Str();
  const FixedText<3> made = code(interval);
  IntervalCodes().Keep(made);
  return made.Str();
}

int stage_time_unit_class(std::string_view word) {
  return Links().time_unit_class ? Links().time_unit_class(word) : time_unit_class(word);
}

}  // namespace plox
