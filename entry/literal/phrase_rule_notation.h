// The notation of the phrase rule table (phrase_rule_table.cpp) and of the matcher that reads it
// (phrase_rules.cpp). Not for other units.
//
// A row is one rule, or one alternative of a rule:
//   R(n, Pat(items...), conditions and changes...)   rule n
//   Or(n, Pat(items...), conditions and changes...)  an alternative of rule n that is tried only
//                                                    when the rows of rule n before it (since the
//                                                    last R row) did not match
// Pattern items stand for the tokens at P, P+1, ...:
//   "A | B | C"          the token's word is one of the words (a word may hold blanks)
//   Cat(c), Cat(lo, hi)  its category is c, or from lo to hi; Disease is Cat(7, 9)
//   CatBut(c, "W")       category c and not one of the words
//   Number               a number token; NotNumber any other token; DigitWord a word that holds a
//                        digit but is not a number token
//   Bit(b)               attribute bit b; AnyWord any token of the list; SameWord the word of the
//                        item before; Begins(">") a word that begins with the text;
//   WordOrCat("W", c)    one of the words, or category c
// Conditions (positions relative to P, except TokenNo; a row that reads a position before
// the first token does not match):
//   InList / NotInList("W")       one of the words is / none is in the list
//   At / NotAt(k, "W")            the token at P+k is / is not one of the words
//   TokenNo(i, "W")               the token at position i is one of the words
//   CatAt(k, lo, hi), NumAt(k), BitAt(k, b)
//   Before / After / NotBefore / NotAfter / Around / NotAround / BothSides(lo, hi)
//                                 a token of category lo-hi before P, after P (up to the end of the
//                                 list), before or after, neither, both
//   OtherBit(b), AnyBit(b), NoBit(b)  a token other than P / some token / no token has bit b
//   Within(from, to, "W")         one of the words at P+from .. P+to
//   Earlier("W")                  one of the words before P
//   Count(n), CountBelow(n), Last (P is the last token), EndsAt(k) (P+k is the end of the list)
//   PAbove0, ContinuationClear, NumberedList, SepticAllowed, Is(function)
// Changes, in their order (a change of a field at a position that holds no token is not made):
//   Join("X")   P takes the word X, is looked up again, and P+1 is deleted
//   Fuse("X")   P takes the word X and keeps its category, rules and attributes; P+1 is deleted
//   Word(k, "X"), WordLook(k, "X"), Look(k), Concat(k, a, "sep", b) (P+k := word P+a, sep,
//   word P+b), Prefix(k, "X") (X in front of the word), Copy(to, from)
//   Del(k, n) (delete P+k n times), DelToken(i, n), DelIf(k, "W"), RemoveEvery("W"),
//   RemoveEveryAfter("W"), Insert(k, "X") (category 0, attributes 0), AppendToken("X", c)
//   Category(k, c), Attributes(k, a), Rule1(k, r), Rule2(k, r), SetBit(k, b), ClearBit(k, b),
//   LowerAttributes(k, a)
//   WordRule(n) (the word rule of code n on P), StepBack, StepBackAbove0, Do(function)
// A rule that does not fit the notation is a function: R(n, Pat(...), Named(function)); the
// function answers whether it matched.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/base/FixedText.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/token.h"

namespace plox::phrase {

// What a rule sees: the list, the date text, the position and the flags of the pass.
struct Context {
  TokenList& list;
  FixedText<kPhraseWidth>& date;
  int p = 0;
  bool continuation = false;
  bool numbered = false;

  std::string_view W(int k) const { return list.Word(p + k); }
  int32_t C(int k) const { return list.Category(p + k); }
  bool Num(int k) const { return list.IsNumberAt(p + k); }
  bool HasBit(int k, int bit) const { return ((list.Attributes(p + k) >> (bit & 31)) & 1u) != 0; }
  int Count() const { return list.Count(); }
};

using Predicate = bool (*)(const Context&);
using Action = void (*)(Context&);
using NamedRule = bool (*)(Context&);

// Calls `f` with each word of the set ("A | B | C") in order until it answers true; answers
// whether it did.
template <class F>
constexpr bool AnySetWord(std::string_view set, F f) {
  size_t start = 0;
  for (;;) {
    // The first " | " from `start`, found through its bar: a set holds far more blanks than bars.
    size_t bar = std::string_view::npos;
    for (size_t p = set.find('|', start + 1); p != std::string_view::npos; p = set.find('|', p + 1)) {
      if (set[p - 1] == ' ' && p + 1 < set.size() && set[p + 1] == ' ') {
        bar = p - 1;
        break;
      }
    }
    if (f(set.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start))) return true;
    if (bar == std::string_view::npos) return false;
    start = bar + 3;
  }
}

