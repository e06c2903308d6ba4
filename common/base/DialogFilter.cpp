#include "common/base/DialogFilter.h"

namespace plox {

namespace {
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}
}  // namespace

std::string CaseBlindPattern(std::string_view pattern) {
  std::string out;
  for (char c : pattern) {
    bool lower = c >= 'a' && c <= 'z';
    bool upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      char other = lower ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c - 'A' + 'a');
      out += '[';
      out += lower ? c : other;
      out += lower ? other : c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<TFilterPart> SplitDialogFilter(std::string_view filter) {
  std::vector<TFilterPart> result;
  if (filter.empty()) return result;
  auto fields = Split(filter, '|');
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    TFilterPart part;
    part.description = fields[i];
    for (const std::string& p : Split(fields[i + 1], ';')) {
      if (p.empty()) continue;
      part.patterns.push_back(p == "*.*" ? std::string("*") : CaseBlindPattern(p));
    }
    result.push_back(std::move(part));
  }
  return result;
}

}  // namespace plox
