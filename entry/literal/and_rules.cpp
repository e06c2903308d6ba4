#include "entry/literal/and_rules.h"

#include <functional>

#include "entry/literal/connectives.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/token_scan.h"

namespace plox {

using namespace token_scan;

namespace {

// A token array being built, bounded by its 100 entries.
struct Part {
  TokenArray tokens;
  int n = 0;
  Part() { clear_tokens(tokens); }
  void Add(const Token& t) {
    if (n < kTokenCount) tokens[static_cast<size_t>(n++)] = t;
  }
};

bool AnyWord(const TokenArray& t, int32_t count, std::initializer_list<std::string_view> words) {
  for (int i = 0; i < count; ++i)
    if (one_of(t[i].word.View(), words)) return true;
  return false;
}

bool BothSides(const TokenArray& t, int c, int32_t k) { return category_before(t, c, k) && category_after(t, c, k); }

// Moves the tokens that `moved` selects (never the connective) out of the array to the head of
// both parts, then splits the rest at the connective. Works on a copy, so that a split that
// cannot be made leaves the array whole.
void MoveOutAndSplit(TokenArray& tokens, int32_t& count, int position, int c,
                     const std::function<bool(const Token&)>& moved) {
  Part a;
  Part b;
  TokenArray rest;
  clear_tokens(rest);
  int n = 0;
  int cRest = -1;
  for (int i = 0; i < count; ++i) {
    if (i != c && moved(tokens[i])) {
      a.Add(tokens[i]);
      b.Add(tokens[i]);
      continue;
    }
    if (i == c) cRest = n;
    rest[static_cast<size_t>(n++)] = tokens[i];
  }
  int32_t restCount = n;
  if (split_position_excluding(rest, restCount, position, cRest, -1, a.n, a.tokens, b.tokens) == 0) return;
  tokens = rest;
  count = restCount;
}

// Splits at c with nothing excluded.
void SplitAt(TokenArray& tokens, int32_t& count, int position, int c) {
  TokenArray before;
  TokenArray after;
  clear_tokens(before);
  clear_tokens(after);
  split_position_excluding(tokens, count, position, c, -1, 0, before, after);
}

void SplitParts(TokenArray& tokens, int32_t& count, int position, const Part& a, const Part& b, const Token& connective) {
  split_position(tokens, a.tokens, b.tokens, count, position, connective);
}

constexpr std::string_view kPoisoningWords[] = {"TOXICITY", "OVERDOSE",     "INGESTION", "POISONING",
                                                "INHALATION", "ABUSE", "INTOXICATION", "USE"};

int CountPoisoningWords(const TokenArray& t, int32_t count) {
  int n = 0;
  for (std::string_view w : kPoisoningWords)
    if (tokens_have_word(t, count, w)) ++n;
  return n;
}

}  // namespace

void resolve_and(TokenArray& tokens, int32_t& count, int position, int c) {
  if (c < 0 || c >= count) return;
  TokenArray& t = tokens;
  const Token connective = t[c];
  const bool dBefore = disease_before(t, c);
  const bool dAfter = disease_after(t, c);
  const bool diseaseOneSide = dBefore != dAfter;

  // R0: "M ... AND FROM ...": the connective goes.
  if (c + 1 < count && t[c + 1].word == "FROM" && tokens_have_word(t, count, "M")) {
    delete_token(t, count, c);
    return;
  }
  // R1: a category-3 word before, conditions of category 9 on both sides.
  if (category_before(t, c, 3) && BothSides(t, c, 9) && !category_after(t, c, 3)) {
    MoveOutAndSplit(t, count, position, c, [](const Token& x) { return x.category == 3; });
    return;
  }
  // R2: a site and a condition on each side.
  if (BothSides(t, c, 5) && dBefore && dAfter) {
    SplitAt(t, count, position, c);
    return;
  }
  // R3: sizes on both sides, the site and the condition on one.
  if (BothSides(t, c, 4) && category_before(t, c, 5) != category_after(t, c, 5) && diseaseOneSide) {
    MoveOutAndSplit(t, count, position, c,
                    [](const Token& x) { return x.category == 5 || is_disease_category(x.category); });
    return;
  }
  // R4: sites on both sides, the condition on one: the condition is shared.
  if ((category_before(t, c, 5) || category_before(t, c, 11)) && (category_after(t, c, 5) || category_after(t, c, 11)) &&
      diseaseOneSide) {
    Part a;
    Part b;
    for (int i = 0; i < count; ++i) {
      if (i == c) continue;
      const Token& x = t[i];
      if (x.category == 6 || is_disease_category(x.category) || one_of(x.word.View(), {"M", "MAL", "MALIGNANT", "TO"})) {
        a.Add(x);
        b.Add(x);
      } else if (i < c) {
        a.Add(x);
      } else {
        b.Add(x);
      }
    }
    SplitParts(t, count, position, a, b, connective);
    return;
  }
  // R5: category 6 on both sides, a neoplasm on one: the neoplasm heads both parts.
  if (BothSides(t, c, 6) && category_before(t, c, 8) != category_after(t, c, 8)) {
    Part a;
    Part b;
    for (int i = 0; i < count; ++i) {
      if (t[i].category == 8) {
        a.Add(t[i]);
        b.Add(t[i]);
      }
    }
    split_position_excluding(t, count, position, c, 8, a.n, a.tokens, b.tokens);
    return;
  }
  // R6: qualifiers on both sides ("ACUTE AND CHRONIC RENAL FAILURE").
  if (BothSides(t, c, 1) && diseaseOneSide) {
    int lastBefore = -1;
    int lastAfter = -1;
    for (int i = 0; i < count; ++i) {
      if (t[i].category != 1) continue;
      if (i < c) lastBefore = i;
      if (i > c) lastAfter = i;
    }
    Part a;
    Part b;
    a.Add(t[lastBefore]);
    b.Add(t[lastAfter]);
    for (int i = 0; i < count; ++i) {
      if (i == c || t[i].category == 1) continue;
      a.Add(t[i]);
      b.Add(t[i]);
    }
    SplitParts(t, count, position, a, b, connective);
    return;
  }
  const bool substanceBoth = bit1_before(t, c) && bit1_after(t, c);
  // R7: substances taken together: each with POISONING.
  if (substanceBoth &&
      AnyWord(t, count, {"MIXED", "SYNERGISM", "SYNERGISTIC", "COMBINED", "TOGETHER", "COMBINATION"})) {
    Part a;
    Part b;
    for (int i = 0; i < count; ++i) {
      if (i == c || !t[i].HasBit(1)) continue;
      (i < c ? a : b).Add(t[i]);
    }
    Token poisoning;
    poisoning.word = "POISONING";
    poisoning.category = 7;
    a.Add(poisoning);
    b.Add(poisoning);
    SplitParts(t, count, position, a, b, connective);
    return;
  }
  // R8: substances on both sides, the condition on one: the conditions are shared until a
  // connective after c has been passed, later ones belong to the second part.
  if (substanceBoth && diseaseOneSide) {
    Part a;
    Part b;
    bool passed = false;
    for (int i = 0; i < count; ++i) {
      if (i == c) continue;
      const Token& x = t[i];
      if (i > c && x.category == 0) passed = true;
      if (x.category >= 6 && x.category <= 9) {
        if (!passed) a.Add(x);
        b.Add(x);
      } else if (i < c) {
        a.Add(x);
      } else {
        b.Add(x);
      }
    }
    SplitParts(t, count, position, a, b, connective);
    return;
  }
  // R10: substances before, poisoning words on both sides.
  if (bit1_before(t, c) && !bit1_after(t, c) && dBefore && dAfter && CountPoisoningWords(t, count) >= 2) {
    MoveOutAndSplit(t, count, position, c, [](const Token& x) { return x.HasBit(1); });
    return;
  }
  // R9 (a): "ACUTE AND CHRONIC X": each modifier to its own part, the rest shared.
  const auto modifierLike = [](const Token& x) { return x.category == 2 || x.category == 3; };
  if (c > 0 && c + 1 < count && modifierLike(t[c - 1]) && modifierLike(t[c + 1]) && connective.word == "AND" &&
      diseaseOneSide) {
    Part a;
    Part b;
    for (int i = 0; i < count; ++i) {
      if (modifierLike(t[i]) && i != c) {
        (i < c ? a : b).Add(t[i]);
      } else {
        a.Add(t[i]);
        b.Add(t[i]);
      }
    }
    SplitParts(t, count, position, a, b, connective);
    return;
  }
  // R9 (b): a neoplasm with a metastasis marker and FROM: the primary site follows.
  if (category_before(t, c, 8) && tokens_have_word(t, count, "M") && tokens_have_word(t, count, "FROM")) {
    Part a;
    Part b;
    for (int i = 0; i < count; ++i) {
      if (i == c) continue;
      if (i < c) {
        a.Add(t[i]);
        continue;
      }
      b.Add(t[i]);
      if (t[i].word == "FROM") {
        for (int j = 0; j < a.n; ++j)
          if (a.tokens[static_cast<size_t>(j)].category == 6 || a.tokens[static_cast<size_t>(j)].category == 8)
            b.Add(a.tokens[static_cast<size_t>(j)]);
      }
    }
    SplitParts(t, count, position, a, b, connective);
    return;
  }
  // R9 (c): conditions on both sides.
  if (dBefore && dAfter) {
    SplitAt(t, count, position, c);
    return;
  }
  // R9 (d): a modifier before, the condition after.
  if (connective.word == "AND" && category_before(t, c, 2) && dAfter && !attribute3_at_or_before(t, c)) {
    TokenArray before;
    TokenArray after;
    clear_tokens(before);
    clear_tokens(after);
    distribute_head_word(t, count, c, position, before, after);
    return;
  }
  // R9 (e)
  delete_token(t, count, c);
}

int distribute_head_word(TokenArray& tokens, int32_t& count, int c, int position, TokenArray& before,
                         TokenArray& after) {
  int head = -1;
  for (int i = c + 1; i < count; ++i) {
    if (is_disease_category(tokens[i].category)) {
      head = i;
      break;
    }
  }
  if (head < 0 || tokens[head].word == "DISEASE" || count >= kTokenCount) return 0;
  TokenArray work = tokens;
  int32_t n = count;
  insert_empty_token(work, n, c);
  work[c] = work[head + 1];
  if (split_position_excluding(work, n, position, c + 1, -1, 0, before, after) == 0) return 0;
  tokens = work;
  count = n;
  return 1;
}

int resolve_metastasis(TokenArray& tokens, int32_t& count, int position) {
  TokenArray& t = tokens;
  int marker = -1;
  int site = -1;
  int from = -1;
  int to = -1;
  for (int i = 0; i < count; ++i) {
    const std::string_view w = t[i].word.View();
    if (one_of(w, {"M", "MIS", "MES"})) marker = i;
    if (t[i].category == 8 && !one_of(w, {"TO", "FROM", "MES", "MIS"})) site = i;
    if (w == "FROM") from = i;
    if (w == "TO") to = i;
  }

  Part kept;
  Part moved;
  enum class Result { kNone, kPosition, kGroup } result = Result::kNone;
  TokenArray work = t;  // categories may change on the way

  if (to >= 0 && from >= 0 && site >= 0) {
    if (site < marker && to < from) {  // A1
      for (int i = 0; i < count; ++i) {
        if (i < marker) {
          kept.Add(work[i]);
          continue;
        }
        moved.Add(work[i]);
        if (work[i].word == "FROM")
          for (int j = 0; j < marker; ++j)
            if (work[j].category == 6 || work[j].category == 8) moved.Add(work[j]);
      }
      result = Result::kPosition;
    } else if (site < marker) {  // A2
      for (int i = 0; i < count; ++i) {
        if (work[i].word == "FROM") continue;
        (i < marker ? kept : moved).Add(work[i]);
      }
      result = Result::kGroup;
    } else {  // A3
      enum class Mode { kNone, kTo, kFrom } mode = Mode::kNone;
      for (int i = 0; i < count; ++i) {
        Token& x = work[i];
        if (x.word == "TO") {
          x.category = 9;
          kept.Add(x);
          mode = Mode::kTo;
          continue;
        }
        if (x.word == "FROM") {
          mode = Mode::kFrom;
          continue;
        }
        if (i == marker) {
          kept.Add(x);
          continue;
        }
        if (x.category == 0) mode = Mode::kNone;
        if (mode == Mode::kFrom) {
          moved.Add(x);
        } else if (mode == Mode::kTo) {
          if (x.category == 5) x.category = 9;
          kept.Add(x);
        } else {
          kept.Add(x);
          moved.Add(x);
        }
      }
      result = Result::kGroup;
    }
  } else if (from >= 0 && to < 0) {  // B
    for (int i = 0; i < count; ++i) {
      const Token& x = work[i];
      if (i == from) continue;
      if (i == marker) {
        kept.Add(x);
      } else if (x.category == 5 && i < from) {
        kept.Add(x);
      } else if (x.category == 5) {
        moved.Add(x);
      } else if (x.word != "FROM") {
        kept.Add(x);
        moved.Add(x);
      }
    }
    if (moved.n > 0) result = Result::kGroup;
  } else if (to >= 0 && from < 0) {
    const bool markerBeforeSite = marker >= 0 && site >= 0 && marker < site;
    if (category_before(t, to, 5) && category_after(t, to, 5)) {  // C1
      for (int i = 0; i < count; ++i) {
        const Token& x = work[i];
        if (i == to) {
          moved.Add(x);
        } else if (i == marker) {
          if (markerBeforeSite) kept.Add(x);
          moved.Add(x);
        } else if (x.category == 5) {
          (i < to ? kept : moved).Add(x);
        } else {
          kept.Add(x);
          if (markerBeforeSite) moved.Add(x);
        }
      }
      result = Result::kPosition;
    } else if (markerBeforeSite || site < 0) {  // C2: the words after TO name the secondary site
      for (int i = to + 1; i < count && t[i].category != 0; ++i)
        if (t[i].category == 5 || t[i].category == 2) t[i].category = 11;
      return 0;
    } else {  // C3
      for (int i = 0; i < count; ++i) (i < marker ? kept : moved).Add(work[i]);
      result = Result::kPosition;
    }
  }

  if (result == Result::kNone) return 0;
  if (result == Result::kPosition) {
    if (make_position() == 0) return 0;
    position_list* made = position_at(position_count - 1);
    made->tokens = moved.tokens;
    made->order_key = position_order_key(position);
  } else {
    if (add_split_line_group(join_words(moved.tokens, 0, moved.n), 1) == 0) return 0;
  }
  t = kept.tokens;
  count = kept.n;
  return 1;
}

int lookup_poisoning_phrase(const TokenArray& tokens, FixedText<kPhraseWidth>& text, FixedText<6>& ern,
                            std::string* attribute) {
  struct Group {
    std::string_view word;
    std::string_view variants[3];  // empty: no further variant
  };
  static constexpr Group kGroups[] = {
      {"ABUSE", {"ABUSING", "ABUSED", ""}},
      {"POISONING", {"POISONED", "", ""}},
      {"TOXICITY", {"TOXIC", "", ""}},
      {"OVERDOSE", {"", "", ""}},
      {"INHALATION", {"BREATHED", "INHALED", "INHALATION"}},
      {"INTOXICATION", {"INTOXICATED", "", ""}},
      {"INGESTION", {"INGESTED", "INJECTED", "INJECTION"}},
  };
  const int n = count_tokens(tokens);
  std::string phrase;
  for (int i = 0; i < n; ++i) {
    bool codable = tokens[i].HasBit(1);
    if (!codable) {
      FixedText<kPhraseWidth> alone(tokens[i].word.View());
      FixedText<6> e;
      std::string a;
      LookupTerm(alone, e, a);
      codable = e != kNotFoundErn;
    }
    if (codable) {
      phrase.append(tokens[i].word.View());
      phrase.push_back(' ');
    }
  }
  for (const Group& g : kGroups) {
    auto tryWord = [&](std::string_view w) {
      if (!tokens_have_word(tokens, n, w) || contains(phrase, w) || contains(phrase, g.word)) return false;
      phrase.append(g.word);
      phrase.push_back(' ');
      return true;
    };
    if (tryWord(g.word)) continue;
    for (std::string_view v : g.variants)
      if (!v.empty() && tryWord(v)) break;
  }
  FixedText<kPhraseWidth> p(phrase);
  FixedText<6> e;
  std::string a = attribute != nullptr ? *attribute : std::string();
  LookupTerm(p, e, a);
  if (e == kNotFoundErn) return 0;
  text = p.View();
  ern = e.View();
  if (attribute != nullptr) *attribute = a;
  return 1;
}

}  // namespace plox