// Calls `f` with each word of the set.
template <class F>
constexpr void ForEachSetWord(std::string_view set, F f) {
  AnySetWord(set, [&](std::string_view w) {
    f(w);
    return false;
  });
}

// The word is one of the words of the set.
constexpr bool InSet(std::string_view word, std::string_view set) {
  return AnySetWord(set, [word](std::string_view w) { return w == word; });
}

// One of the words of the set is in the list.
inline bool InListSet(const TokenList& list, std::string_view set) {
  return AnySetWord(set, [&list](std::string_view w) { return list.Contains(w); });
}

// The words of a set ("A | B | C"), read once when the table is first used, for the matcher: a
// word is compared only with the words of its length. Has answers as InSet, AnyIn as InListSet.
struct WordSet {
  uint64_t lengths = 0;  // bit n: a word of n characters (63: of 63 or more)
  std::vector<std::string_view> words;

  static size_t LengthBit(size_t n) { return n < 63 ? n : 63; }
  void Read(std::string_view set) {
    ForEachSetWord(set, [this](std::string_view w) {
      words.push_back(w);
      lengths |= uint64_t{1} << LengthBit(w.size());
    });
  }
  bool Has(std::string_view word) const {
    if (((lengths >> LengthBit(word.size())) & 1u) == 0) return false;
    for (std::string_view w : words)
      if (w == word) return true;
    return false;
  }
  // Some token from position 0 through the count (as TokenList::Contains reads them) has one of
  // the words.
  bool AnyIn(const TokenList& list) const {
    const int last = std::min(std::max(list.Count(), 0), kTokenCount - 1);
    for (int i = 0; i <= last; ++i)
      if (Has(list.Word(i))) return true;
    return false;
  }
};

struct Item {
  enum Kind : uint8_t {
    kNone,
    kWords,
    kCategory,
    kCategoryBut,
    kNumber,
    kNotNumber,
    kDigitWord,
    kBit,
    kAnyWord,
    kSameWord,
    kBegins,
    kWordOrCategory,
  };
  Kind kind = kNone;
  int16_t lo = 0;
  int16_t hi = 0;
  std::string_view words;

  constexpr Item() = default;
  constexpr Item(const char* w) : kind(kWords), words(w) {}       // NOLINT: the words of the notation
  constexpr Item(std::string_view w) : kind(kWords), words(w) {}  // NOLINT
  constexpr Item(Kind k, int l, int h, std::string_view w = {})
      : kind(k), lo(static_cast<int16_t>(l)), hi(static_cast<int16_t>(h)), words(w) {}
};

inline constexpr int kMaxItems = 5;
struct Pattern {
  std::array<Item, kMaxItems> items{};
  int8_t size = 0;
};

template <class... T>
constexpr Pattern Pat(T... items) {
  static_assert(sizeof...(T) <= kMaxItems);
  Pattern p;
  ((p.items[static_cast<size_t>(p.size++)] = Item(items)), ...);
  return p;
}

constexpr Item Cat(int c) { return Item(Item::kCategory, c, c); }
constexpr Item Cat(int lo, int hi) { return Item(Item::kCategory, lo, hi); }
constexpr Item CatBut(int c, std::string_view words) { return Item(Item::kCategoryBut, c, c, words); }
constexpr Item Bit(int b) { return Item(Item::kBit, b, b); }
constexpr Item Begins(std::string_view text) { return Item(Item::kBegins, 0, 0, text); }
constexpr Item WordOrCat(std::string_view words, int c) { return Item(Item::kWordOrCategory, c, c, words); }
inline constexpr Item Disease = Item(Item::kCategory, 7, 9);
inline constexpr Item Number = Item(Item::kNumber, 0, 0);
inline constexpr Item NotNumber = Item(Item::kNotNumber, 0, 0);
inline constexpr Item DigitWord = Item(Item::kDigitWord, 0, 0);
inline constexpr Item AnyWord = Item(Item::kAnyWord, 0, 0);
inline constexpr Item SameWord = Item(Item::kSameWord, 0, 0);

struct Cond {
  enum Kind : uint8_t {
    kInList,
    kNotInList,
    kAt,
    kNotAt,
    kToken,
    kCatAt,
    kNumAt,
    kBitAt,
    kBefore,
    kAfter,
    kNotBefore,
    kNotAfter,
    kAround,
    kNotAround,
    kBothSides,
    kOtherBit,
    kAnyBit,
    kNoBit,
    kWithin,
    kEarlier,
    kCount,
    kCountBelow,
    kLast,
    kEndsAt,
    kPAbove0,
    kContinuationClear,
    kNumberedList,
    kSepticAllowed,
    kPredicate,
  };
  Kind kind = kInList;
  int16_t at = 0;
  int16_t lo = 0;
  int16_t hi = 0;
  std::string_view words;
  Predicate predicate = nullptr;
};

