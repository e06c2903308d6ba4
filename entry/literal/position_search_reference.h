// The term search of a position written as its loops read, candidate after candidate, with no
// bound and nothing left out: the reference against which the tests check the engine's search,
// which reaches the same answer by walking fewer candidates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/strfuns.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/position_lookup.h"
#include "entry/literal/token_scan.h"
#include "entry/literal/word_variants.h"

namespace plox::testing_support {

// Steps 1 to 3 of the position look-up (the words, the whole phrase, the search) on `t`, which
// is left as the search leaves it.
inline void reference_position_search(TokenArray& t, TermText& term, EntityNumber& ern, int injury) {
  using token_scan::contains;
  // Traits are taken once, before any swap; later rounds reorder only indices into these entries,
  // so a word keeps its first optional flag.
  struct Word {
    std::string word;
    int32_t category = 0;
    bool optional = false;
    bool variant = false;
  };
  auto mask = [](uint64_t m, int i) { return i < 64 && ((m >> i) & 1u) != 0; };
  // Finds the m-th adjacent pair of equal category, counting from 1, so m = 0 gives -1. Swapping
  // such a pair leaves the categories in place, so the same m finds it again.
  auto pairIndex = [&](int count, int m) {
    int seen = 0;
    for (int i = 0; i + 1 < count; ++i)
      if (t[i].category != -1 && t[i].category == t[i + 1].category && ++seen == m) return i;
    return -1;
  };

  int n = 0;
  while (n < kTokenCount - 1 && t[n].category != -1) ++n;
  FixedText<kPhraseWidth> full(TrimBlanks(token_scan::join_words(t, 0, n)));
  std::string attribute = "0";
  // A phrase over 78 characters counts as not found without a look-up; the search still reads the
  // uncut `full`.
  if (full.Length() > 78) {
    term = full.View().substr(0, 78);
    ern = kNotFoundErn;
  } else {
    LookupTerm(full, ern, attribute);
    term = TrimBlanks(full.View());
  }
  if (ern != kNotFoundErn) return;

  std::vector<Word> words(static_cast<size_t>(n));
  int optional = 0, variants = 0, pairs = 0;
  bool abbreviation = false, plural = false;
  for (int i = 0; i < n; ++i) {
    Word& w = words[static_cast<size_t>(i)];
    w.word.assign(t[i].word.View());
    w.category = t[i].category;
    w.optional = is_optional_modifier(t, i) != 0;
    w.variant = t[i].HasBit(2);
    optional += w.optional ? 1 : 0;
    variants += w.variant ? 1 : 0;
    if (i + 1 < n && t[i].category == t[i + 1].category) ++pairs;
    if (has_listed_word(w.word) != 0) abbreviation = true;
    std::string s = w.word;
    depluralize(s);
    if (s != w.word) plural = true;
  }
  if (n - optional > 10 || !(optional > 0 || variants > 0 || pairs > 0 || plural || abbreviation)) return;
  // Gives 1, 2 or 4, and f runs up to it inclusive: 0 leaves words as they stand, 1 abbreviates, 2
  // depluralizes, 3 does both, and 4 adds no word, so its candidate is empty yet still scored.
  const int forms = 1 << ((plural ? 1 : 0) + (abbreviation ? 1 : 0));
  auto form = [&](std::string w, int kind) {
    if (kind == 0 || kind == 2) abbreviate_word(w);
    if (kind == 1 || kind == 2) depluralize(w);
    return w;
  };
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;

  FixedText<kPhraseWidth> bestText;
  EntityNumber bestErn = kNotFoundErn;
  int bestScore = -100;
  bool bestQualifier = false;
  bool wholeDone = false, wholeFound = false;
  std::string wholeAttribute;
  // One pair, one variant, two optional words and both flags give 2 * 2 * 4 * 5 = 80 candidates.
  for (int r = 1; r <= pairs + 1; ++r) {
    for (uint64_t a = 0; a < (uint64_t{1} << variants); ++a) {
      for (uint64_t b = 0; b < (uint64_t{1} << optional); ++b) {
        for (int f = 0; f <= forms; ++f) {
          int score = 0;
          bool qualifier = false;
          std::string text;
          int oi = 0, vj = 0;
          for (int idx : order) {
            const Word& w = words[static_cast<size_t>(idx)];
            if (w.optional && !mask(b, oi++)) continue;
            score += w.category;
            std::string word = w.word;
            // Bits of `a` go to the variants still kept, in order. With two variants and one
            // dropped, only bit 0 is read, so a = 0 and a = 2 build the same candidate.
            if (w.variant && !w.word.empty() && mask(a, vj++)) {
              --score;
              thesaurus_synonym(word);
              if (contains(text, word)) continue;
            }
            if (word.empty()) continue;
            if (f > 0) {
              if (forms == 1) {
                word = form(word, 0);
              } else if (f == 4) {
                continue;
              } else {
                word = form(word, f - 1);
              }
            }
            if (word.empty()) continue;
            text += word + " ";
            if (word == "A" || word == "C" || word == "ACUTE" || word == "CHRONIC") qualifier = true;
          }
          // The score must be strictly higher, so the earliest of equals wins: categories 3 and 5
          // make 8, or 7 with one synonym. Once the best has a qualifier, candidates without one
          // are passed over whatever their score.
          if (score <= bestScore || (!qualifier && bestQualifier)) continue;
          FixedText<kPhraseWidth> candidate(TrimBlanks(text));
          EntityNumber found = kNotFoundErn;
          if (candidate.Length() < 78) LookupTerm(candidate, found, attribute);
          // "SUBACUTE X" is retried as "A X", and a hit returns the rewritten text in `term`.
          if (found == kNotFoundErn && contains(candidate.View(), "SUBA")) {
            std::string s = replace_substring(candidate.View(), "SUBACUTE", "A", 240);
            candidate = replace_substring(s, "SUBA ", "A ", 240);
            if (candidate.Length() < 78) LookupTerm(candidate, found, attribute);
          }
          if (found == kNotFoundErn) continue;
          // `site` must be worked out before `attribute` is overwritten below, as it judges the
          // candidate's own attribute. If the whole phrase is found, `site` no longer rejects, and
          // the injury test reads the whole phrase's attribute.
          bool site = has_site_qualifier(attribute, full.View()) || has_traumatic_word(attribute, full.View());
          if (!wholeDone) {
            FixedText<kPhraseWidth> copy(full.View());
            EntityNumber e;
            wholeFound = elookup(copy, e, wholeAttribute) == 1;
            wholeDone = true;
          }
          if (wholeFound) attribute = wholeAttribute;
          if ((site && !wholeFound) || (injury != 0 && attribute != "6" && attribute != "9")) continue;
          bestText = candidate.View();
          bestErn = found.View();
          bestQualifier = qualifier;
          bestScore = score;
          // Each accepted candidate overwrites the result, so the last one stands; with none, the
          // whole phrase and the not-found number remain.
          term = TrimBlanks(bestText.View());
          ern = bestErn.View();
        }
      }
    }
    // Undoes this round's swap, then makes the next one. After the last round the second index is
    // -1, so `t` is back in its original order.
    for (int m : {r - 1, r}) {
      const int p = pairIndex(n, m);
      if (p < 0) continue;
      std::swap(t[p], t[p + 1]);
      std::swap(order[static_cast<size_t>(p)], order[static_cast<size_t>(p) + 1]);
    }
  }
}

}  // namespace plox::testing_support
