#include "entry/literal/EXTCLASS.h"

#include <array>
#include <cstdio>
#include <string>

#include "common/base/strfuns.h"
#include "entry/literal/access.h"
#include "entry/literal/token_scan.h"

namespace plox {

using token_scan::contains;

bool drown_seen = false;

namespace {

constexpr int kSubCodeCounts[kExternalLetterCount] = {1, 8, 6, 1, 1, 2, 1, 1, 2, 1, 3, 2, 2, 1, 1, 2, 1, 1};

bool IsLetter(char c) { return c >= 'A' && c <= 'R'; }

// The letter weights of the word: its THESAUR row of kind X, or nothing.
bool LetterWeights(const Token& token, FixedText<kTokenWordWidth>& weights) {
  Token probe;
  probe.word = token.word.View();
  if (probe.word.Empty() || lookup_by_kind(probe, 'X') != 1) return false;
  weights = probe.word.View();
  return true;
}

// The key of one RULEDATA half without the 999 that the rule look-up appends.
std::string HalfKey(std::string_view word, char letter, int position, int half) {
  char tail[8];
  std::snprintf(tail, sizeof tail, "@%c%1d%1d", letter, position, half);
  return std::string(word) + tail;
}

bool HasHalfOne(std::string_view word, char letter, int position) {
  FixedText<120> rule;
  return rule_text(HalfKey(word, letter, position, 1), 999, rule) == 1;
}

}  // namespace

int sub_code_count(char letter) { return IsLetter(letter) ? kSubCodeCounts[letter - 'A'] : 0; }

int word_i_class(std::string_view word) {
  Token probe;
  probe.word = word;
  if (lookup_by_kind(probe, 'I') != 1) return -1;
  return probe.category;
}

bool is_vehicle_word(std::string_view word) {
  if (word == "ANOTHER") return true;
  switch (word_i_class(word)) {
    case 1:
    case 2:
    case 5:
    case 12:
    case 14:
    case 23:
    case 28:
      return true;
    default:
      return false;
  }
}

bool repeats_earlier_word(const TokenArray& tokens, int i) {
  if (i <= 0 || i >= kTokenCount) return false;
  for (int j = 0; j < i; ++j)
    if (tokens[static_cast<size_t>(j)].word == tokens[static_cast<size_t>(i)].word) return true;
  return false;
}

char external_cause_letter(const TokenArray& tokens, int final_flag, ExternalCode& candidates) {
  std::array<int, kExternalLetterCount> sum{};
  std::array<int, kExternalLetterCount> count{};
  const int end = count_tokens(tokens);
  for (int i = 0; i < end; ++i) {
    if (repeats_earlier_word(tokens, i)) continue;
    FixedText<kTokenWordWidth> weights;
    if (!LetterWeights(tokens[static_cast<size_t>(i)], weights)) continue;
    for (int k = 0; k < kExternalLetterCount; ++k) {
      const char d = k < static_cast<int>(weights.Length()) ? weights.At(static_cast<size_t>(k)) : '0';
      sum[static_cast<size_t>(k)] += static_cast<unsigned char>(d) - '0';
      if (d > '0') ++count[static_cast<size_t>(k)];
    }
  }

  int best = -1;
  for (int k = 0; k < kExternalLetterCount; ++k)
    if (sum[static_cast<size_t>(k)] > 0 && (best < 0 || sum[static_cast<size_t>(k)] > sum[static_cast<size_t>(best)]))
      best = k;

  if (final_flag == 0) {
    candidates.Clear();
    if (best < 0) {
      candidates = "$";
    } else {
      for (int k = 0; k < kExternalLetterCount; ++k)
        if (sum[static_cast<size_t>(k)] > 3) candidates.Append(static_cast<char>('A' + k));
    }
  }
  if (best < 0) return ' ';

  char letter = static_cast<char>('A' + best);
  int support = count[static_cast<size_t>(best)];
  if (letter == 'O' && drown_seen) letter = 'K';
  if (support == 1) build_sub_codes(tokens, letter, nullptr, support);
  return support > 1 ? letter : ' ';
}

int rule_digits(const Token& token, char letter, int position, RuleDigitText& out) {
  out.Clear();
  FixedText<120> half;
  if (rule_text(HalfKey(token.word.View(), letter, position, 1), 999, half) != 1) return 0;
  out = trim_right(half.View());
  if (rule_text(HalfKey(token.word.View(), letter, position, 2), 999, half) == 1) out.Append(trim_right(half.View()));
  return 1;
}

void build_sub_codes(const TokenArray& tokens, char letter, ExternalCode* code, int& hits) {
  const int n = sub_code_count(letter);
  std::array<int, kMaxSubCodePositions> values{};
  if (letter == 'C') values[1] = 100;
  const int end = count_tokens(tokens);
  for (int p = 1; p <= n; ++p) {
    std::array<int, kSubCodeValues> sums{};
    for (int t = 0; t < end; ++t) {
      if (repeats_earlier_word(tokens, t)) continue;
      RuleDigitText digits;
      if (rule_digits(tokens[static_cast<size_t>(t)], letter, p, digits) != 1) continue;
      ++hits;
      const size_t len = digits.Length();
      for (size_t i = 0; i < kSubCodeValues && i < len; ++i) sums[i] += static_cast<unsigned char>(digits.At(i)) - '0';
    }
    size_t top = 0;
    for (size_t i = 1; i < kSubCodeValues; ++i)
      if (sums[i] > sums[top]) top = i;
    if (sums[top] > 3) values[static_cast<size_t>(p - 1)] = static_cast<int>(top) + 1;
  }
  if (code == nullptr) return;
  std::string text = ">";
  text.push_back(letter);
  for (int p = 1; p <= n; ++p) {
    const int v = values[static_cast<size_t>(p - 1)];
    if (v == 100) {
      text += (letter == 'L' && p == 2) ? "99" : "SS";
    } else if (v == 0) {
      text += "99";
    } else {
      char two[4];
      std::snprintf(two, sizeof two, "%02d", v);
      text += two;
    }
  }
  *code = text;
}

int final_external_code(const TokenArray& tokens, ExternalCode& code) {
  ExternalCode unused;
  const char letter = external_cause_letter(tokens, 1, unused);
  code = std::string_view(&letter, 1);
  if (letter != 'I' && letter != 'O' && letter != 'K') return 0;
  static constexpr std::string_view kLegalIntervention[] = {"POLICE", "OFFICER", "OFFICERS", "SECURITY", "GUARD",
                                                            "GUARDS", "ENFORCEMENT", "AGENT", "AGENTS"};
  const int end = count_tokens(tokens);
  for (int i = 0; i < end; ++i)
    for (std::string_view w : kLegalIntervention)
      if (tokens[static_cast<size_t>(i)].word == w) return 0;
  int hits = 0;
  build_sub_codes(tokens, letter, &code, hits);
  return 1;
}

bool is_excluded_code(std::string_view code) {
  std::string c(code);
  if (!c.empty() && c[0] == '>') c[0] = ' ';
  c = trim_left(c);
  if (c == "E88" || c == "E99" || c == "R10" || c == "R11") return true;
  if (!c.empty() && c[0] == 'P' && c.size() >= 5) {
    const std::string_view sub = std::string_view(c).substr(3, 2);
    return sub == "88" || sub == "99";
  }
  return false;
}

void mechanism_words(const TokenArray& tokens, MechanismText& out, std::string_view context, bool& kept) {
  for (int i = 0; i < kTokenCount && tokens[static_cast<size_t>(i)].category != -1; ++i) {
    const Token& t = tokens[static_cast<size_t>(i)];
    const std::string_view word = t.word.View();
    if (t.category < 2 || t.HasBit(9) || t.HasBit(3) || word.empty()) continue;
    if (!contains(context, word) || contains(out.View(), word)) continue;
    bool has_rule = false;
    for (int k = 0; k < kExternalLetterCount && !has_rule; ++k) {
      const char letter = static_cast<char>('A' + k);
      for (int p = 1; p <= sub_code_count(letter) && !has_rule; ++p) has_rule = HasHalfOne(word, letter, p);
    }
    if (!has_rule || t.HasBit(11)) {
      out.Append(word);
      out.Append(' ');
      if (t.category >= 6 || t.HasBit(11)) kept = true;
    }
  }
  if (contains(out.View(), "WOUND")) {
    for (int i = 0; i < kTokenCount && tokens[static_cast<size_t>(i)].category != -1; ++i) {
      const Token& t = tokens[static_cast<size_t>(i)];
      const std::string_view word = t.word.View();
      if (t.category != 5 || word.empty() || !contains(context, word) || contains(out.View(), word)) continue;
      out.Append(word);
      out.Append(' ');
    }
  }
  if (!kept) out.Clear();
}

void mechanism_word_for_letter(const TokenArray& tokens, MechanismText& out, char letter, bool& kept) {
  if (!out.Empty()) return;
  static constexpr std::string_view kHanging[] = {"INHALATION", "ASPIRAT", "ASPHYXIAT", "STRANGLED",
                                                  "STRANGULATION", "HANG", "HUNG"};
  static constexpr std::string_view kDrowning[] = {"DROWN", "DROWNING", "DROWNED", "SUBMERGED", "SUBMERGING",
                                                   "SUBMERSION"};
  auto names_mechanism = [letter](std::string_view word) {
    if (letter != 'P' && contains(word, "BEATEN")) return true;
    if (letter == 'L')
      for (std::string_view w : kHanging)
        if (contains(word, w)) return true;
    if (letter == 'M' && contains(word, "STABBED")) return true;
    if (letter == 'K')
      for (std::string_view w : kDrowning)
        if (contains(word, w)) return true;
    return false;
  };
  for (int i = 0; i < kTokenCount && tokens[static_cast<size_t>(i)].category != -1; ++i) {
    if (names_mechanism(tokens[static_cast<size_t>(i)].word.View())) {
      out = tokens[static_cast<size_t>(i)].word.View();
      kept = true;
      break;
    }
  }
  if (!kept)
    out.Clear();
  else
    out = trim_right(out.View());
}

int classify_external(const TokenArray& tokens, ExternalCode& code, MechanismText& mechanism, int final_flag,
                      std::string_view context, char& letter) {
  int accepted = 0;
  bool kept = false;
  if (final_flag == 0) mechanism.Clear();
  letter = external_cause_letter(tokens, final_flag, code);
  if (final_flag != 0) {
    accepted = final_external_code(tokens, code);
    if (is_excluded_code(code.View())) accepted = 0;
  } else {
    const std::string letters = code.Str();
    code = ">";
    code.Append(letters);
    mechanism_words(tokens, mechanism, context, kept);
  }
  mechanism_word_for_letter(tokens, mechanism, letter, kept);
  return accepted;
}

}  // namespace plox