constexpr Cond MakeCond(Cond::Kind k, int at, int lo, int hi, std::string_view words = {}) {
  Cond c;
  c.kind = k;
  c.at = static_cast<int16_t>(at);
  c.lo = static_cast<int16_t>(lo);
  c.hi = static_cast<int16_t>(hi);
  c.words = words;
  return c;
}
constexpr Cond InList(std::string_view w) { return MakeCond(Cond::kInList, 0, 0, 0, w); }
constexpr Cond NotInList(std::string_view w) { return MakeCond(Cond::kNotInList, 0, 0, 0, w); }
constexpr Cond At(int k, std::string_view w) { return MakeCond(Cond::kAt, k, 0, 0, w); }
constexpr Cond NotAt(int k, std::string_view w) { return MakeCond(Cond::kNotAt, k, 0, 0, w); }
constexpr Cond TokenNo(int i, std::string_view w) { return MakeCond(Cond::kToken, i, 0, 0, w); }
constexpr Cond CatAt(int k, int lo, int hi) { return MakeCond(Cond::kCatAt, k, lo, hi); }
constexpr Cond NumAt(int k) { return MakeCond(Cond::kNumAt, k, 0, 0); }
constexpr Cond BitAt(int k, int b) { return MakeCond(Cond::kBitAt, k, b, b); }
constexpr Cond Before(int lo, int hi) { return MakeCond(Cond::kBefore, 0, lo, hi); }
constexpr Cond After(int lo, int hi) { return MakeCond(Cond::kAfter, 0, lo, hi); }
constexpr Cond NotBefore(int lo, int hi) { return MakeCond(Cond::kNotBefore, 0, lo, hi); }
constexpr Cond NotAfter(int lo, int hi) { return MakeCond(Cond::kNotAfter, 0, lo, hi); }
constexpr Cond Around(int lo, int hi) { return MakeCond(Cond::kAround, 0, lo, hi); }
constexpr Cond NotAround(int lo, int hi) { return MakeCond(Cond::kNotAround, 0, lo, hi); }
constexpr Cond BothSides(int lo, int hi) { return MakeCond(Cond::kBothSides, 0, lo, hi); }
constexpr Cond OtherBit(int b) { return MakeCond(Cond::kOtherBit, 0, b, b); }
constexpr Cond AnyBit(int b) { return MakeCond(Cond::kAnyBit, 0, b, b); }
constexpr Cond NoBit(int b) { return MakeCond(Cond::kNoBit, 0, b, b); }
constexpr Cond Within(int from, int to, std::string_view w) { return MakeCond(Cond::kWithin, 0, from, to, w); }
constexpr Cond Earlier(std::string_view w) { return MakeCond(Cond::kEarlier, 0, 0, 0, w); }
constexpr Cond Count(int n) { return MakeCond(Cond::kCount, 0, n, n); }
constexpr Cond CountBelow(int n) { return MakeCond(Cond::kCountBelow, 0, n, n); }
constexpr Cond EndsAt(int k) { return MakeCond(Cond::kEndsAt, k, 0, 0); }
inline constexpr Cond Last = MakeCond(Cond::kLast, 0, 0, 0);
inline constexpr Cond PAbove0 = MakeCond(Cond::kPAbove0, 0, 0, 0);
inline constexpr Cond ContinuationClear = MakeCond(Cond::kContinuationClear, 0, 0, 0);
inline constexpr Cond NumberedList = MakeCond(Cond::kNumberedList, 0, 0, 0);
inline constexpr Cond SepticAllowed = MakeCond(Cond::kSepticAllowed, 0, 0, 0);
constexpr Cond Is(Predicate p) {
  Cond c = MakeCond(Cond::kPredicate, 0, 0, 0);
  c.predicate = p;
  return c;
}

struct Op {
  enum Kind : uint8_t {
    kJoin,
    kFuse,
    kWord,
    kWordLook,
    kLook,
    kConcat,
    kPrefix,
    kCopy,
    kDel,
    kDelToken,
    kDelIf,
    kRemoveEvery,
    kRemoveEveryAfter,
    kInsert,
    kAppendToken,
    kCategory,
    kAttributes,
    kRule1,
    kRule2,
    kSetBit,
    kClearBit,
    kLowerAttributes,
    kWordRule,
    kStepBack,
    kStepBackAbove0,
    kAction,
  };
  Kind kind = kJoin;
  int16_t at = 0;
  int16_t a = 0;
  int16_t b = 0;
  int32_t value = 0;
  std::string_view text;
  Action action = nullptr;
};

