#include "entry/literal/phrase_rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/tables/CertRecord.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/phrase_rule_notation.h"
#include "entry/literal/place_interval.h"
#include "entry/literal/word_rules.h"

namespace plox {

namespace phrase {
namespace {

// The rows that may match at a position, as bits in table order.
constexpr int kMaxRows = 512;
struct Mask {
  std::array<uint64_t, kMaxRows / 64> bits{};

  void Set(int i) { bits[static_cast<size_t>(i / 64)] |= uint64_t{1} << (i % 64); }
  Mask& operator|=(const Mask& o) {
    for (size_t i = 0; i < bits.size(); ++i) bits[i] |= o.bits[i];
    return *this;
  }
  // The first row from `from` on, -1 when none.
  int Next(int from) const {
    for (int w = from / 64; w < static_cast<int>(bits.size()); ++w) {
      uint64_t b = bits[static_cast<size_t>(w)];
      if (w == from / 64) b &= ~uint64_t{0} << (from % 64);
      if (b != 0) return w * 64 + std::countr_zero(b);
    }
    return -1;
  }
};

// The word sets of one row's pattern items and conditions (empty where an item or condition
// reads no words).
struct RowSets {
  std::array<WordSet, kMaxItems> items;
  std::array<WordSet, kMaxConds> conds;
};

// A visit of more positions than this ends the pass (steps back always come with a deletion, so
// an ordinary list never comes near it).
constexpr int kMaxVisits = 100 * kTokenCount;

bool try_every_row = false;

// Rows whose first pattern item is a set of words are found through the word at P. The other rows
// are found through what their first item reads at P (its category, whether it is a number, an
// attribute bit, whether a token stands there), and rows without items whose first condition
// reads the words of token 0 through that word; the rest are tried at every position. A row is
// left out of a position only when its first item (or that condition) does not hold there, which
// its match would test first: so the rows that match, in their order, are those that trying
// every row would match. Alternatives ("Or" rows) know the first row of their rule.
struct Index {
  static constexpr int kLowestCategory = -1;
  static constexpr int kHighestCategory = 63;

  std::unordered_map<std::string_view, Mask> byWord;
  Mask general;         // every row not found through its first word
  Mask always;          // the general rows tried at every position
  Mask numberFirst;     // first item Number
  Mask tokenFirst;      // first item NotNumber, DigitWord or AnyWord: a token must stand at P
  std::array<Mask, 32> bitFirst{};  // first item Bit(b)
  // First item Cat or CatBut: by the category at P (all of them for a category out of range).
  std::array<Mask, kHighestCategory - kLowestCategory + 1> byCategory{};
  Mask categoryFirst;
  // No items, first condition TokenNo(0, words): by the word of token 0.
  std::unordered_map<std::string_view, Mask> byFirstToken;
  std::vector<int> chain;
  std::vector<RowSets> sets;

  Index() {
    const Row* rows = rule_rows();
    const int n = rule_row_count();
    chain.resize(static_cast<size_t>(n));
    sets.resize(static_cast<size_t>(n));
    int start = 0;
    for (int i = 0; i < n; ++i) {
      const Row& r = rows[i];
      if (!r.otherwise) start = i;
      chain[static_cast<size_t>(i)] = start;
      RowSets& rs = sets[static_cast<size_t>(i)];
      for (int k = 0; k < r.pattern.size; ++k) {
        const Item& it = r.pattern.items[static_cast<size_t>(k)];
        if (it.kind == Item::kWords || it.kind == Item::kCategoryBut || it.kind == Item::kWordOrCategory)
          rs.items[static_cast<size_t>(k)].Read(it.words);
      }
      for (int k = 0; k < r.condCount; ++k) {
        const Cond& d = r.conds[static_cast<size_t>(k)];
        switch (d.kind) {
          case Cond::kInList:
          case Cond::kNotInList:
          case Cond::kAt:
          case Cond::kNotAt:
          case Cond::kToken:
          case Cond::kWithin:
          case Cond::kEarlier:
            rs.conds[static_cast<size_t>(k)].Read(d.words);
            break;
          default:
            break;
        }
      }
      if (r.pattern.size > 0 && r.pattern.items[0].kind == Item::kWords) {
        ForEachSetWord(r.pattern.items[0].words, [&](std::string_view w) { byWord[w].Set(i); });
        continue;
      }
      general.Set(i);
      if (r.pattern.size == 0) {
        if (r.condCount > 0 && r.conds[0].kind == Cond::kToken && r.conds[0].at == 0)
          ForEachSetWord(r.conds[0].words, [&](std::string_view w) { byFirstToken[w].Set(i); });
        else
          always.Set(i);
        continue;
      }
      const Item& first = r.pattern.items[0];
      switch (first.kind) {
        case Item::kCategory:
        case Item::kCategoryBut:
          categoryFirst.Set(i);
          for (int c = kLowestCategory; c <= kHighestCategory; ++c)
            if (InRange(c, first.lo, first.hi)) byCategory[static_cast<size_t>(c - kLowestCategory)].Set(i);
          break;
        case Item::kNumber:
          numberFirst.Set(i);
          break;
        case Item::kNotNumber:
        case Item::kDigitWord:
        case Item::kAnyWord:
          tokenFirst.Set(i);
          break;
        case Item::kBit:
          bitFirst[static_cast<size_t>(first.lo & 31)].Set(i);
          break;
        default:
          always.Set(i);
          break;
      }
    }
  }

