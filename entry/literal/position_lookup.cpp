#include "entry/literal/position_lookup.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/base/TraceLog.h"
#include "common/base/strfuns.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/and_rules.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/kept_answers.h"
#include "entry/literal/place_interval.h"
#include "entry/literal/stage_links.h"
#include "entry/literal/token_scan.h"
#include "entry/literal/token_stage.h"
#include "entry/literal/word_variants.h"

namespace plox {

using namespace token_scan;

namespace {

PositionSearchStats stats;
uint64_t searches_timed_out = 0;

// Candidates of a search small enough to take them in turn. A larger search is walked as a tree,
// ruling candidates out by their words, the ends of their keys and their lengths before it tries
// them; both give the answer that trying every candidate in turn gives. (Measured on the road's
// varied batch and on searches of many optional words: from a few dozen candidates on, the walk
// makes up for what it costs to set up.)
constexpr double kSmallSearch = 32;
double word_checks_from = kSmallSearch;
// Candidates of a search large enough to have the indexes of the key texts built for it, when the
// table is not small enough to have them at once.
constexpr double kIndexedSearch = 4096;

constexpr size_t kLookupWidth = 78;  // longer phrases are never looked up

// Withdrawn entity numbers of the injury description.
constexpr std::string_view kWithdrawnInjury[] = {
    "105668", "000036", "093869", "122752", "117304", "122753", "113878", "093727",
    "094032", "117434", "106964", "113879", "119867", "119868", "119939", "093870",
    "108342", "093868", "109751", "113885", "109760", "093870", "093873"};

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool MaskBit(uint64_t mask, int i) { return i < 64 && ((mask >> i) & 1u) != 0; }

// Number of masks over k items: 2^k, or every value of the integer when k passes its width (the
// time bound ends such a search long before).
uint64_t MaskLimit(int k) { return k >= 64 ? UINT64_MAX : (uint64_t{1} << k); }

// The masks of the low k bits.
uint64_t LowBits(int k) { return k >= 64 ? UINT64_MAX : (uint64_t{1} << k) - 1; }

int PairIndex(const TokenArray& tokens, int count, int m) {
  if (m < 1) return -1;
  int seen = 0;
  for (int i = 0; i + 1 < count; ++i) {
    if (tokens[i].category != -1 && tokens[i].category == tokens[i + 1].category && ++seen == m) return i;
  }
  return -1;
}

template <size_t N>
void SetTerm(TermText& term, const FixedText<N>& text) {
  term = TrimBlanks(text.View());
}

line_group* GroupBeingCoded() { return line_group_at(current_line_group); }

std::string_view GroupText() {
  const line_group* g = GroupBeingCoded();
  return g != nullptr ? g->text.View() : std::string_view();
}

// ---- The work state of one look-up -------------------------------------------------------------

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

struct PositionLookUp {
  TokenArray& t;
  TermText& term;
  EntityNumber& ern;
  int position;
  int lineCode;
  int injury;

  int n = 0;  // tokens scanned
  FixedText<kPhraseWidth> full;
  std::string attribute = "0";
  FixedText<kPhraseWidth> bestText;
  EntityNumber bestErn;
  WholePhrase whole{full};

