#include "entry/literal/position_lookup.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "common/base/TraceLog.h"
#include "common/base/strfuns.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/and_rules.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/place_interval.h"
#include "entry/literal/stage_links.h"
#include "entry/literal/token_scan.h"
#include "entry/literal/token_stage.h"
#include "entry/literal/word_variants.h"

namespace plox {

using namespace token_scan;

namespace {

PositionSearchStats stats;

constexpr size_t kLookupWidth = 78;  // longer phrases are never looked up

// Withdrawn entity numbers of the injury description.
constexpr std::string_view kWithdrawnInjury[] = {
    "105668", "000036", "093869", "122752", "117304", "122753", "113878", "093727",
    "094032", "117434", "106964", "113879", "119867", "119868", "119939", "093870",
    "108342", "093868", "109751", "113885", "109760", "093870", "093873"};

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// One word of a position as the search uses it, with its variants worked out once.
struct SearchToken {
  std::string word;
  int32_t category = 0;
  bool optional = false;
  bool variant = false;

  // Forms of the word (0) and of its synonym (1): abbreviated, singular, abbreviated then singular.
  std::string forms[2][3];
  bool formDone[2][3] = {};
  std::string synonym;
  bool synonymDone = false;
  bool hasSynonym = false;

  const std::string& Synonym() {
    if (!synonymDone) {
      synonym = word;
      hasSynonym = thesaurus_synonym(synonym);
      synonymDone = true;
    }
    return synonym;
  }
  // kind 0 abbreviated, 1 singular, 2 abbreviated then singular.
  const std::string& Form(int which, const std::string& base, int kind) {
    if (!formDone[which][kind]) {
      std::string w = base;
      if (kind == 0 || kind == 2) abbreviate_word(w);
      if (kind == 1 || kind == 2) depluralize(w);
      forms[which][kind] = std::move(w);
      formDone[which][kind] = true;
    }
    return forms[which][kind];
  }
};

bool MaskBit(uint64_t mask, int i) { return i < 64 && ((mask >> i) & 1u) != 0; }

// Number of masks over k items: 2^k, or every value of the integer when k passes its width (the
// time bound ends such a search long before).
uint64_t MaskLimit(int k) { return k >= 64 ? UINT64_MAX : (uint64_t{1} << k); }

int PairIndex(const TokenArray& tokens, int count, int m) {
  if (m < 1) return -1;
  int seen = 0;
  for (int i = 0; i + 1 < count; ++i) {
    if (tokens[i].category != -1 && tokens[i].category == tokens[i + 1].category && ++seen == m) return i;
  }
  return -1;
}

// The look-up of the full phrase as one key, made once per position when a candidate needs it.
struct WholePhrase {
  const FixedText<kPhraseWidth>& text;
  bool done = false;
  bool found = false;
  std::string attribute;