  Mask Candidates(const Context& c) const {
    if (c.p < 0 || c.p >= kTokenCount) return general;
    if (try_every_row) {
      Mask m = general;
      auto it = byWord.find(c.W(0));
      if (it != byWord.end()) m |= it->second;
      return m;
    }
    Mask m = always;
    auto it = byWord.find(c.W(0));
    if (it != byWord.end()) m |= it->second;
    const int32_t category = c.C(0);
    if (category >= kLowestCategory && category <= kHighestCategory)
      m |= byCategory[static_cast<size_t>(category - kLowestCategory)];
    else
      m |= categoryFirst;
    if (c.Num(0)) m |= numberFirst;
    if (c.p < c.Count()) m |= tokenFirst;
    for (uint32_t bits = c.list.Attributes(c.p); bits != 0; bits &= bits - 1)
      m |= bitFirst[static_cast<size_t>(std::countr_zero(bits))];
    if (!byFirstToken.empty()) {
      auto first = byFirstToken.find(c.list.Word(0));
      if (first != byFirstToken.end()) m |= first->second;
    }
    return m;
  }

  static bool InRange(int32_t v, int lo, int hi) { return v >= lo && v <= hi; }
};

const Index& TheIndex() {
  static const Index index;
  return index;
}

bool InRange(int32_t v, int lo, int hi) { return v >= lo && v <= hi; }

bool CategoryBefore(const Context& c, int lo, int hi) {
  for (int i = 0; i < c.p && i < kTokenCount; ++i)
    if (InRange(c.list.Category(i), lo, hi)) return true;
  return false;
}

bool CategoryAfter(const Context& c, int lo, int hi) {
  for (int i = c.p + 1; i >= 0 && i < kTokenCount && c.list.Category(i) >= 0; ++i)
    if (InRange(c.list.Category(i), lo, hi)) return true;
  return false;
}

bool AnyTokenHasBit(const Context& c, int bit, bool exceptP) {
  for (int i = 0; i < c.Count() && i < kTokenCount; ++i)
    if (!(exceptP && i == c.p) && ((c.list.Attributes(i) >> bit) & 1u) != 0) return true;
  return false;
}

// `words`: the item's set, read (the words of kWords, kCategoryBut and kWordOrCategory items).
bool ItemMatches(const Context& c, const Item& it, int k, const WordSet& words) {
  const int position = c.p + k;
  const bool token = position >= 0 && position < c.Count();
  switch (it.kind) {
    case Item::kNone:
      return true;
    case Item::kWords:
      return words.Has(c.W(k));
    case Item::kCategory:
      return InRange(c.C(k), it.lo, it.hi);
    case Item::kCategoryBut:
      return InRange(c.C(k), it.lo, it.hi) && !words.Has(c.W(k));
    case Item::kNumber:
      return c.Num(k);
    case Item::kNotNumber:
      return token && !c.Num(k);
    case Item::kDigitWord:
      return token && has_digit(c.W(k)) == 1 && !c.Num(k);
    case Item::kBit:
      return c.HasBit(k, it.lo);
    case Item::kAnyWord:
      return token;
    case Item::kSameWord:
      return c.W(k) == c.W(k - 1);
    case Item::kBegins:
      return c.W(k).substr(0, it.words.size()) == it.words && !it.words.empty();
    case Item::kWordOrCategory:
      return words.Has(c.W(k)) || c.C(k) == it.lo;
  }
  return false;
}

// `words`: the condition's set, read (for the conditions that read words).
bool CondHolds(const Context& c, const Cond& d, const WordSet& words) {
  const int position = c.p + d.at;
  switch (d.kind) {
    case Cond::kInList:
      return words.AnyIn(c.list);
    case Cond::kNotInList:
      return !words.AnyIn(c.list);
    case Cond::kAt:
      return position >= 0 && words.Has(c.list.Word(position));
    case Cond::kNotAt:
      return position >= 0 && !words.Has(c.list.Word(position));
    case Cond::kToken:
      return words.Has(c.list.Word(d.at));
    case Cond::kCatAt:
      return position >= 0 && InRange(c.list.Category(position), d.lo, d.hi);
    case Cond::kNumAt:
      return position >= 0 && c.list.IsNumberAt(position);
    case Cond::kBitAt:
      return position >= 0 && ((c.list.Attributes(position) >> d.lo) & 1u) != 0;
    case Cond::kBefore:
      return CategoryBefore(c, d.lo, d.hi);
    case Cond::kAfter:
      return CategoryAfter(c, d.lo, d.hi);
    case Cond::kNotBefore:
      return !CategoryBefore(c, d.lo, d.hi);
    case Cond::kNotAfter:
      return !CategoryAfter(c, d.lo, d.hi);
    case Cond::kAround:
      return CategoryBefore(c, d.lo, d.hi) || CategoryAfter(c, d.lo, d.hi);
    case Cond::kNotAround:
      return !CategoryBefore(c, d.lo, d.hi) && !CategoryAfter(c, d.lo, d.hi);
    case Cond::kBothSides:
      return CategoryBefore(c, d.lo, d.hi) && CategoryAfter(c, d.lo, d.hi);
    case Cond::kOtherBit:
      return AnyTokenHasBit(c, d.lo, true);
    case Cond::kAnyBit:
      return AnyTokenHasBit(c, d.lo, false);
    case Cond::kNoBit:
      return !AnyTokenHasBit(c, d.lo, false);
    case Cond::kWithin:
      for (int k = d.lo; k <= d.hi; ++k)
        if (words.Has(c.W(k))) return true;
      return false;
    case Cond::kEarlier:
      for (int i = 0; i < c.p && i < kTokenCount; ++i)
        if (words.Has(c.list.Word(i))) return true;
      return false;
    case Cond::kCount:
      return c.Count() == d.lo;
    case Cond::kCountBelow:
      return c.Count() < d.lo;
    case Cond::kLast:
      return c.p == c.Count() - 1;
    case Cond::kEndsAt:
      return position == c.Count();
    case Cond::kPAbove0:
      return c.p > 0;
    case Cond::kContinuationClear:
      return !c.continuation;
    case Cond::kNumberedList:
      return c.numbered;
    case Cond::kSepticAllowed:
      first_category3_index_read = true;
      return first_category3_index >= 0;
    case Cond::kPredicate:
      return d.predicate != nullptr && d.predicate(c);
  }
  return false;
}

bool Matches(const Context& c, const Row& r, const RowSets& sets) {
  for (int k = 0; k < r.pattern.size; ++k) {
    const size_t u = static_cast<size_t>(k);
    const Item& it = r.pattern.items[u];
    // Most items are sets of words: those are read here, without a call.
    if (it.kind == Item::kWords) {
      if (!sets.items[u].Has(c.W(k))) return false;
      continue;
    }
    if (!ItemMatches(c, it, k, sets.items[u])) return false;
  }
  for (int k = 0; k < r.condCount; ++k) {
    const size_t u = static_cast<size_t>(k);
    if (!CondHolds(c, r.conds[u], sets.conds[u])) return false;
  }
  return true;
}

void Apply(Context& c, const Op& o) {
  TokenList& l = c.list;
  const int position = c.p + o.at;
  // A field is written only where a token stands: never the end of the list or beyond.
  const bool token = position >= 0 && position < l.Count();
  switch (o.kind) {
    case Op::kJoin:
      if (!token) return;
      l.SetWord(position, o.text);
      l.Reclassify(position);
      l.Delete(position + 1);
      return;
    case Op::kFuse:
      if (!token) return;
      l.SetWord(position, o.text);
      l.Delete(position + 1);
      return;
    case Op::kWord:
      if (token) l.SetWord(position, o.text);
      return;
    case Op::kWordLook:
      if (!token) return;
      l.SetWord(position, o.text);
      l.Reclassify(position);
      return;
    case Op::kLook:
      if (token) l.Reclassify(position);
      return;
    case Op::kConcat: {
      if (!token) return;
      std::string w(c.W(o.a));
      w += o.text;
      w += c.W(o.b);
      l.SetWord(position, w);
      return;
    }
    case Op::kPrefix: {
      if (!token) return;
      std::string w(o.text);
      w += l.Word(position);
      l.SetWord(position, w);
      return;
    }
    case Op::kCopy:
      if (token && c.p + o.a >= 0 && c.p + o.a < l.Count()) l.CopyEntry(position, c.p + o.a);
      return;
    case Op::kDel:
      for (int i = 0; i < o.value; ++i) l.Delete(position);
      return;
    case Op::kDelToken:
      for (int i = 0; i < o.value; ++i) l.Delete(o.at);
      return;
    case Op::kDelIf:
      if (token && InSet(l.Word(position), o.text)) l.Delete(position);
      return;
    case Op::kRemoveEvery:
      ForEachSetWord(o.text, [&](std::string_view w) { l.DeleteAll(w); });
      return;
    case Op::kRemoveEveryAfter:
      ForEachSetWord(o.text, [&](std::string_view w) {
        for (int i = c.p + 1; i < l.Count() && i < kTokenCount;) {
          if (l.WordIs(i, w))
            l.Delete(i);
          else
            ++i;
        }
      });
      return;
    case Op::kInsert:
      l.Insert(position, o.text, 0, 0);
      return;
    case Op::kAppendToken:
      l.Append(o.text, o.value);
      return;
    case Op::kCategory:
      if (token) l.SetCategory(position, o.value);
      return;
    case Op::kAttributes:
      if (token) l.SetAttributes(position, static_cast<uint32_t>(o.value));
      return;
    case Op::kRule1:
      if (token) l.SetRule1(position, o.value);
      return;
    case Op::kRule2:
      if (token) l.SetRule2(position, o.value);
      return;
    case Op::kSetBit:
      if (token) l.SetAttributeBit(position, o.value, 1);
      return;
    case Op::kClearBit:
      if (token) l.SetAttributeBit(position, o.value, 0);
      return;
    case Op::kLowerAttributes: {
      if (!token) return;
      // Lowered, never below 0: an attribute set without those bits does not wrap round.
      const uint32_t a = l.Attributes(position);
      const uint32_t by = static_cast<uint32_t>(o.value);
      l.SetAttributes(position, a >= by ? a - by : 0u);
      return;
    }
    case Op::kWordRule:
      apply_word_rule(l, c.p, o.value);
      return;
    case Op::kStepBack:
      c.p -= 1;
      return;
    case Op::kStepBackAbove0:
      if (c.p > 0) c.p -= 1;
      return;
    case Op::kAction:
      if (o.action != nullptr) o.action(c);
      return;
  }
}

// The rules of the table at the position, in their order.
void RunRules(Context& c) {
  const Index& index = TheIndex();
  const Row* rows = rule_rows();
  Mask mask = index.Candidates(c);
  int matchedChain = -1;
  for (int r = mask.Next(0); r >= 0; r = mask.Next(r + 1)) {
    const Row& row = rows[r];
    const int chain = index.chain[static_cast<size_t>(r)];
    if (row.otherwise && matchedChain == chain) continue;
    if (!Matches(c, row, index.sets[static_cast<size_t>(r)])) continue;
    bool matched = true;
    if (row.named != nullptr) {
      matched = row.named(c);
    } else {
      for (int k = 0; k < row.opCount; ++k) Apply(c, row.ops[static_cast<size_t>(k)]);
    }
    if (!matched) continue;
    matchedChain = chain;
    // No token stands before the first: the rest of the rules wait for the next position.
    if (c.p < 0) return;
    mask = index.Candidates(c);
  }
}

}  // namespace
}  // namespace phrase

void set_phrase_rules_try_every_row(bool every) { phrase::try_every_row = every; }

void ApplyPhraseRules(TokenList& list, FixedText<kPhraseWidth>& date_text) {
  phrase::Context c{list, date_text};
  c.continuation = work_record.HasFlag(kCertContinuedIb | kCertContinuedIc | kCertContinuedId | kCertContinuedPartII);
  if (list.WordIs(0, "1") && list.Contains("2")) {
    c.numbered = true;
    list.Delete(0);
  }
  int visits = 0;
  for (c.p = 0; c.p < list.Count() && c.p < kTokenCount && visits < phrase::kMaxVisits; ++c.p, ++visits) {
    apply_word_rules(list, c.p);
    phrase::RunRules(c);
    apply_word_rules(list, c.p);
  }
}

}  // namespace plox