  // The best candidate so far becomes the answer.
  void TakeBest() {
    SetTerm(term, bestText);
    ern = bestErn.View();
  }
  // A found term is refused when the words left out change its meaning: a site qualifier (or, but
  // for the poisonings, a traumatic word) of the full phrase, unless the full phrase itself is a
  // key; in the injury description a search candidate must be an injury term.
  bool Refused(bool traumaCheck, bool injuryRule) {
    bool site = has_site_qualifier(attribute, full.View());
    if (!site && traumaCheck) site = has_traumatic_word(attribute, full.View());
    const bool wholeFound = whole.Found();
    if (wholeFound) attribute = whole.attribute;
    if (site && !wholeFound) return true;
    return injuryRule && injury != 0 && attribute != "6" && attribute != "9";
  }
};

// ---- 0. The kept look-ups of whole phrases -------------------------------------------------------

// What LookupTerm did to a phrase: the entity number, the attribute of the hit, and the key text
// when a fallback found it.
// (Kept small, so that the answers of a run stay close together in memory.)
struct PhraseAnswer {
  EntityNumber ern;
  FixedText<1> attribute;  // the attribute of a BBD row
  bool attributeWritten = false;
  bool replaced = false;
  std::string keyText;
};

// Whole lines, whole positions and the candidates of the searches apart, so that none crowds the
// others out: most lines come once or twice, most positions and candidates come back again and
// again. (A varied batch meets about one new line a certificate, a new position in ten and a new
// candidate in five.)
using LineAnswerTable = KeptAnswers<PhraseAnswer, 16384>;
using PositionAnswerTable = KeptAnswers<PhraseAnswer, 2048>;
using CandidateAnswerTable = KeptAnswers<PhraseAnswer, 4096>;
LineAnswerTable& LineAnswers() {
  static LineAnswerTable answers;
  return answers;
}
PositionAnswerTable& PositionAnswers() {
  static PositionAnswerTable answers;
  return answers;
}
CandidateAnswerTable& CandidateAnswers() {
  static CandidateAnswerTable answers;
  return answers;
}

template <class Kept>
void LookupTermKept(Kept& kept, FixedText<kPhraseWidth>& phrase, EntityNumber& ern,
                    std::string& attribute) {
  if (LoggingOn()) {
    LookupTerm(phrase, ern, attribute);
    return;
  }
  auto apply = [&](const PhraseAnswer& a) {
    ern = a.ern.View();
    if (a.attributeWritten) attribute.assign(a.attribute.View());
    if (a.replaced) phrase = a.keyText;
  };
  kept.Key().assign(phrase.View());
  if (const PhraseAnswer* a = kept.Find()) {
    apply(*a);
    return;
  }
  // LookupTerm's steps. A hit writes an attribute of at most one character over the two that
  // stand in the answer before it.
  std::string written(2, '\0');
  FixedText<kPhraseWidth> keyText;
  PhraseAnswer answer;
  answer.replaced = detail::lookup_term(phrase.View(), answer.ern, written, keyText);
  answer.attributeWritten = written.size() < 2;
  if (answer.attributeWritten) answer.attribute = written;
  if (answer.replaced) answer.keyText = keyText.Str();
  apply(answer);
  kept.Keep(std::move(answer));
}

// ---- 1. The words ------------------------------------------------------------------------------

// The counts that decide whether and how wide the search is.
struct PositionWords {
  int n = 0;
  int optional = 0;
  int variants = 0;
  int pairs = 0;
  bool abbreviation = false;
  int Mandatory() const { return n - optional; }
};

int CountWords(const TokenArray& t) {
  int n = 0;
  while (n < kTokenCount - 1 && t[n].category != -1) ++n;
  return n;
}

// The counts but the abbreviation, which only a search that runs needs.
PositionWords ScanWords(const TokenArray& t) {
  PositionWords w;
  w.n = CountWords(t);
  for (int i = 0; i < w.n; ++i) {
    if (is_optional_modifier(t, i) != 0) ++w.optional;
    if (t[i].HasBit(2)) ++w.variants;
    if (i + 1 < w.n && t[i].category == t[i + 1].category) ++w.pairs;
  }
  return w;
}

// Some word has a singular form (depluralize changes it).
bool AnyPluralWord(const TokenArray& t, int n) {
  for (int i = 0; i < n; ++i) {
    std::string w(t[i].word.View());
    depluralize(w);
    if (w != t[i].word.View()) return true;
  }
  return false;
}

bool AnyListedWord(const TokenArray& t, int n) {
  for (int i = 0; i < n; ++i)
    if (has_listed_word(t[i].word.View()) != 0) return true;
  return false;
}

// ---- 2. The whole phrase -----------------------------------------------------------------------

void LookUpWholePhrase(PositionLookUp& L) {
  L.full = trimmed(join_words(L.t, 0, L.n));
  if (L.full.Length() > kLookupWidth) {
    L.term = L.full.View().substr(0, kLookupWidth);
    L.ern = kNotFoundErn;
  } else {
    LookupTermKept(PositionAnswers(), L.full, L.ern, L.attribute);
    SetTerm(L.term, L.full);
  }
  L.bestErn = L.ern.View();
}

// ---- 3. The search -----------------------------------------------------------------------------
//
// The candidates come in the order of the loops: turn r (pair r swapped), variant mask a,
// optional mask b (bit i: the i-th optional word in token order), form f. A candidate is tried
// only when its score beats the best score and it does not lose the qualifier, and the answer is
// the last candidate taken. What makes the search cheap without changing that answer:
// - Each word's synonym and forms, and whether a key can hold each text a word can take, are
//   worked out once in a search; each candidate text is looked up once.
// - A word that no key can hold (no BBD key text holds it, and LookupTerm keeps it whole) makes
//   every candidate that holds it unfindable: no such candidate is looked up, and a mandatory
//   word of that kind ends the search before it starts. (This asks the indexes of the key texts,
//   which a large table has built only for a search of thousands of candidates.)
// - A search of up to word_checks_from candidates takes them in turn (SearchInTurn): a
//   candidate's score is known before its text is made, so no text is made for one that cannot
//   beat the best.
// - A larger one is walked as a tree (VariantSearch): a candidate that repeats an earlier one
//   (the same text, score and qualifier) can never be taken, since the best score only rises and
//   the qualifier, once taken, stays. The masks of b are walked deciding the optional words from
//   the last to the first (0 before 1, which is the order of b); two places of the tree with the
//   same words still to decide and the same words chosen after them (in the same turn or
//   another, for variant masks that agree on the bits those words can use) give the same
//   candidates in the same order, so the second place is not walked. A tree whose candidates
//   cannot beat the best score, or whose chosen words no key text ends with, is not walked either.
// The time bound stays: the search stops at it as before, after the candidate in progress.

// The forms of a word: abbreviated, singular, abbreviated then singular.
enum FormKind { kAbbreviated = 0, kSingular = 1, kBoth = 2 };

// A word as a candidate may hold it, when no key can hold it: a candidate holding it is never
// found. (Asked only while the indexes of the key texts are there, detail::key_text_indexes.)
bool Unfindable(std::string_view word) {
  return !word.empty() && !detail::key_texts_may_hold(word) && word.find("SUBA") == std::string_view::npos &&
         word_kept_whole_in_lookup_keys(word);
}

// One distinct word of the position (equal tokens share one): its variants worked out once.
struct SearchWord {
  std::string word;
  int32_t category = 0;
  bool optional = false;
  bool variant = false;
  bool counted = false;  // a variant that takes a bit of the variant mask (its word is not empty)

  std::string forms[2][3];  // of the word (0) and of its synonym (1)
  bool formDone[2][3] = {};
  std::string synonym;
  bool synonymDone = false;
  bool hasSynonym = false;
  int dead = -1;  // -1 not worked out
  bool pending = false;  // a text it can take holds PENDING
  int cost = 0;          // the fewest characters it adds to a candidate's text (with its blank)

  // What a candidate holding one of its texts needs to know of it: the word itself (form 0) or
  // one of its forms (1 + the kind), of the word or of its synonym.
  struct TextFacts {
    bool done = false;
    bool pending = false;     // it holds PENDING: the candidate is sought as PENDING
    bool unfindable = false;  // no key can hold it (Unfindable)
    int8_t keptWhole = -1;    // LookupTerm keeps it whole in its keys, and no rewrite of the search
                              // touches it (-1 not worked out)
  };
  TextFacts facts[2][4];
  // `indexes`: the indexes of the key texts are there to tell an unfindable text.
  TextFacts& Facts(int which, int form, std::string_view text, bool indexes) {
    TextFacts& f = facts[which][form];
    if (!f.done) {
      f.done = true;
      f.pending = text.find("PENDING") != std::string_view::npos;
      f.unfindable = indexes && Unfindable(text);
      if (f.unfindable) f.keptWhole = 1;
    }
    return f;
  }
  bool KeptWhole(TextFacts& f, std::string_view text) {
    if (f.keptWhole < 0)
      f.keptWhole = text.find("SUBA") == std::string_view::npos && word_kept_whole_in_lookup_keys(text) ? 1 : 0;
    return f.keptWhole == 1;
  }