  bool Found() {
    if (!done) {
      FixedText<kPhraseWidth> copy(text.View());
      EntityNumber ern;
      found = elookup(copy, ern, attribute) == 1;
      done = true;
    }
    return found;
  }
};

template <size_t N>
void SetTerm(TermText& term, const FixedText<N>& text) {
  term = TrimBlanks(text.View());
}

line_group* GroupBeingCoded() { return line_group_at(current_line_group); }

std::string_view GroupText() {
  const line_group* g = GroupBeingCoded();
  return g != nullptr ? g->text.View() : std::string_view();
}

}  // namespace

const PositionSearchStats& last_position_search() { return stats; }

void swap_equal_category_pair(TokenArray& tokens, int count, int n) {
  count = std::clamp(count, 0, kTokenCount);
  if (n - 1 >= 1) {
    const int p = PairIndex(tokens, count, n - 1);
    if (p >= 0) std::swap(tokens[p], tokens[p + 1]);
  }
  const int p = PairIndex(tokens, count, n);
  if (p >= 0) std::swap(tokens[p], tokens[p + 1]);
}

bool has_site_qualifier(std::string_view attribute, std::string_view fullPhrase) {
  static const std::initializer_list<std::string_view> k1 = {"PRIMARY", "AREA", "SECONDARY"};
  static const std::initializer_list<std::string_view> k3 = {"LOWER",  "UPPER",    "OLD",      "REMOTE",     "HEALED",
                                                             "HISTORY", "HX",      "MULTIPLE", "SPONTANEOUS"};
  static const std::initializer_list<std::string_view> k4 = {"OLD", "REMOTE", "HEALED", "HISTORY", "HX"};
  static const std::initializer_list<std::string_view> k5 = {"PRIMARY", "AREA", "RIGHT", "RT", "LEFT", "LT", "SECONDARY"};
  static const std::initializer_list<std::string_view> k6 = {
      "BOTH",  "BILATERALLY", "BILATERAL", "MULTIPLE", "MULTI", "LOWER",      "UPPER",
      "OLD",   "REMOTE",      "HEALED",    "HISTORY",  "HX",    "SPONTANEOUS"};
  static const std::initializer_list<std::string_view> k7 = {"MULTIPLE", "MULTI", "ACQUIRED"};
  static const std::initializer_list<std::string_view> k8 = {"ACQUIRED"};
  static const std::initializer_list<std::string_view> k9 = {"LOWER",   "UPPER", "OLD",      "REMOTE",      "HEALED",
                                                             "HISTORY", "HX",    "MULTIPLE", "SPONTANEOUS", "NONTRAUMATIC"};
  static const std::initializer_list<std::string_view> kA = {"ADVANCED", "GRAVE", "SEVERE"};
  const std::initializer_list<std::string_view>* words = nullptr;
  if (attribute == "1") words = &k1;
  if (attribute == "3") words = &k3;
  if (attribute == "4") words = &k4;
  if (attribute == "5") words = &k5;
  if (attribute == "6") words = &k6;
  if (attribute == "7") words = &k7;
  if (attribute == "8") words = &k8;
  if (attribute == "9") words = &k9;
  if (attribute == "A") words = &kA;
  if (words == nullptr) return false;
  for (std::string_view w : *words)
    if (contains(fullPhrase, w)) return true;
  return false;
}

bool has_traumatic_word(std::string_view attribute, std::string_view fullPhrase) {
  if (attribute == "3" || attribute == "6" || attribute == "9") return false;
  return contains(fullPhrase, "TRAUMATIC") && !contains(fullPhrase, "NONTRAUMATIC");
}

void lookup_position(TokenArray& tokens, TermText& term, EntityNumber& ern, int position, int lineCode, int injury) {
  stats = PositionSearchStats{};
  TokenArray& t = tokens;

  // 1. The words.
  int n = 0;
  while (n < kTokenCount - 1 && t[n].category != -1) ++n;
  FixedText<kPhraseWidth> full(trimmed(join_words(t, 0, n)));
  std::string attribute = "0";

  // 2. The whole phrase.
  FixedText<kPhraseWidth> bestText;
  EntityNumber bestErn;
  if (full.Length() > kLookupWidth) {
    term = full.View().substr(0, kLookupWidth);
    ern = kNotFoundErn;
  } else {
    LookupTerm(full, ern, attribute);
    SetTerm(term, full);
  }
  bestErn = ern.View();
  WholePhrase whole{full};

  // 3. The search.
  if (bestErn == kNotFoundErn) {
    std::vector<SearchToken> words(static_cast<size_t>(n));
    int optional = 0;
    int variants = 0;
    int pairs = 0;
    bool abbreviation = false;
    for (int i = 0; i < n; ++i) {
      SearchToken& w = words[static_cast<size_t>(i)];
      w.word.assign(t[i].word.View());
      w.category = t[i].category;
      w.optional = is_optional_modifier(t, i) != 0;
      w.variant = t[i].HasBit(2);
      if (w.optional) ++optional;
      if (w.variant) ++variants;
      if (i + 1 < n && t[i].category != -1 && t[i].category == t[i + 1].category) ++pairs;
      if (has_listed_word(w.word) != 0) abbreviation = true;
    }
    const int mandatory = n - optional;
    bool plural = false;
    if (mandatory <= 10) {
      for (SearchToken& w : words) {
        if (w.Form(0, w.word, 1) != w.word) {
          plural = true;
          break;
        }
      }
    }
    if (mandatory <= 10 && (optional > 0 || variants > 0 || pairs > 0 || plural || abbreviation)) {
      std::vector<int> order(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;

      bestText.Clear();
      bestErn = kNotFoundErn;
      int bestScore = -100;
      bool bestQualifier = false;
      const uint64_t variantMasks = MaskLimit(variants);
      const uint64_t optionalMasks = MaskLimit(optional);
      const int formVariants = 1 << ((plural ? 1 : 0) + (abbreviation ? 1 : 0));
      const bool missCache = !LoggingOn();  // the trace log shows every look-up
      std::unordered_set<std::string> misses;
      const int64_t start = search_clock().NowSeconds();
      bool stop = false;
      std::string text;
      text.reserve(kPhraseWidth);

      for (int r = 1; r <= pairs + 1 && !stop; ++r) {
        for (uint64_t a = 0; !stop; ++a) {
          for (uint64_t b = 0; !stop; ++b) {
            // The score of (a, b) does not depend on the form.
            int score = 0;
            {
              int oi = 0;
              int vj = 0;
              for (int idx : order) {
                const SearchToken& w = words[static_cast<size_t>(idx)];
                if (w.optional && !MaskBit(b, oi++)) continue;
                score += w.category;
                if (w.variant && !w.word.empty() && MaskBit(a, vj++)) score -= 1;
              }
            }
            for (int f = 0; f <= formVariants && !stop; ++f) {
              ++stats.candidates;
              if (score > bestScore) {
                text.clear();
                bool qualifier = false;
                int oi = 0;
                int vj = 0;
                for (int idx : order) {
                  SearchToken& w = words[static_cast<size_t>(idx)];
                  if (w.optional && !MaskBit(b, oi++)) continue;
                  const std::string* word = &w.word;
                  int which = 0;
                  bool dropped = false;
                  if (w.variant && !w.word.empty() && MaskBit(a, vj++)) {
                    word = &w.Synonym();
                    which = w.hasSynonym ? 1 : 0;
                    dropped = contains(text, *word);
                  }
                  if (dropped || word->empty()) continue;
                  if (f > 0) {
                    if (formVariants == 1) {
                      word = &w.Form(which, *word, plural ? 1 : 0);
                    } else if (f == 4) {
                      continue;
                    } else {
                      word = &w.Form(which, *word, f == 1 ? 0 : (f == 2 ? 1 : 2));
                    }
                  }
                  if (word->empty()) continue;
                  text.append(*word);
                  text.push_back(' ');
                  if (one_of(*word, {"A", "C", "ACUTE", "CHRONIC"})) qualifier = true;
                }
                if (qualifier || !bestQualifier) {
                  FixedText<kPhraseWidth> candidate(TrimBlanks(text));
                  const std::string key(candidate.View());
                  if (!missCache || misses.find(key) == misses.end()) {
                    EntityNumber found = kNotFoundErn;
                    if (candidate.Length() < kLookupWidth) {
                      ++stats.lookups;
                      LookupTerm(candidate, found, attribute);
                    }
                    if (found == kNotFoundErn && contains(candidate.View(), "SUBA")) {
                      std::string s = replace_substring(candidate.View(), "SUBACUTE", "A", 240);
                      s = replace_substring(s, "SUBA ", "A ", 240);
                      candidate = s;
                      if (candidate.Length() < kLookupWidth) {
                        ++stats.lookups;
                        LookupTerm(candidate, found, attribute);
                      }
                    }
                    if (found != kNotFoundErn) {
                      bool site = has_site_qualifier(attribute, full.View());
                      if (!site) site = has_traumatic_word(attribute, full.View());
                      const bool wholeFound = whole.Found();
                      if (wholeFound) attribute = whole.attribute;
                      if (site && !wholeFound) {
                        found = kNotFoundErn;
                      } else if (injury != 0 && attribute != "6" && attribute != "9") {
                        found = kNotFoundErn;
                      }
                    }
                    if (found != kNotFoundErn) {
                      bestText = candidate.View();
                      bestErn = found.View();
                      bestQualifier = qualifier;
                      bestScore = score;
                      SetTerm(term, bestText);
                      ern = bestErn.View();
                    } else if (missCache) {
                      misses.insert(key);
                    }
                  }
                }
              }
              if (search_time_up(start)) {
                stop = true;
                stats.timedOut = true;
              }
            }
            if (b + 1 >= optionalMasks || b == UINT64_MAX) break;
          }
          if (a + 1 >= variantMasks || a == UINT64_MAX) break;
        }
        if (stop) break;
        // Next turn: pair r swapped, the pair before it back in its first order.
        for (int m : {r - 1, r}) {
          const int p = PairIndex(t, n, m);
          if (p < 0) continue;
          std::swap(t[p], t[p + 1]);
          std::swap(order[static_cast<size_t>(p)], order[static_cast<size_t>(p) + 1]);
        }
      }
    }
  }

  // 4. Fallbacks.
  if (position >= 0) {
    for (std::string_view w : {"POST", "POSTOPERATIVE", "UNKNOWN", "UNDETERMINED", "COMPLICATION", "COMPLICATIONS"}) {
      if (bestErn != kNotFoundErn) break;
      if (!tokens_have_word(t, count_tokens(t), w)) continue;
      split_off_word(t, bestText, bestErn, position, w);
      if (bestErn != kNotFoundErn) {
        SetTerm(term, bestText);
        ern = bestErn.View();
      }
    }
    if (bestErn == kNotFoundErn && bit1_after(t, -1)) {
      FixedText<kPhraseWidth> text;
      EntityNumber found;
      if (lookup_poisoning_phrase(t, text, found, &attribute) == 1) {
        const bool site = has_site_qualifier(attribute, full.View());
        const bool wholeFound = whole.Found();
        if (wholeFound) attribute = whole.attribute;
        if (site && !wholeFound) {
          bestErn = kNotFoundErn;
          bestText = full.View();
        } else {
          bestErn = found.View();
          bestText = text.View();
        }
        SetTerm(term, bestText);
        ern = bestErn.View();
      }
    }
    if (bestErn == kNotFoundErn) {
      const int m = count_tokens(t);
      int diseases = 0;
      for (int i = 0; i < m; ++i)
        if (is_disease_category(t[i].category)) ++diseases;
      if (diseases >= 2 && n <= 11) {
        split_off_diseases(t, bestText, bestErn, position);
        if (bestErn != kNotFoundErn) {
          SetTerm(term, bestText);
          ern = bestErn.View();
        }
      }
    }
  }

  // 5. Modifier rules.
  if (position < 0 || ern == kNotFoundErn || ern == kExternErn || (injury == 0 && lineCode < 0)) return;
  char modified[16];
  auto rewrite = [&](const char* code) {
    std::snprintf(modified, sizeof modified, "%s&%s", ern.c_str(), code);
    term = modified;
    ern = kNotFoundErn;
  };
  const std::string_view first = t[0].word.View();
  if (first == "C" && !StartsWith(term.View(), "C ")) {
    rewrite("772");
    return;
  }
  if (first == "CHRONIC" && !StartsWith(term.View(), "C ") && !StartsWith(term.View(), "CHRONIC")) {
    rewrite("703");
    return;
  }
  // The interval modifier belongs to a line group: the injury description has none.
  line_group* group = injury == 0 ? GroupBeingCoded() : nullptr;
  const int m = count_tokens(t);
  for (int i = 0; i < m; ++i) {
    const std::string_view w = t[i].word.View();
    const bool found = ern != kNotFoundErn;
    if (w == "HISTORY") {
      if (found && !contains(term.View(), "HISTORY")) rewrite("772");
    } else if (w == "LATE" && i + 1 < m && (t[i + 1].word == "EFFECT" || t[i + 1].word == "EFFECTS")) {
      if (group != nullptr) group->modifier = "001";
    } else if (found && group != nullptr && group->modifier != "772" && !contains(term.View(), w) &&
               stage_time_unit_class(w) == 772) {
      rewrite("772");
    }
  }
}

void code_positions(int lineCode, int injury) {
  const int limit = injury != 0 ? kInjurySlotCount : kPositionCount;
  for (int w = 0; w < limit; ++w) {
    position_list* p = position_at(w);
    if (p == nullptr) break;
    TokenArray copy = p->tokens;
    std::string text;
    for (int i = 0; i < kTokenCount && !copy[i].word.Empty(); ++i) {
      text.append(TrimBlanks(copy[i].word.View()));
      text.push_back(' ');
    }
    text = trimmed(text).substr(0, 80);

    TermText term;
    EntityNumber ern;
    const bool unprocessed = copy[0].category == -1 && copy[0].word == kProcessingErrorWord;
    const bool gas = contains(text, "GAS") &&
                     (contains(text, "EXPLOSION") || contains(text, "EXP") || contains(text, "NATURAL"));
    if (unprocessed) {
      // The token stage could not process the text: it is one uncoded term, the text of its
      // line, so that it is counted, listed and kept in the coded text like any other.
      term = TrimBlanks(injury != 0 ? work_record.injuryDescription.View() : GroupText());
      ern = kNotFoundErn;
    } else if (gas || (injury != 0 && (one_of(text, {"CAR", "AS", "AT", "ARREST", "ARRESTED", "GAS"}) ||
                                       is_number_text(text) != 0))) {
      term = text;
      ern = kNotFoundErn;
    } else {
      lookup_position(copy, term, ern, w, lineCode, injury);
      if (injury != 0) {
        for (std::string_view withdrawn : kWithdrawnInjury) {
          if (ern == withdrawn) {
            term = " ";
            ern = kNotFoundErn;
            break;
          }
        }
      }
    }
    term_slot* slot = nullptr;
    if (injury != 0) {
      slot = &injury_slots[static_cast<size_t>(w)];
    } else if (line_group* g = GroupBeingCoded()) {
      slot = &g->slots[static_cast<size_t>(w)];
    }
    if (slot == nullptr) continue;
    slot->term = term.View();  // a slot keeps 79 characters
    slot->ern = ern.View();
  }
}

}  // namespace plox
