// Fixtures for the tests of the connective analysis, the line joiner and the position look-up:
// token arrays written as text, a line being coded, and a simple stand-in for the token stage.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/base/strfuns.h"
#include "entry/literal/access.h"
#include "entry/literal/connectives.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/literal_test_support.h"
#include "entry/literal/search_clock.h"
#include "entry/literal/stage_links.h"
#include "entry/literal/token.h"

namespace plox::testing_support {

// Tokens from blank-separated words. A word is classified by DICT (a word DICT does not know gets
// category 9); "WORD:c" or "WORD:c:a" gives category c and attributes a; "_" in a word stands for
// a blank ("STATUS_POST:0").
inline TokenArray MakeTokens(std::string_view text) {
  TokenArray t;
  clear_tokens(t);
  int n = 0;
  size_t p = 0;
  while (p < text.size() && n < kTokenCount) {
    while (p < text.size() && text[p] == ' ') ++p;
    if (p >= text.size()) break;
    size_t e = text.find(' ', p);
    if (e == std::string_view::npos) e = text.size();
    std::string item(text.substr(p, e - p));
    p = e;
    std::string word = item;
    int category = -2;
    uint32_t attributes = 0;
    const size_t colon = item.find(':');
    if (colon != std::string::npos) {
      word = item.substr(0, colon);
      const std::string rest = item.substr(colon + 1);
      const size_t second = rest.find(':');
      category = std::stoi(rest.substr(0, second));
      if (second != std::string::npos) attributes = static_cast<uint32_t>(std::stoul(rest.substr(second + 1)));
    }
    for (char& c : word)
      if (c == '_') c = ' ';
    Token& tok = t[static_cast<size_t>(n++)];
    tok.word = word;
    if (category != -2) {
      tok.category = category;
      tok.attributes = attributes;
    } else if (lookup_by_kind(tok, ' ') != 1) {
      tok.word = word;
      tok.category = 9;
    }
  }
  return t;
}

// The words of the array up to its end mark, joined by blanks.
inline std::string Words(const TokenArray& t) {
  std::string out;
  for (int i = 0; i < kTokenCount && t[i].category != -1; ++i) {
    if (!out.empty()) out.push_back(' ');
    out.append(t[i].word.View());
  }
  return out;
}

// The token stage for the joiner's tests: the words of the line as MakeTokens reads them.
inline StageLinks SimpleStageLinks() {
  StageLinks links;
  links.standardize_cause_line = [](std::string& line, TokenArray& tokens, int) { tokens = MakeTokens(line); };
  links.time_unit_class = [](std::string_view word) {
    Token t;
    t.word = word;
    return lookup_by_kind(t, 'T') == 1 ? static_cast<int>(t.attributes) : -1;
  };
  return links;
}

// The sample dictionary, a clean working state and the stand-in token stage; the state is
// cleaned again afterwards.
class LineTest : public DictionaryTest {
 protected:
  LineTest() {
    UseSampleTables();
    open_dictionary_tables();
    Clean();
    set_stage_links(SimpleStageLinks());
  }
  ~LineTest() override {
    Clean();
    set_stage_links({});
    set_search_clock(nullptr);
  }
  static void Clean() {
    reset_working_state();
    work_record = CertRecord{};
    split_step = 1;
    position_capacity = kPositionCount;
  }

  // Line group `group` holds the line (code `code`, key 20 per line step) and is being coded;
  // position 0 holds its tokens with key 10.
  position_list& StartLine(std::string_view tokens, int code = 0, int group = 0, std::string_view text = {}) {
    line_group& g = line_groups[static_cast<size_t>(group)];
    g.text = text.empty() ? tokens : text;
    g.line_code = code;
    g.order_key = code * 20 + 20;
    line_group_count = group;
    current_line_group = group;
    free_position_lists();
    EXPECT_EQ(new_position(), 1);
    position_list& p = *position_at(0);
    p.order_key = 10;
    p.tokens = MakeTokens(tokens);
    return p;
  }

  // The positions in use as "key:words" in table order, separated by " | ".
  static std::string Positions() {
    std::string out;
    for (int i = 0; i < position_count; ++i) {
      const position_list* p = position_at(i);
      if (!out.empty()) out += " | ";
      out += std::to_string(p->order_key) + ":" + Words(p->tokens);
    }
    return out;
  }
  // The line groups in use as "key:text" in table order, separated by " | ".
  static std::string Groups() {
    std::string out;
    for (const line_group& g : line_groups) {
      if (g.IsFree()) continue;
      if (!out.empty()) out += " | ";
      out += std::to_string(g.order_key) + ":" + trim_right(trim_left(g.text.View()));
    }
    return out;
  }
};

}  // namespace plox::testing_support