  const std::string& Synonym() {
    if (!synonymDone) {
      synonym = word;
      hasSynonym = thesaurus_synonym(synonym);
      synonymDone = true;
    }
    return synonym;
  }
  const std::string& Form(int which, const std::string& base, int kind) {
    if (!formDone[which][kind]) {
      std::string w = base;
      if (kind == kAbbreviated || kind == kBoth) abbreviate_word(w);
      if (kind == kSingular || kind == kBoth) depluralize(w);
      forms[which][kind] = std::move(w);
      formDone[which][kind] = true;
    }
    return forms[which][kind];
  }
};

uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// A table of 128-bit keys (never both halves 0) with a value each, kept in one block and searched
// by open addressing; it grows by doubling.
class KeyTable {
 public:
  struct Entry {
    uint64_t hi = 0;
    uint64_t lo = 0;
    int32_t value = 0;
  };
  // The entry of the key; `added` tells whether it was made now (its value is then 0).
  Entry& Find(uint64_t hi, uint64_t lo, bool& added) {
    if ((used_ + 1) * 2 > entries_.size()) Grow();
    size_t i = Slot(hi, lo);
    while (!Empty(entries_[i])) {
      if (entries_[i].hi == hi && entries_[i].lo == lo) {
        added = false;
        return entries_[i];
      }
      i = (i + 1) & (entries_.size() - 1);
    }
    ++used_;
    added = true;
    entries_[i].hi = hi;
    entries_[i].lo = lo;
    entries_[i].value = 0;
    return entries_[i];
  }
  size_t Size() const { return used_; }

 private:
  static bool Empty(const Entry& e) { return e.hi == 0 && e.lo == 0; }
  size_t Slot(uint64_t hi, uint64_t lo) const { return Mix(hi ^ Mix(lo)) & (entries_.size() - 1); }
  void Grow() {
    std::vector<Entry> old = std::move(entries_);
    entries_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
    used_ = 0;
    for (const Entry& e : old) {
      if (Empty(e)) continue;
      bool added = false;
      Find(e.hi, e.lo, added).value = e.value;
    }
  }

  std::vector<Entry> entries_;
  size_t used_ = 0;
};

// Sequences of words, each known by a number: the empty sequence is 0, and a word put before (or
// after) a known sequence gives the number of the new one.
class SequenceNumbers {
 public:
  int32_t With(int32_t sequence, int32_t word) {
    bool added = false;
    KeyTable::Entry& e = numbers_.Find(1, (static_cast<uint64_t>(static_cast<uint32_t>(sequence)) << 32) |
                                              static_cast<uint32_t>(word),
                                       added);
    if (added) e.value = static_cast<int32_t>(numbers_.Size());
    return e.value;
  }

 private:
  KeyTable numbers_;
};

// The distinct words of a position (tokens of the same word, category and attributes share one),
// each with its variants worked out once in a search, and the forms that the search makes.
class SearchWords {
 public:
  SearchWords(const TokenArray& t, int n) : t_(t), n_(n), at_(static_cast<size_t>(n), -1) {
    words_.reserve(static_cast<size_t>(n));
  }

  // Whether the search may ask the indexes of the key texts which words and keys no key text
  // holds (without them nothing is ruled out that way).
  void SetIndexes(bool indexes) { indexes_ = indexes; }
  bool Indexes() const { return indexes_; }

  // The number of the word of token i as the tokens stand now (the word found there last is
  // tried first: the search moves few tokens).
  int32_t Of(int i) {
    const Token& tok = t_[i];
    const size_t u = static_cast<size_t>(i);
    if (at_[u] >= 0 && Is(static_cast<size_t>(at_[u]), tok)) return at_[u];
    for (size_t k = 0; k < words_.size(); ++k)
      if (Is(k, tok)) return at_[u] = static_cast<int32_t>(k);
    SearchWord& w = words_.emplace_back();
    w.word.assign(tok.word.View());
    w.category = tok.category;
    w.optional = is_optional_modifier(t_, i) != 0;
    w.variant = tok.HasBit(2);
    w.counted = w.variant && !w.word.empty();
    attributes_.push_back(tok.attributes);
    return at_[u] = static_cast<int32_t>(words_.size() - 1);
  }
  SearchWord& operator[](int32_t id) { return words_[static_cast<size_t>(id)]; }
  std::vector<SearchWord>& All() { return words_; }

  // Some word has a singular form (depluralize changes it).
  bool AnyPlural() {
    for (int i = 0; i < n_; ++i) {
      SearchWord& w = words_[static_cast<size_t>(Of(i))];
      if (w.Form(0, w.word, kSingular) != w.word) return true;
    }
    return false;
  }
  // The forms of the search: the plural and abbreviation flags give 2^(plural + abbreviation)
  // form variants.
  void SetForms(bool plural, bool abbreviation) {
    plural_ = plural;
    formVariants_ = 1 << ((plural ? 1 : 0) + (abbreviation ? 1 : 0));
  }
  int FormVariants() const { return formVariants_; }

  // Calls f(text) for every text a word can take in a candidate, until f answers false: the word
  // and its forms, and for a variant its synonym and the synonym's forms. Answers whether every
  // call answered true.
  template <class F>
  bool EveryForm(SearchWord& w, F&& f) {
    if (!f(std::string_view(w.word))) return false;
    for (int which = 0; which < (w.variant ? 2 : 1); ++which) {
      const std::string& base = which == 0 ? w.word : w.Synonym();
      if (which == 1 && !f(std::string_view(base))) return false;
      if (!f(std::string_view(w.Form(which, base, kAbbreviated)))) return false;
      if (formVariants_ > 1 && !f(std::string_view(w.Form(which, base, kSingular)))) return false;
      if (formVariants_ > 2 && !f(std::string_view(w.Form(which, base, kBoth)))) return false;
    }
    return true;
  }

  // No candidate that holds the word can be found: in every form it can take it is a word that
  // no key holds. (A variant may be dropped from a candidate, so it never rules one out.) The
  // word itself is tested first: most words can be held by a key, and their forms are then not
  // made here.
  bool Dead(SearchWord& w) {
    if (w.dead < 0) {
      w.dead = 0;
      if (indexes_ && !w.variant && Unfindable(w.word))
        w.dead = EveryForm(w, [](std::string_view form) { return Unfindable(form); }) ? 1 : 0;
    }
    return w.dead == 1;
  }

