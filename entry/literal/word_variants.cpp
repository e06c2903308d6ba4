#include "entry/literal/word_variants.h"

#include <array>
#include <bit>
#include <cstdint>
#include <iterator>

#include "common/base/strfuns.h"
#include "entry/literal/access.h"
#include "entry/literal/connectives.h"
#include "entry/literal/token_scan.h"

namespace plox {

using namespace token_scan;

namespace {

struct Abbreviation {
  std::string_view word;
  std::string_view abbreviation;
};

// Searched in this order; the first row whose word occurs in the token word is used.
constexpr Abbreviation kAbbreviations[] = {
    {"BIOPSY", "BX"},
    {"CANCER", "CA"},
    {"CARCINOMATOSIS", "CSS"},
    {"CONGENITAL", "CON"},
    {"DISEASE", "D"},
    {"EMBOLI", "EMBOLISM"},
    {"EMBOLUS", "EMBOLISM"},
    {"FIRST", "1ST"},
    {"FRACTURE", "FX"},
    {"FRACTURES", "FX"},
    {"GANGRENE", "GG"},
    {"GANGRENEOUS", "G"},
    {"GASTROESOPHAGEAL", "GE"},
    {"GASTROESOPHAGUS", "GE"},
    {"GASTROINTESTINAL", "GI"},
    {"GASTROINTESTINE", "GI"},
    {"GASTROINTESTINES", "GI"},
    {"GASTRO-INTESTINAL", "GI"},
    {"GENERALIZED", "GEN"},
    {"HEMORRHAGE", "HEM"},
    {"INFARCTION", "INFARCT"},
    {"INFARCTIONS", "INFARCT"},
    {"LLL", "LL"},
    {"LEFT", "LT"},
    {"PNEUMONIA", "PN"},
    {"PULMONARY", "PUL"},
    {"RESPIRATORY", "RESP"},
    {"RLL", "LL"},
    {"RIGHT", "RT"},
    {"SECOND", "2ND"},
    {"SEPTICEMIA", "SEPT"},
    {"STAPHYLOCOCCAL", "STAPH"},
    {"STAPHYLOCOCCUS", "STAPH"},
    {"SYNDROME", "SY"},
    {"THIRD", "3RD"},
};

static_assert(std::size(kAbbreviations) <= 64, "the rows are told apart by the bits of a 64-bit word");

// The rows whose word begins with each character, as bits in the order of kAbbreviations.
constexpr std::array<uint64_t, 256> kRowStarts = [] {
  std::array<uint64_t, 256> starts{};
  for (size_t r = 0; r < std::size(kAbbreviations); ++r)
    starts[static_cast<unsigned char>(kAbbreviations[r].word[0])] |= uint64_t{1} << r;
  return starts;
}();

// ... and whose second character is each character.
constexpr std::array<uint64_t, 256> kRowSeconds = [] {
  std::array<uint64_t, 256> seconds{};
  for (size_t r = 0; r < std::size(kAbbreviations); ++r)
    seconds[static_cast<unsigned char>(kAbbreviations[r].word[1])] |= uint64_t{1} << r;
  return seconds;
}();

// The first row, in the table's order, whose word occurs in the word; -1 when none does. Only the
// rows whose word begins with two characters of the word, and comes before a row already found,
// are compared.
int FirstListedRow(std::string_view word) {
  uint64_t before = ~uint64_t{0};  // the rows still able to come first
  int first = -1;
  for (size_t k = 0; k + 1 < word.size() && before != 0; ++k) {
    const std::string_view rest = word.substr(k);
    const uint64_t rows = kRowStarts[static_cast<unsigned char>(word[k])] &
                          kRowSeconds[static_cast<unsigned char>(word[k + 1])];
    for (uint64_t m = rows & before; m != 0; m &= m - 1) {
      const int r = std::countr_zero(m);
      if (!rest.starts_with(kAbbreviations[r].word)) continue;
      first = r;
      before = (uint64_t{1} << r) - 1;
      break;  // the bits go up with the rows: a later one here comes after it
    }
  }
  return first;
}

bool InDict(std::string_view word) {
  Token t;
  t.word = word;
  return lookup_by_kind(t, ' ') == 1;
}

bool EndsWith(std::string_view w, std::string_view end) {
  return w.size() >= end.size() && w.substr(w.size() - end.size()) == end;
}

// Makes room for a position at s + 1: a new position is made at the end and moved there, the
// positions after s moving up one place. nullptr when no position can be made.
position_list* InsertPositionAfter(int s) {
  if (s < 0 || s >= position_count || make_position() == 0) return nullptr;
  for (int i = position_count - 1; i > s + 1; --i)
    std::swap(position_lists[static_cast<size_t>(i)], position_lists[static_cast<size_t>(i) - 1]);
  return position_at(s + 1);
}

}  // namespace

bool thesaurus_synonym(std::string& word) {
  Token t;
  t.word = word;
  if (lookup_by_kind(t, 'S') != 1) return false;
  word.assign(t.word.View());
  return true;
}

int has_listed_word(std::string_view word) { return FirstListedRow(word) >= 0 ? 1 : 0; }

int abbreviate_word(std::string& word) {
  const int row = FirstListedRow(word);
  if (row < 0) return 0;
  const Abbreviation& a = kAbbreviations[row];
  word = replace_substring(word, a.word, a.abbreviation, kTokenWordWidth);
  return 1;
}

int depluralize(std::string& word) {
  const std::string saved = word;
  const size_t n = word.size();
  bool changed = false;
  if (n > 3 && (EndsWith(word, "SES") || EndsWith(word, "XES") || EndsWith(word, "ZES"))) {
    word.resize(n - 2);
    changed = true;
  } else if (n > 3 && EndsWith(word, "IES")) {
    word.resize(n - 2);
    word.back() = 'Y';
    changed = true;
  }
  if (!changed && n > 4) {
    if (EndsWith(word, "SHES") || EndsWith(word, "CHES")) {
      word.resize(n - 2);
      changed = true;
    } else if (EndsWith(word, "NESS")) {
      changed = true;
    }
  }
  if (!changed && n > 3 && EndsWith(word, "ES")) {
    word.resize(n - 1);
    if (!InDict(word)) word.resize(n - 2);
    changed = true;
  }
  if (!changed && n > 3 && EndsWith(word, "S")) {
    word.resize(n - 1);
    changed = true;
  }
  if (!changed) return 0;
  if (!InDict(word)) {
    word = saved;
    return 0;
  }
  return 1;
}

void split_off_word(TokenArray& tokens, FixedText<kPhraseWidth>& phrase, FixedText<6>& ern, int s,
                    std::string_view word) {
  const int n = count_tokens(tokens);
  int last = -1;
  for (int i = 0; i < n; ++i)
    if (tokens[i].word == word) last = i;
  if (last < 0) return;
  TokenArray copy = tokens;
  copy[last].category = 1;
  sort_tokens_around_or(copy, n);
  phrase = trimmed(join_words(copy, 0, n));
  std::string attribute;
  LookupTerm(phrase, ern, attribute);
  if (ern != kNotFoundErn || !disease_after(copy, 0)) return;
  position_list* next = InsertPositionAfter(s);
  if (next == nullptr) return;
  int32_t restCount = n;
  delete_token(tokens, restCount, last);
  position_list* current = position_at(s);
  next->tokens = tokens;
  next->order_key = current->order_key;
  current->order_key -= 1;
  phrase = word;
  LookupTerm(phrase, ern, attribute);
}

void split_off_diseases(TokenArray& tokens, FixedText<kPhraseWidth>& phrase, FixedText<6>& ern, int s) {
  const TokenArray backup = tokens;
  int32_t n = count_tokens(tokens);
  int d = -1;
  for (int i = 0; i < n; ++i) {
    if (is_disease_category(tokens[i].category)) {
      d = i;
      break;
    }
  }
  if (d < 0) return;
  TokenArray split;
  clear_tokens(split);
  int m = 0;
  while (d + 1 < n && is_disease_category(tokens[d + 1].category)) {
    split[static_cast<size_t>(m++)] = tokens[d + 1];
    delete_token(tokens, n, d + 1);
  }
  for (int i = d + 1; i < n && m < kTokenCount; ++i) split[static_cast<size_t>(m++)] = tokens[i];

  std::string p;
  for (int i = 0; i < n; ++i) {
    p.push_back(' ');
    p.append(tokens[i].word.View());
  }
  phrase = trimmed(p);
  std::string attribute;
  LookupTerm(phrase, ern, attribute);
  if (ern == kNotFoundErn) {
    tokens = backup;
    return;
  }
  // The split-off conditions take a position of their own. When twelve are in use they are
  // dropped and stay out of the coding, while the rest keeps the term it was found as. The
  // injury description is held to its four slots so that no word is lost in a position no slot
  // would hold: there the position stays whole, and uncoded.
  position_list* next = InsertPositionAfter(s);
  if (next == nullptr) {
    if (position_count < kPositionCount) {
      tokens = backup;
      ern = kNotFoundErn;
    }
    return;
  }
  position_list* current = position_at(s);
  next->tokens = split;
  next->order_key = current->order_key;
  current->order_key += 1;
}

void join_codable_tokens(TokenArray& tokens) {
  int32_t n = count_tokens(tokens);
  for (int i = 0; i < n; ++i) {
    FixedText<kPhraseWidth> phrase(tokens[i].word.View());
    FixedText<6> ern;
    std::string attribute;
    LookupTerm(phrase, ern, attribute);
    if (ern == kNotFoundErn) return;
    tokens[i].word = phrase.View();
  }
  // An AND after every word that is not a connective, while the array has room for it: no word
  // is pushed out of the array.
  for (int i = 0; i < n && n < kTokenCount; ++i) {
    if (tokens[i].category == 0) continue;
    insert_empty_token(tokens, n, i + 1);
    tokens[i + 1].word = "AND";
    tokens[i + 1].category = 0;
    tokens[i + 1].attributes = 0;
    ++i;
  }
  if (n > 0 && tokens[n - 1].word == "AND") delete_token(tokens, n, n - 1);
}

void prepare_position(position_list& list, int index) {
  TokenArray& t = list.tokens;
  int32_t n = count_tokens(t);
  int ors = 0;
  int markers = 0;
  bool to = false;
  bool neoplasm = false;
  for (int i = 0; i < n; ++i) {
    const Token& x = t[i];
    const std::string_view w = x.word.View();
    if (w == "OR") ++ors;
    if (w == "TO") to = true;
    if (x.category == 8) neoplasm = true;
    if (x.category == 0 || one_of(w, {"M", "MIS", "MES"})) ++markers;
    if (one_of(w, {"STATUS POST", "POST STATUS", "SELF INFLICTED", "PRIMARY SITE UNKNOWN"}) ||
        ((w == "SUICIDE" || w == "SUICIDAL") && x.category == 0))
      ++markers;
  }
  if (markers > ors) analyse_connectives(list, n, index);
  if (!(neoplasm && to)) sort_tokens_around_or(t, n);
}

}  // namespace plox