constexpr Op MakeOp(Op::Kind k, int at, int32_t value = 0, std::string_view text = {}, int a = 0, int b = 0) {
  Op o;
  o.kind = k;
  o.at = static_cast<int16_t>(at);
  o.value = value;
  o.text = text;
  o.a = static_cast<int16_t>(a);
  o.b = static_cast<int16_t>(b);
  return o;
}
constexpr Op Join(std::string_view x) { return MakeOp(Op::kJoin, 0, 0, x); }
constexpr Op Fuse(std::string_view x) { return MakeOp(Op::kFuse, 0, 0, x); }
constexpr Op Word(int k, std::string_view x) { return MakeOp(Op::kWord, k, 0, x); }
constexpr Op WordLook(int k, std::string_view x) { return MakeOp(Op::kWordLook, k, 0, x); }
constexpr Op Look(int k) { return MakeOp(Op::kLook, k); }
constexpr Op Concat(int k, int a, std::string_view separator, int b) {
  return MakeOp(Op::kConcat, k, 0, separator, a, b);
}
constexpr Op Prefix(int k, std::string_view x) { return MakeOp(Op::kPrefix, k, 0, x); }
constexpr Op Copy(int to, int from) { return MakeOp(Op::kCopy, to, 0, {}, from); }
constexpr Op Del(int k, int times = 1) { return MakeOp(Op::kDel, k, times); }
constexpr Op DelToken(int i, int times = 1) { return MakeOp(Op::kDelToken, i, times); }
constexpr Op DelIf(int k, std::string_view w) { return MakeOp(Op::kDelIf, k, 0, w); }
constexpr Op RemoveEvery(std::string_view w) { return MakeOp(Op::kRemoveEvery, 0, 0, w); }
constexpr Op RemoveEveryAfter(std::string_view w) { return MakeOp(Op::kRemoveEveryAfter, 0, 0, w); }
constexpr Op Insert(int k, std::string_view x) { return MakeOp(Op::kInsert, k, 0, x); }
constexpr Op AppendToken(std::string_view x, int32_t c) { return MakeOp(Op::kAppendToken, 0, c, x); }
constexpr Op Category(int k, int32_t c) { return MakeOp(Op::kCategory, k, c); }
constexpr Op Attributes(int k, int32_t a) { return MakeOp(Op::kAttributes, k, a); }
constexpr Op Rule1(int k, int32_t r) { return MakeOp(Op::kRule1, k, r); }
constexpr Op Rule2(int k, int32_t r) { return MakeOp(Op::kRule2, k, r); }
constexpr Op SetBit(int k, int b) { return MakeOp(Op::kSetBit, k, b); }
constexpr Op ClearBit(int k, int b) { return MakeOp(Op::kClearBit, k, b); }
constexpr Op LowerAttributes(int k, int32_t a) { return MakeOp(Op::kLowerAttributes, k, a); }
constexpr Op WordRule(int32_t n) { return MakeOp(Op::kWordRule, 0, n); }
inline constexpr Op StepBack = MakeOp(Op::kStepBack, 0);
inline constexpr Op StepBackAbove0 = MakeOp(Op::kStepBackAbove0, 0);
constexpr Op Do(Action f) {
  Op o = MakeOp(Op::kAction, 0);
  o.action = f;
  return o;
}

struct Named {
  NamedRule rule = nullptr;
};

inline constexpr int kMaxConds = 4;
inline constexpr int kMaxOps = 8;

struct Row {
  int16_t number = 0;
  bool otherwise = false;
  Pattern pattern;
  std::array<Cond, kMaxConds> conds{};
  int8_t condCount = 0;
  std::array<Op, kMaxOps> ops{};
  int8_t opCount = 0;
  NamedRule named = nullptr;
};

constexpr void Add(Row& r, const Cond& c) { r.conds[static_cast<size_t>(r.condCount++)] = c; }
constexpr void Add(Row& r, const Op& o) { r.ops[static_cast<size_t>(r.opCount++)] = o; }
constexpr void Add(Row& r, const Named& n) { r.named = n.rule; }

template <class... T>
constexpr Row R(int number, Pattern pattern, T... parts) {
  Row r;
  r.number = static_cast<int16_t>(number);
  r.pattern = pattern;
  (Add(r, parts), ...);
  return r;
}

template <class... T>
constexpr Row Or(int number, Pattern pattern, T... parts) {
  Row r = R(number, pattern, parts...);
  r.otherwise = true;
  return r;
}

// The table, in its order.
const Row* rule_rows();
int rule_row_count();

}  // namespace plox::phrase
