#include "entry/literal/word_rules.h"

#include "common/tables/CertRecord.h"
#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/token_stage.h"

namespace plox {

namespace {

// The words of a rule text, in one array for the program: a word rule does not run another one
// while it reads its text.
struct RuleWords {
  TokenArray& words = Scratch();
  int32_t n = 0;

  static TokenArray& Scratch() {
    static TokenArray scratch;
    return scratch;
  }
  bool Load(std::string_view word, int32_t code) {
    FixedText<120> text;
    n = 0;
    if (rule_text(word, code, text) != 1) return false;
    tokenize_words(text.View(), words, n);
    return true;
  }
  std::string_view Word(int i) const {
    return i >= 0 && i < n ? words[static_cast<size_t>(i)].word.View() : std::string_view();
  }
  int32_t Number(int i) const { return WholeNumberOrZero(Word(i)); }
  // One of the words first .. last (inclusive) is in the list; its index, or -1.
  int FirstInList(const TokenList& list, int first, int last) const {
    for (int i = first; i <= last; ++i)
      if (list.Contains(Word(i))) return i;
    return -1;
  }
  bool OneEquals(std::string_view word, int first, int last) const {
    for (int i = first; i <= last; ++i)
      if (Word(i) == word) return true;
    return false;
  }
};

bool DiseaseAround(const TokenList& list, int p) { return list.DiseaseBefore(p) || list.DiseaseAfter(p); }
bool CategoryAround(const TokenList& list, int p, int32_t c) {
  return list.CategoryBefore(p, c) || list.CategoryAfter(p, c);
}

// 109: a negating word leaves the list together with the classified words that follow it, when
// they name a condition.
void NegationRule(TokenList& list, int p) {
  if (list.WordIs(p, "NOT") && (list.WordIs(p + 1, "ACTIVE") || list.WordIs(p + 1, "CONFIRMED"))) {
    list.Delete(p);
    list.Delete(p);
    if (p > 0 && list.WordIs(p - 1, "PRIMARY")) list.Delete(p - 1);
    return;
  }
  static constexpr std::string_view kNotNegated[] = {"DIALYSIS", "SYNDROME", "SYMPTOMS", "SY",
                                                     "REACTION", "SEIZURE",  "SEIZURES", "CONVULSIONS"};
  bool condition = false;
  for (int j = p + 1; j < kTokenCount && list.Category(j) >= 1 && !condition; ++j) {
    if (!is_disease_category(list.Category(j))) continue;
    condition = true;
    for (std::string_view w : kNotNegated)
      if (list.WordIs(j, w)) condition = false;
  }
  if (!condition) return;
  list.Delete(p);
  while (p < list.Count() && list.Category(p) >= 1) list.Delete(p);
}

// 110: a SEMCOL in front of the token when an injury word stands before it and nothing blocks.
void SemcolRule(TokenList& list, int p) {
  if (p <= 0) return;
  bool blocked = list.WordIs(p - 1, "SEMCOL");
  for (int q = p - 1; q >= 0 && !blocked; --q) {
    if (list.Rule1(q) == 110 || (list.Category(q) == 5 && !list.WordIs(q + 1, "DUE2")) || list.WordIs(q, "GUNSHOT") ||
        list.WordIs(q, "INHALATION") || list.WordIs(q, "INHALED"))
      blocked = true;
  }
  if (blocked) return;
  if (!attribute3_at_or_before(*list.Array(), p - 1) || list.Bit1Before(p)) return;
  list.Insert(p, "SEMCOL", 0, 0);
}

// 801: the metastasis marker.
void MisRule(TokenList& list, int p) {
  if (!CategoryAround(list, p, 8)) return;
  if (list.CategoryAfter(p, 5)) {
    set_entity_entry(list, p, "MIS", 8, 4, 0, 0);
    if (list.WordIs(p + 1, "OF")) {
      set_entity_entry(list, p, "M", 2, 4, 0, 0);
      list.Delete(p + 1);
    }
  } else if (p > 0 && list.Category(p - 1) == 5) {
    // site, marker  becomes  MIS, TO, site
    const Token site = *list.At(p - 1);
    set_entity_entry(list, p - 1, "MIS", 8, 4, 0, 0);
    set_entity_entry(list, p, "TO", 2, 1, 0, 0);
    list.Insert(p + 1, std::string_view(), 0, 0);
    if (Token* t = list.At(p + 1)) *t = site;
  } else if (p > 0 && list.Category(p - 1) == 0) {
    set_entity_entry(list, p, "MIS", 8, 4, 0, 0);
  } else if (list.WordIs(p, "INVOLVING")) {
    set_entity_entry(list, p, "WITH", 0, 1, 0, 0);
  }
}

}  // namespace

int load_rule_text(TokenArray& words, int32_t code, std::string_view word, int32_t& count) {
  count = 0;
  FixedText<120> text;
  if (rule_text(word, code, text) != 1) {
    clear_tokens(words);
    return 0;
  }
  tokenize_plain(text.View(), words, count);
  return 1;
}

void apply_word_rules(TokenList& list, int position) {
  if (list.At(position) == nullptr || list.Rule1(position) <= 0) return;
  apply_word_rule(list, position, list.Rule1(position));
  apply_word_rule(list, position, list.Rule2(position));
}

void apply_word_rule(TokenList& list, int p, int32_t code) {
  if (list.At(p) == nullptr || code <= 0) return;
  switch (code) {
    case 107:
      if (!DiseaseAround(list, p)) list.SetCategory(p, 7);
      return;
    case 109:
      NegationRule(list, p);
      return;
    case 110:
      SemcolRule(list, p);
      return;
    case 111:
      if (list.WordIs(p + 1, "BY")) list.Delete(p + 1);
      return;
    case 113:
      if (!list.WordIs(p + 1, "AND") && !list.WordIs(p + 1, "SEMCOL"))
        list.Insert(p + 1, list.Category(p + 1) != -1 ? "AND" : "SEMCOL", 0, 0);
      return;
    case 114:
      if (list.Contains("AGE")) list.SetAttributeBit(p, 0, 0);
      return;
    case 116: {
      if (p <= 0 || list.WordIs(p - 1, "COMMA") || list.WordIs(p - 1, "WITH")) return;
      for (int q = 0; q < p; ++q)
        if (list.Rule1(q) == 116) return;
      list.Insert(p, "COMMA", 0, 0);
      return;
    }
    case 117:
      if (work_record.HasFlag(kCertExternalAnswer)) list.SetAttributeBit(p, 0, 1);
      return;
    case 118:
      if (p > 0 && attribute3_at_or_before(*list.Array(), p - 1)) list.SetAttributeBit(p, 0, 0);
      return;
    case 801:
      MisRule(list, p);
      return;
    case 103:
      if (list.WordIs(p, "MULTIPLE")) return;
      break;
    default:
      break;
  }

  static constexpr int32_t kRulesWithText[] = {101, 102, 103, 104, 108, 112, 115, 202, 203, 204, 205,
                                               207, 208, 209, 210, 211, 301, 302, 303, 401, 402, 404};
  bool withText = false;
  for (int32_t c : kRulesWithText) withText = withText || c == code;
  RuleWords r;
  if (!withText || !r.Load(list.Word(p), code)) return;
  const int n = r.n;
  switch (code) {
    case 101:  // W1 C1: alone among conditions
      if (n == 2 && !DiseaseAround(list, p)) {
        list.SetCategory(p, r.Number(1));
        list.SetWord(p, r.Word(0));
      }
      return;
    case 102:  // C1: beside a condition
      if (n >= 1 && DiseaseAround(list, p)) list.SetCategory(p, r.Number(0));
      return;
    case 103:  // C1 C2
      if (n >= 2 && CategoryAround(list, p, r.Number(0))) list.SetCategory(p, r.Number(1));
      return;
    case 104:  // C1 C2
      if (n >= 2 && !CategoryAround(list, p, r.Number(0))) list.SetCategory(p, r.Number(1));
      return;
    case 108: {  // W1 C1: no condition in the words that follow up to a connective
      if (n != 2) return;
      for (int j = p + 1; j < kTokenCount && list.Category(j) >= 1; ++j)
        if (is_disease_category(list.Category(j))) return;
      list.SetCategory(p, r.Number(1));
      list.SetWord(p, r.Word(0));
      return;
    }
    case 112:  // C1 W2 C2 A: between two words of category C1
      if (n >= 4 && list.CategoryBefore(p, r.Number(0)) && list.CategoryAfter(p, r.Number(0))) {
        list.SetWord(p, r.Word(1));
        list.SetCategory(p, r.Number(2));
        list.SetAttributes(p, static_cast<uint32_t>(r.Number(3)));
      }
      return;
    case 115:  // W1 ... Wn-1 Cn: after one of the words
      if (n >= 2 && p > 0 && r.OneEquals(list.Word(p - 1), 0, n - 2)) list.SetCategory(p, r.Number(n - 1));
      return;
    case 202:  // W1 ... Wn-1 Cn: none of the words in the list
      if (n >= 2 && r.FirstInList(list, 0, n - 2) < 0) list.SetCategory(p, r.Number(n - 1));
      return;
    case 203:
    case 211:  // W1 ... Wn-1 Cn: one of the words in the list
      if (n >= 2 && r.FirstInList(list, 0, n - 2) >= 0) list.SetCategory(p, r.Number(n - 1));
      return;
    case 204:  // W1 C1 W2 C2 ...: the first word of the pairs in the list decides
      for (int k = 0; k + 1 < n; k += 2)
        if (list.Contains(r.Word(k))) {
          list.SetCategory(p, r.Number(k + 1));
          return;
        }
      return;
    case 205:  // R W2 ... Wn-1 Cn
      if (n >= 3 && r.FirstInList(list, 1, n - 2) >= 0) {
        list.SetWord(p, r.Word(0));
        list.SetCategory(p, r.Number(n - 1));
      }
      return;
    case 207:  // W1 C1: beside a condition
      if (n >= 2 && DiseaseAround(list, p)) {
        list.SetWord(p, r.Word(0));
        list.SetCategory(p, r.Number(1));
      }
      return;
    case 208:  // W1 W2 C2: W1 not in the list
      if (n >= 3 && !list.Contains(r.Word(0))) {
        list.SetWord(p, r.Word(1));
        list.SetCategory(p, r.Number(2));
      }
      return;
    case 209:  // W1 C1: beside a substance
      if (n >= 2 && (list.Bit1Before(p) || list.Bit1After(p))) {
        list.SetWord(p, r.Word(0));
        list.SetCategory(p, r.Number(1));
      }
      return;
    case 210: {  // W1 ... Wn-2 R Cn: the first word in the list is replaced by R at the token
      if (n < 3) return;
      const int k = r.FirstInList(list, 0, n - 3);
      if (k < 0) return;
      list.SetWord(p, r.Word(n - 2));
      list.SetCategory(p, r.Number(n - 1));
      list.DeleteAll(r.Word(k));
      return;
    }
    case 301:  // C1 A
      if (n >= 2 && !CategoryAround(list, p, r.Number(0))) list.SetAttributes(p, static_cast<uint32_t>(r.Number(1)));
      return;
    case 302:  // W1 ... Wn-2 C A
      if (n >= 3 && r.FirstInList(list, 0, n - 3) >= 0 && !list.Contains("DUE2")) {
        list.SetCategory(p, r.Number(n - 2));
        list.SetAttributes(p, static_cast<uint32_t>(r.Number(n - 1)));
      }
      return;
    case 303:  // B C A: the second token, after a first token with bit B
      if (n >= 3 && list.FirstHasBit(p, r.Number(0))) {
        list.SetCategory(p, r.Number(1));
        list.SetAttributes(p, static_cast<uint32_t>(r.Number(2)));
      }
      return;
    case 401:  // W1: the next token W1 goes
      if (n >= 1 && list.WordIs(p + 1, r.Word(0))) list.Delete(p + 1);
      return;
    case 402:  // W1 ... Wn-3 R C A: the next token is one of the words
      if (n >= 4 && r.OneEquals(list.Word(p + 1), 0, n - 4) && list.At(p + 1) != nullptr) {
        list.SetWord(p, r.Word(n - 3));
        list.SetCategory(p, r.Number(n - 2));
        list.SetAttributes(p, static_cast<uint32_t>(r.Number(n - 1)));
        list.Delete(p + 1);
      }
      return;
    case 404:  // W1 ... Wn-1 Cn: the next token is none of the words
      if (n >= 2 && !r.OneEquals(list.Word(p + 1), 0, n - 2)) list.SetCategory(p, r.Number(n - 1));
      return;
    default:
      return;
  }
}

}  // namespace plox