  // Notes which words may hold PENDING in a text they take (a phrase holding PENDING is sought
  // as PENDING whatever else it holds).
  bool NotePending() {
    bool anyPending = false;
    for (SearchWord& w : words_) {
      EveryForm(w, [&w](std::string_view form) {
        if (form.find("PENDING") != std::string_view::npos) w.pending = true;
        return true;
      });
      anyPending = anyPending || w.pending;
    }
    return anyPending;
  }

  // True when some mandatory word rules every candidate out and no word may hold PENDING: then
  // nothing can be found.
  bool NothingFindable() {
    bool dead = false;
    for (int i = 0; i < n_ && !dead; ++i) {
      SearchWord& w = words_[static_cast<size_t>(Of(i))];
      dead = !w.optional && Dead(w);  // in every candidate
    }
    return dead && !NotePending();
  }

  // The kind of form (kAbbreviated, kSingular or kBoth) that form variant f (1 to 3) makes of a
  // word.
  int KindOf(int f) const {
    if (formVariants_ == 1) return plural_ ? kSingular : kAbbreviated;
    return f == 1 ? kAbbreviated : (f == 2 ? kSingular : kBoth);
  }

 private:
  bool Is(size_t k, const Token& tok) const {
    const SearchWord& w = words_[k];
    return w.category == tok.category && attributes_[k] == tok.attributes && w.word == tok.word.View();
  }

  const TokenArray& t_;
  int n_;
  std::vector<int32_t> at_;  // the word found last at each token
  std::vector<SearchWord> words_;
  std::vector<uint32_t> attributes_;  // of each distinct word
  bool plural_ = false;
  int formVariants_ = 1;
  bool indexes_ = false;
};

// What the two ways of searching share: the best candidate so far, the texts looked up and the
// time bound.
class SearchBase {
 public:
  SearchBase(PositionLookUp& L, const PositionWords& counts, SearchWords& words)
      : L_(L), counts_(counts), words_(words) {}

 protected:

  void Start() {
    L_.bestText.Clear();
    L_.bestErn = kNotFoundErn;
    start_ = search_clock().NowSeconds();
  }

  // The outer loops, until the time is up: for each turn r, setUp () and then forMask (a) for
  // each variant mask a; after the turn, pair r swapped and the pair before it back in its first
  // order.
  template <class SetUp, class ForMask>
  void Turns(SetUp&& setUp, ForMask&& forMask) {
    const uint64_t variantMasks = MaskLimit(counts_.variants);
    for (int r = 1; r <= counts_.pairs + 1 && !stop_; ++r) {
      setUp();
      for (uint64_t a = 0; !stop_; ++a) {
        forMask(a);
        if (a + 1 >= variantMasks || a == UINT64_MAX) break;
      }
      if (stop_) break;
      swap_equal_category_pair(L_.t, L_.n, r);
    }
  }

  // The text a chosen word takes in form variant f of the candidate being built in text_ (its
  // synonym's when `synonym`; `which` tells), or nullptr when it adds nothing: an empty word, a
  // synonym that the candidate holds already (it is dropped), a word of the fifth form (which
  // leaves every word out).
  const std::string* TextOf(SearchWord& w, bool synonym, int f, int& which) {
    const std::string* word = &w.word;
    which = 0;
    if (synonym) {
      word = &w.Synonym();
      which = w.hasSynonym ? 1 : 0;
      if (contains(text_, *word)) return nullptr;
    }
    if (word->empty()) return nullptr;
    if (f > 0) {
      if (f == 4) return nullptr;
      word = &w.Form(which, *word, words_.KindOf(f));
    }
    return word->empty() ? nullptr : word;
  }

  bool TimeUp() {
    if (!search_time_up(start_)) return false;
    stop_ = true;
    if (!stats.timedOut) ++searches_timed_out;
    stats.timedOut = true;
    return true;
  }

  // What trying a candidate text gave; each text is looked up once.
  struct Tried {
    bool taken = false;
    std::string text;  // as the look-up left it
    EntityNumber ern;
  };

  // Tries the candidate in text_. `unfindable` () answers, for a text not tried before, whether
  // its key can be found at all (no key text holds the key that LookupTerm seeks for it).
  template <class Unfindable>
  void Try(int score, bool qualifier, Unfindable&& unfindable) {
    const std::string_view key = TrimBlanks(text_);
    if (const auto* row = tried_.Find(key)) {
      Take(row->value, score, qualifier);
      return;
    }
    Tried result = LookUp(key, unfindable());
    if (tried_.Size() < kMaxTexts) {
      Take(tried_.Put(key, std::move(result)), score, qualifier);
      return;
    }
    Take(result, score, qualifier);
  }

  void Take(const Tried& result, int score, bool qualifier) {
    if (!result.taken) return;
    L_.bestText = result.text;
    L_.bestErn = result.ern.View();
    bestQualifier_ = qualifier;
    bestScore_ = score;
    L_.TakeBest();
  }

  Tried LookUp(std::string_view text, bool unfindable) {
    FixedText<kPhraseWidth> candidate(text);
    EntityNumber found = kNotFoundErn;
    if (candidate.Length() < kLookupWidth && !unfindable) {
      ++stats.lookups;
      LookupTermKept(CandidateAnswers(), candidate, found, L_.attribute);
    }
    if (found == kNotFoundErn && contains(candidate.View(), "SUBA")) {
      std::string s = replace_substring(candidate.View(), "SUBACUTE", "A", 240);
      s = replace_substring(s, "SUBA ", "A ", 240);
      candidate = s;
      if (candidate.Length() < kLookupWidth) {
        ++stats.lookups;
        LookupTerm(candidate, found, L_.attribute);
      }
    }
    Tried result;
    result.taken = found != kNotFoundErn && !L_.Refused(true, true);
    result.text = candidate.Str();
    result.ern = found.View();
    return result;
  }

  // Bound of the texts remembered; past it the search goes on without remembering more.
  static constexpr size_t kMaxTexts = size_t{1} << 16;

  PositionLookUp& L_;
  const PositionWords& counts_;
  SearchWords& words_;
  std::string text_;  // the candidate being tried
  std::string key_;   // ... as LookupTerm seeks it when its words are kept whole in the keys
  int bestScore_ = -100;
  bool bestQualifier_ = false;
  int64_t start_ = 0;
  bool stop_ = false;
  TextKeyTable<Tried> tried_;
};

// A search of up to word_checks_from candidates: the candidates in turn.
class SearchInTurn : private SearchBase {
 public:
  using SearchBase::SearchBase;

