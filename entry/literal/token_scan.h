// Small helpers shared by the connective analysis, the line joiner and the position look-up.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "entry/literal/access.h"
#include "entry/literal/token.h"

namespace plox::token_scan {

// The words of tokens from .. to - 1, each followed by one blank.
inline std::string join_words(const TokenArray& tokens, int from, int to) {
  std::string out;
  if (from < 0) from = 0;
  if (to > kTokenCount) to = kTokenCount;
  for (int i = from; i < to; ++i) {
    out.append(tokens[static_cast<size_t>(i)].word.View());
    out.push_back(' ');
  }
  return out;
}

inline std::string trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

inline bool one_of(std::string_view w, std::initializer_list<std::string_view> words) {
  for (std::string_view x : words)
    if (w == x) return true;
  return false;
}

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace plox::token_scan
