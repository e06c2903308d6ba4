// Token lists written as text for the tests of the token stage and the rules: tokens separated by
// blanks, each "WORD/category/attributes/rule1/rule2" with the trailing fields optional (0 when
// left out; a word without a category reads the default category, 7 unless given); a blank inside
// a word is written "_".
// Render gives the same form back with "WORD/category", and "/attributes" when they are not 0.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "entry/literal/token.h"

namespace plox::testing_support {

inline std::string Unscore(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

struct TestList {
  TokenArray tokens;
  int32_t count = 0;
  TokenList list;

  explicit TestList(std::string_view spec = {}, int32_t defaultCategory = 7) {
    list.Attach(tokens, count);
    list.Clear();
    std::istringstream in{std::string(spec)};
    for (std::string item; count < kTokenCount && in >> item;) {
      std::string fields[5];
      size_t k = 0;
      size_t start = 0;
      for (size_t i = 0; i <= item.size() && k < 5; ++i)
        if (i == item.size() || item[i] == '/') {
          fields[k++] = item.substr(start, i - start);
          start = i + 1;
        }
      // A word of its own "/" keeps it.
      if (item == "/") fields[0] = "/", k = 1;
      const int32_t category = k > 1 ? std::stoi(fields[1]) : defaultCategory;
      set_entity_entry(list, count, Unscore(fields[0]), category,
                       k > 2 ? static_cast<uint32_t>(std::stoul(fields[2])) : 0u, k > 3 ? std::stoi(fields[3]) : 0,
                       k > 4 ? std::stoi(fields[4]) : 0);
      ++count;
    }
  }
};

inline std::string Scored(std::string_view w) {
  std::string s(w);
  for (char& c : s)
    if (c == ' ') c = '_';
  return s;
}

// "WORD/category[/attributes]" of every token of the list.
inline std::string Render(const TokenList& list) {
  std::string out;
  for (int i = 0; i < list.Count() && i < kTokenCount; ++i) {
    if (i > 0) out += ' ';
    out += Scored(list.Word(i));
    out += '/';
    out += std::to_string(list.Category(i));
    if (list.Attributes(i) != 0) out += "/" + std::to_string(list.Attributes(i));
  }
  return out;
}

// The words of the list.
inline std::string Words(const TokenList& list) {
  std::string out;
  for (int i = 0; i < list.Count() && i < kTokenCount; ++i) {
    if (i > 0) out += ' ';
    out += Scored(list.Word(i));
  }
  return out;
}

}  // namespace plox::testing_support