  void Run() {
    Start();
    Turns([this] { SetUpTurn(); },
          [this](uint64_t a) {
            for (uint64_t b = 0; b < optionalMasks_ && !stop_; ++b) Candidates(a, b);
          });
  }

 private:
  struct Chosen {
    int32_t id = 0;
    bool synonym = false;
  };

  void SetUpTurn() {
    const int n = L_.n;
    wordAt_.resize(static_cast<size_t>(n));
    int optional = 0;
    for (int i = 0; i < n; ++i) {
      wordAt_[static_cast<size_t>(i)] = words_.Of(i);
      if (words_[wordAt_[static_cast<size_t>(i)]].optional) ++optional;
    }
    optionalMasks_ = MaskLimit(optional);
  }

  // The candidates of the masks, one per form.
  void Candidates(uint64_t a, uint64_t b) {
    // The tokens the masks choose, and the score: their categories, less one for each synonym.
    chosen_.clear();
    int score = 0;
    int optional = 0;
    int variant = 0;
    for (int32_t id : wordAt_) {
      const SearchWord& w = words_[id];
      if (w.optional && !MaskBit(b, optional++)) continue;
      Chosen c{id, false};
      score += w.category;
      if (w.counted && MaskBit(a, variant++)) {
        c.synonym = true;
        score -= 1;
      }
      chosen_.push_back(c);
    }
    for (int f = 0; f <= words_.FormVariants() && !stop_; ++f) {
      ++stats.candidates;
      if (score > bestScore_) {
        bool qualifier = false;
        const bool findable = BuildText(f, qualifier);
        if (findable && (qualifier || !bestQualifier_)) Try(score, qualifier, [this] { return KeyUnfindable(); });
      }
      TimeUp();
    }
  }

  // No key text holds the candidate's key, and LookupTerm seeks it as that key alone (every word
  // of it kept whole in the keys).
  bool KeyUnfindable() {
    if (!words_.Indexes() || detail::key_texts_may_hold(key_)) return false;
    for (const Held& h : held_)
      if (!h.word->KeptWhole(*h.facts, *h.text)) return false;
    return true;
  }

  // The candidate text of the chosen words in form f, and whether it holds a qualifier. False
  // when it cannot be found: it is empty, or it holds a word that no key holds and none that
  // holds PENDING.
  bool BuildText(int f, bool& qualifier) {
    text_.clear();
    key_.clear();
    held_.clear();
    bool unfindable = false;
    bool pending = false;
    const int kind = f > 0 ? words_.KindOf(f) : -1;
    for (const Chosen& c : chosen_) {
      SearchWord& w = words_[c.id];
      int which = 0;
      const std::string* word = TextOf(w, c.synonym, f, which);
      if (word == nullptr) continue;
      SearchWord::TextFacts& facts = w.Facts(which, kind + 1, *word, words_.Indexes());
      pending = pending || facts.pending;
      unfindable = unfindable || facts.unfindable;
      held_.push_back(Held{&w, &facts, word});
      text_.append(*word);
      text_.push_back(' ');
      key_.append(*word);
      if (one_of(*word, {"A", "C", "ACUTE", "CHRONIC"})) qualifier = true;
    }
    return !text_.empty() && (pending || !unfindable);
  }

  // A text the candidate holds, with its word and what is known of it.
  struct Held {
    SearchWord* word;
    SearchWord::TextFacts* facts;
    const std::string* text;
  };

  std::vector<int32_t> wordAt_;  // the word of each token of the turn
  uint64_t optionalMasks_ = 1;
  std::vector<Chosen> chosen_;
  std::vector<Held> held_;
};

// A search of more than word_checks_from candidates: walked as a tree.
class VariantSearch : private SearchBase {
 public:
  using SearchBase::SearchBase;

  void Run() {
    Prepare();
    Start();
    Turns([this] { SetUpTurn(); },
          [this](uint64_t a) {
            a_ = a;
            Walk(L_.n, 0, 0, 0, false, 0);
          });
  }

 private:
  // The fewest characters each word adds to a candidate, and whether the length of a candidate
  // bounds the search.
  void Prepare() {
    words_.NotePending();
    lengthBound_ = true;
    for (SearchWord& w : words_.All()) {
      size_t shortest = std::string::npos;
      words_.EveryForm(w, [&](std::string_view form) {
        // The search's SUBACUTE rewrite may shorten a candidate that is too long to look up.
        if (form.find("SUBA") != std::string_view::npos) lengthBound_ = false;
        shortest = std::min(shortest, TrimBlanks(form).size());
        return true;
      });
      // A variant may be dropped; an empty word is left out. (The blanks of a word count for
      // nothing here: the text may lose them where it is trimmed.)
      w.cost = w.variant || shortest == 0 ? 0 : static_cast<int>(shortest) + 1;
    }
  }

  // The token order of the turn, with what each place of the tree needs to know of the words
  // before it.
  void SetUpTurn() {
    const int n = L_.n;
    wordAt_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) wordAt_[static_cast<size_t>(i)] = words_.Of(i);
    prefix_.assign(static_cast<size_t>(n) + 1, 0);
    maxScore_.assign(static_cast<size_t>(n) + 1, 0);
    // mostWithin_[k][c]: the highest score the tokens before k can add within c characters of
    // text (kNoScore: their mandatory words do not fit).
    mostWithin_.assign(static_cast<size_t>(n) + 1, std::array<int, kLookupWidth + 1>{});
    variantsBefore_.assign(static_cast<size_t>(n) + 1, 0);
    pendingBefore_.assign(static_cast<size_t>(n) + 1, false);
    choosable_.assign(static_cast<size_t>(n), false);
    int optionalIndex = 0;
    for (int i = 0; i < n; ++i) {
      const size_t u = static_cast<size_t>(i);
      const SearchWord& w = words_[wordAt_[u]];
      prefix_[u + 1] = prefixNumbers_.With(prefix_[u], wordAt_[u]);
      int most = w.category;
      if (w.optional) {
        // The i-th optional word has bit i of the mask; a mask has 64 bits.
        choosable_[u] = optionalIndex++ < 64;
        most = choosable_[u] ? std::max(w.category, 0) : 0;
      }
      maxScore_[u + 1] = maxScore_[u] + most;
      for (int c = 0; c <= static_cast<int>(kLookupWidth); ++c) {
        const int without = mostWithin_[u][static_cast<size_t>(c)];
        const int with = c >= w.cost && mostWithin_[u][static_cast<size_t>(c - w.cost)] != kNoScore
                             ? mostWithin_[u][static_cast<size_t>(c - w.cost)] + w.category
                             : kNoScore;
        int best = kNoScore;
        if (!w.optional || choosable_[u]) best = with;
        if (w.optional && without != kNoScore && (best == kNoScore || without > best)) best = without;
        mostWithin_[u + 1][static_cast<size_t>(c)] = best;
      }
      variantsBefore_[u + 1] = variantsBefore_[u] + (w.counted ? 1 : 0);
      pendingBefore_[u + 1] = pendingBefore_[u] || (w.pending && (!w.optional || choosable_[u]));
    }
  }

