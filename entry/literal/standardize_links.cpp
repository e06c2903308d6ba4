#include "entry/literal/standardize_links.h"

namespace plox {

namespace {
StandardizeLinks& Links() {
  static StandardizeLinks links;
  return links;
}
}  // namespace

void set_standardize_links(const StandardizeLinks& links) { Links() = links; }
const StandardizeLinks& standardize_links() { return Links(); }

int link_depluralize(FixedText<kTokenWordWidth>& word) {
  return Links().depluralize != nullptr ? Links().depluralize(word) : 0;
}

int link_valid_date(std::string_view date) { return Links().valid_date != nullptr ? Links().valid_date(date) : 0; }

void link_apply_interval_modifier(IntervalText& interval, int line_code, int chronic) {
  if (Links().apply_interval_modifier != nullptr) Links().apply_interval_modifier(interval, line_code, chronic);
}

}  // namespace plox