  // The tokens k.. are decided: `chosen_` holds the words chosen among them (the last first),
  // known as the sequence `suffix`, with the sum of their categories and the number of variant
  // bits they use; `pending` says that one of them may hold PENDING; `cost` is the fewest
  // characters they add to a candidate's text.
  void Walk(int k, int32_t suffix, int score, int variantsUsed, bool pending, int cost) {
    if (stop_) return;
    if ((++walked_ & 1023) == 0 && TimeUp()) return;
    // No candidate below can beat the best score: with the words before k at their highest, or,
    // since a text of 78 characters or more is not looked up, with those that still fit.
    if (score + maxScore_[static_cast<size_t>(k)] <= bestScore_) return;
    if (lengthBound_) {
      if (cost > static_cast<int>(kLookupWidth)) return;
      const int most = mostWithin_[static_cast<size_t>(k)][static_cast<size_t>(kLookupWidth) - static_cast<size_t>(cost)];
      if (most == kNoScore || score + most <= bestScore_) return;
    }
    // The place: the words still to decide, the words chosen after them, and the bits of the
    // variant mask that its candidates can use.
    const uint64_t place = (static_cast<uint64_t>(static_cast<uint32_t>(prefix_[static_cast<size_t>(k)])) << 32) |
                           static_cast<uint32_t>(suffix);
    const uint64_t bits = a_ & LowBits(variantsBefore_[static_cast<size_t>(k)] + variantsUsed);
    if (seen_.Size() < kMaxPlaces) {
      bool added = false;
      seen_.Find(place | (uint64_t{1} << 63), bits, added);
      if (!added) return;
    }
    if (k == 0) {
      Candidates(score);
      return;
    }
    const int32_t id = wordAt_[static_cast<size_t>(k) - 1];
    SearchWord& w = words_[id];
    if (w.optional) {
      Walk(k - 1, suffix, score, variantsUsed, pending, cost);
      if (!choosable_[static_cast<size_t>(k) - 1]) return;
    }
    // The words rule candidates out only while none of them may hold PENDING.
    const bool check = words_.Indexes() && !pending && !w.pending && !pendingBefore_[static_cast<size_t>(k) - 1];
    if (check && w.optional && words_.Dead(w)) return;
    const int32_t next = suffixNumbers_.With(suffix, id);
    chosen_.push_back(id);
    if (!check || EndFound(next))
      Walk(k - 1, next, score + w.category, variantsUsed + (w.counted ? 1 : 0), pending || w.pending, cost + w.cost);
    chosen_.pop_back();
  }

  // EndCanBeFound for the chosen words, known as the sequence `chosen`: the answer depends on the
  // words alone, so each sequence is tested once in the search (the same words come back under
  // every variant mask, in every turn and at other places).
  bool EndFound(int32_t chosen) {
    const size_t i = static_cast<size_t>(chosen);
    if (i >= endFound_.size()) endFound_.resize(std::max(i + 1, endFound_.size() * 2), kUnknown);
    if (endFound_[i] == kUnknown) endFound_[i] = EndCanBeFound() ? 1 : 0;
    return endFound_[i] == 1;
  }

  // The chosen words are the last words of every candidate below this place, each as it stands
  // or in the form of the candidate, a variant perhaps as its synonym or dropped. The key that
  // LookupTerm seeks for a candidate (its blank-free text, or for a text that gets no first
  // look-up the text itself) ends with them, and from the reach of its rewrites on (and from its
  // second character, which the look-up may change) stays so. When no key text ends so for any
  // form, no candidate below can be found. An end of fewer than four characters is not tested (a
  // key that short is sought padded with "_"), nor one that the search's own SUBACUTE rewrite may
  // change, nor one of more than three variants.
  bool EndCanBeFound() {
    int variants = 0;
    for (int32_t id : chosen_) {
      const SearchWord& w = words_[id];
      if (w.variant && ++variants > 3) return true;
    }
    for (int f = 0; f <= std::min(words_.FormVariants(), 3); ++f) {
      // The texts each chosen word can take in this form, first word first.
      choices_.clear();
      for (auto it = chosen_.rbegin(); it != chosen_.rend(); ++it) {
        SearchWord& w = words_[*it];
        std::vector<std::string>& c = choices_.emplace_back();
        c.push_back(FormOf(w, 0, w.word, f));
        if (w.variant) {
          c.push_back(FormOf(w, w.hasSynonym || w.Synonym() != w.word ? 1 : 0, w.Synonym(), f));
          c.emplace_back();  // dropped
        }
        for (const std::string& text : c)
          if (text.find("SUBA") != std::string::npos) return true;
      }
      if (SomeEndCanBeFound(0)) return true;
    }
    return false;
  }

  const std::string& FormOf(SearchWord& w, int which, const std::string& base, int f) {
    if (f == 0) return base;
    return w.Form(which, base, words_.FormVariants() == 1 ? kAbbreviated : words_.KindOf(f));
  }

  // Over the choices from word i on, with end_ and joined_ holding the texts of the words before:
  // end_ as the blank-free key holds them (a word of several words, such as PULMONARY DISEASE,
  // without its blanks), joined_ as the text holds them, one blank after each word. The text is
  // trimmed before it is looked up, so joined_ is tested without the blanks at its ends (the
  // blanks before it are the end of a longer text, which still ends with what is left).
  bool SomeEndCanBeFound(size_t i) {
    if (i == choices_.size()) return KeyEndTested(end_) || KeyEndTested(TrimBlanks(joined_));
    for (const std::string& text : choices_[i]) {
      const size_t endLength = end_.size();
      const size_t joinedLength = joined_.size();
      if (!text.empty()) {
        if (!joined_.empty()) joined_.push_back(' ');
        joined_.append(text);
        for (char c : text)
          if (c != ' ') end_.push_back(c);
      }
      const bool can = SomeEndCanBeFound(i + 1);
      end_.resize(endLength);
      joined_.resize(joinedLength);
      if (can) return true;
    }
    return false;
  }

  // KeyEndCanBeFound, answered once per text in a search: the choices of different sequences of
  // words, forms and variants make the same few texts again and again.
  bool KeyEndTested(std::string_view end) {
    probe_.assign(end);
    auto [it, added] = keyEnds_.try_emplace(probe_, false);
    if (added) it->second = KeyEndCanBeFound(end);
    return it->second;
  }

  static bool KeyEndCanBeFound(std::string_view end) {
    const size_t from = std::max<size_t>(rewrite_reach(end), 1);
    if (from >= end.size() || end.size() - from < 4) return true;
    return detail::some_key_text_ends_with(end.substr(from));
  }

  // The candidates of one choice of words, one per form.
  void Candidates(int categories) {
    int score = categories;
    int j = 0;
    for (auto it = chosen_.rbegin(); it != chosen_.rend(); ++it) {
      const SearchWord& w = words_[*it];
      if (w.counted && MaskBit(a_, j++)) score -= 1;
    }
    for (int f = 0; f <= words_.FormVariants() && !stop_; ++f) {
      ++stats.candidates;
      if (score > bestScore_) {
        bool qualifier = false;
        BuildText(f, qualifier);
        if (qualifier || !bestQualifier_)
          Try(score, qualifier,
              [this] { return keyCheckable_ && words_.Indexes() && !detail::key_texts_may_hold(key_); });
      }
      TimeUp();
    }
  }

  // LookupTerm keeps the word whole in its keys, and no rewrite of the search touches it.
  bool KeptWhole(const std::string& word) {
    auto [it, added] = keptWhole_.try_emplace(word, false);
    if (added) it->second = word.find("SUBA") == std::string::npos && word_kept_whole_in_lookup_keys(word);
    return it->second;
  }

  // The candidate text of the chosen words for form f. When LookupTerm keeps every word of it
  // whole, it is sought as its blank-free key alone (short keys padded with "_"): `key_` is that
  // key and `keyCheckable_` says so.
  void BuildText(int f, bool& qualifier) {
    text_.clear();
    key_.clear();
    keyCheckable_ = true;
    int j = 0;
    for (auto it = chosen_.rbegin(); it != chosen_.rend(); ++it) {
      SearchWord& w = words_[*it];
      int which = 0;
      const std::string* word = TextOf(w, w.counted && MaskBit(a_, j++), f, which);
      if (word == nullptr) continue;
      if (keyCheckable_ && !KeptWhole(*word)) keyCheckable_ = false;
      text_.append(*word);
      text_.push_back(' ');
      key_.append(*word);
      if (one_of(*word, {"A", "C", "ACUTE", "CHRONIC"})) qualifier = true;
    }
  }

  // Bound of the places remembered; past it the search goes on without remembering more.
  static constexpr size_t kMaxPlaces = size_t{1} << 20;

  std::vector<int32_t> wordAt_;  // the word of each token of the turn

  // The turn: for each place k (the tokens before k still to decide), the sequence of their
  // words, the highest score they can add and the variant bits they can use; which optional
  // tokens a mask can choose.
  std::vector<int32_t> prefix_;
  std::vector<int> maxScore_;
  static constexpr int kNoScore = INT_MIN / 4;
  std::vector<std::array<int, kLookupWidth + 1>> mostWithin_;
  bool lengthBound_ = true;
  std::vector<int> variantsBefore_;
  std::vector<bool> pendingBefore_;
  std::vector<bool> choosable_;

  SequenceNumbers prefixNumbers_;
  SequenceNumbers suffixNumbers_;
  KeyTable seen_;
  std::vector<int32_t> chosen_;
  bool keyCheckable_ = false;  // every word of the candidate kept whole: key_ is what LookupTerm seeks
  std::string end_;
  std::string joined_;
  std::vector<std::vector<std::string>> choices_;
  static constexpr int8_t kUnknown = -1;
  std::vector<int8_t> endFound_;  // by sequence of chosen words: EndCanBeFound, or kUnknown
  std::unordered_map<std::string, bool> keptWhole_;
  std::unordered_map<std::string, bool> keyEnds_;  // by text: KeyEndCanBeFound
  std::string probe_;

  uint64_t a_ = 0;
  uint64_t walked_ = 0;
};

// The searches of a run. A search reads nothing but the tokens of its position up to the end mark
// (entries past it may still hold words a rule deleted: no step of the search reads or moves
// them), the injury flag, the attribute it starts from, the tables and the word-check setting;
// it answers the best term with its entity number and attribute, the tokens up to the end mark
// in the order it left them, and its counts.
// The same positions come back in the unjoined and the joined pass and in certificate after
// certificate, so each is searched once while the tables stay as they are. A search that stopped
// at the time bound is not kept; with the trace log on, or a test's clock, every search runs.
struct SearchAnswer {
  std::vector<Token> entries;  // the tokens up to the end mark as the search left them
  std::string bestText;
  EntityNumber bestErn;
  TermText term;
  EntityNumber ern;
  std::string attribute;
  PositionSearchStats stats;
};

using SearchAnswerTable = KeptAnswers<SearchAnswer, 2048>;
SearchAnswerTable& Searches() {
  static SearchAnswerTable answers;
  return answers;
}

template <typename T>
void PutBytes(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The answer kept for the search of L, or nullptr.
const SearchAnswer* FindSearch(const PositionLookUp& L) {
  std::string& key = Searches().Key();
  key.clear();
  PutBytes(key, L.injury);
  PutBytes(key, word_checks_from);
  key.append(L.attribute);
  key.push_back('\0');
  const TokenArray& t = L.t;
  for (size_t i = 0; i <= static_cast<size_t>(L.n); ++i) {
    const Token& tok = t[i];
    // Every byte of the word's buffer (characters past its end may join it again) up to the last
    // that is not NUL, after their count: the rest of the buffer is NUL.
    const char* buffer = tok.word.c_str();
    size_t used = TokenWord::kCapacity + 1;
    while (used > 0 && buffer[used - 1] == '\0') --used;
    PutBytes(key, static_cast<uint8_t>(used));
    key.append(buffer, used);
    PutBytes(key, static_cast<uint8_t>(tok.word.Length()));
    PutBytes(key, tok.category);
    PutBytes(key, tok.rule1);
    PutBytes(key, tok.rule2);
    PutBytes(key, tok.attributes);
  }
  return Searches().Find();
}

// Keeps what the search left in L (under the key of the last FindSearch).
void KeepSearch(const PositionLookUp& L) {
  SearchAnswer a;
  const TokenArray& t = L.t;
  a.entries.assign(t.begin(), t.begin() + L.n + 1);
  a.bestText = L.bestText.Str();
  a.bestErn = L.bestErn;
  a.term = L.term;
  a.ern = L.ern;
  a.attribute = L.attribute;
  a.stats = stats;
  Searches().Keep(std::move(a));
}

void ReplaySearch(const SearchAnswer& a, PositionLookUp& L) {
  for (size_t i = 0; i < a.entries.size(); ++i) L.t[i] = a.entries[i];
  L.bestText = a.bestText;
  L.bestErn = a.bestErn;
  L.term = a.term;
  L.ern = a.ern;
  L.attribute = a.attribute;
  stats = a.stats;
}

// A position not found whole is searched (its words counted only then), when it has words to
// vary: an optional word, a variant, a pair of neighbours of equal category, a plural or an
// abbreviable word.
void SearchVariants(PositionLookUp& L) {
  if (L.bestErn != kNotFoundErn) return;
  PositionWords counts = ScanWords(L.t);
  if (counts.Mandatory() > 10) return;
  const bool varied = counts.optional > 0 || counts.variants > 0 || counts.pairs > 0;
  if (!varied) {
    counts.abbreviation = AnyListedWord(L.t, counts.n);
    if (!counts.abbreviation && !AnyPluralWord(L.t, counts.n)) return;  // nothing to search, nothing to keep
  }
  // With the trace log on, or a test's clock, every search runs.
  const bool usable = !LoggingOn() && !search_clock_installed();
  if (usable) {
    if (const SearchAnswer* a = FindSearch(L)) {
      ReplaySearch(*a, L);
      return;
    }
  }
  SearchWords words(L.t, counts.n);
  if (varied) counts.abbreviation = AnyListedWord(L.t, counts.n);
  const bool plural = words.AnyPlural();
  if (!varied && !plural && !counts.abbreviation) return;
  words.SetForms(plural, counts.abbreviation);
  const double size = (counts.pairs + 1.0) * std::ldexp(1.0, std::min(counts.optional, 64)) *
                      std::ldexp(1.0, std::min(counts.variants, 64)) * (words.FormVariants() + 1.0);
  words.SetIndexes(detail::key_text_indexes(size > kIndexedSearch));
  // Nothing can be found: the search ends before it starts, the position as it was.
  if (!words.NothingFindable()) {
    if (size > word_checks_from)
      VariantSearch(L, counts, words).Run();
    else
      SearchInTurn(L, counts, words).Run();
  }
  if (usable && !stats.timedOut) KeepSearch(L);
}

// ---- 4. Fallbacks ------------------------------------------------------------------------------

void ApplyFallbacks(PositionLookUp& L) {
  TokenArray& t = L.t;
  for (std::string_view w : {"POST", "POSTOPERATIVE", "UNKNOWN", "UNDETERMINED", "COMPLICATION", "COMPLICATIONS"}) {
    if (L.bestErn != kNotFoundErn) break;
    if (!tokens_have_word(t, count_tokens(t), w)) continue;
    split_off_word(t, L.bestText, L.bestErn, L.position, w);
    if (L.bestErn != kNotFoundErn) L.TakeBest();
  }
  if (L.bestErn == kNotFoundErn && bit1_after(t, -1)) {
    FixedText<kPhraseWidth> text;
    EntityNumber found;
    if (lookup_poisoning_phrase(t, text, found, &L.attribute) == 1) {
      if (L.Refused(false, false)) {
        L.bestErn = kNotFoundErn;
        L.bestText = L.full.View();
      } else {
        L.bestErn = found.View();
        L.bestText = text.View();
      }
      L.TakeBest();
    }
  }
  if (L.bestErn == kNotFoundErn) {
    const int m = count_tokens(t);
    int diseases = 0;
    for (int i = 0; i < m; ++i)
      if (is_disease_category(t[i].category)) ++diseases;
    if (diseases >= 2 && L.n <= 11) {
      split_off_diseases(t, L.bestText, L.bestErn, L.position);
      if (L.bestErn != kNotFoundErn) L.TakeBest();
    }
  }
}

// ---- 5. Modifier rules -------------------------------------------------------------------------

void ApplyModifierRules(PositionLookUp& L) {
  TermText& term = L.term;
  EntityNumber& ern = L.ern;
  char modified[16];
  auto rewrite = [&](const char* code) {
    std::snprintf(modified, sizeof modified, "%s&%s", ern.c_str(), code);
    term = modified;
    ern = kNotFoundErn;
  };
  const TokenArray& t = L.t;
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
  line_group* group = L.injury == 0 ? GroupBeingCoded() : nullptr;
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

}  // namespace

void lookup_term_kept(FixedText<kPhraseWidth>& phrase, EntityNumber& ern, std::string& attribute) {
  LookupTermKept(LineAnswers(), phrase, ern, attribute);
}

const PositionSearchStats& last_position_search() { return stats; }
uint64_t position_searches_timed_out() { return searches_timed_out; }

void set_search_word_checks_from(double candidates) { word_checks_from = candidates < 0 ? kSmallSearch : candidates; }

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
  PositionLookUp L{tokens, term, ern, position, lineCode, injury};
  L.n = CountWords(tokens);
  LookUpWholePhrase(L);
  SearchVariants(L);
  if (position < 0) return;  // a plain look-up: no fallbacks, no modifier rules
  ApplyFallbacks(L);
  if (ern == kNotFoundErn || ern == kExternErn || (injury == 0 && lineCode < 0)) return;
  ApplyModifierRules(L);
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
