/*
 * Searches, edits and sorts arrays of up to 100 tokens, and gives the rules a bounds-checked view
 * of such an array together with the caller's count. Two ends of the text exist side by side: some
 * scans trust the count, others stop at the first entry of category -1, so an edit has to keep
 * both in step. The free functions do the work on the array. The TokenList members check their
 * pointers and positions, then mostly forward to them or change one entry in place. Nothing is
 * owned here: array and count belong to the caller and are changed directly.
 */
#include "entry/literal/token.h"

#include <algorithm>

#include "entry/literal/access.h"
#include "entry/literal/place_interval.h"

namespace plox {

namespace {

// Tests against the capacity, not the count, so entries behind the last token also pass.
bool InRange(int position) { return position >= 0 && position < kTokenCount; }

// Mostly turns a caller's count into a loop bound: with limits 0 and 100, a count of -3 gives 0
// and 120 gives 100.
int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

void clear_tokens(TokenArray& tokens) { tokens.Clear(); }

// The entries past those written since the array was last cleared hold Token{} (category -1),
// so that the scans for a category need read only the written ones.
int count_tokens(const TokenArray& tokens) {
  const int used = static_cast<int>(tokens.Used());
  for (int i = 0; i < used; ++i)
    if (tokens[i].category == -1) return i;
  // No written entry is -1, so the text ends where the written entries end: three classified
  // tokens give 3.
  return used;
}

// Token c itself is not looked at. The scan does not stop at an entry of category -1, and c of 0
// or less gives false.
bool category_before(const TokenArray& tokens, int c, int32_t k) {
  for (int i = 0; i < Clamp(c, 0, kTokenCount); ++i)
    if (tokens[i].category == k) return true;
  return false;
}

// Any negative category ends this scan, not only -1, so a negative k is never found.
bool category_after(const TokenArray& tokens, int c, int32_t k) {
  for (int i = std::max(c + 1, 0); i < kTokenCount && tokens[i].category >= 0; ++i)
    if (tokens[i].category == k) return true;
  return false;
}

bool disease_before(const TokenArray& tokens, int c) {
  for (int i = 0; i < Clamp(c, 0, kTokenCount); ++i)
    if (is_disease_category(tokens[i].category)) return true;
  return false;
}

bool disease_after(const TokenArray& tokens, int c) {
  for (int i = std::max(c + 1, 0); i < kTokenCount && tokens[i].category >= 0; ++i)
    if (is_disease_category(tokens[i].category)) return true;
  return false;
}

// Goes by position alone: a bit on an entry of category -1 counts here, whereas bit1_after stops
// at such an entry.
bool bit1_before(const TokenArray& tokens, int index) {
  for (int i = 0; i < Clamp(index, 0, kTokenCount); ++i)
    if (tokens[i].HasBit(1)) return true;
  return false;
}

bool bit1_after(const TokenArray& tokens, int index) {
  for (int i = std::max(index + 1, 0); i < kTokenCount && tokens[i].category != -1; ++i)
    if (tokens[i].HasBit(1)) return true;
  return false;
}

bool attribute_after(const TokenArray& tokens, int c, int bit) {
  // The entries not written since the last clear have no attribute bits.
  for (int i = std::max(c + 1, 0); i < static_cast<int>(tokens.Used()); ++i)
    if (tokens[i].HasBit(bit)) return true;
  return false;
}

// A position of 100 or more starts at entry 99, and a negative one gives false. Entries of
// category -1 do not stop the walk.
bool attribute3_at_or_before(const TokenArray& tokens, int c) {
  for (int i = std::min(c, kTokenCount - 1); i >= 0; --i)
    if (tokens[i].HasBit(3)) return true;
  return false;
}

// When entry c is itself the end mark the answer is false at once. A negative c starts at entry 0.
bool attribute3_at_or_after(const TokenArray& tokens, int c) {
  for (int i = std::max(c, 0); i < kTokenCount && tokens[i].category != -1; ++i)
    if (tokens[i].HasBit(3)) return true;
  return false;
}

bool first_token_attribute(const TokenArray& tokens, int c, int bit) { return c == 1 && tokens[0].HasBit(bit); }

bool any_attribute_bit(const TokenArray& tokens, int bit) {
  for (int i = 0; i < kTokenCount && tokens[i].category != -1; ++i)
    if (tokens[i].HasBit(bit)) return true;
  return false;
}

bool any_category_8(const TokenArray& tokens) {
  for (int i = 0; i < kTokenCount && tokens[i].category != -1; ++i)
    if (tokens[i].category == 8) return true;
  return false;
}

bool has_colon_word(const TokenArray& tokens) {
  for (int i = 0; i < kTokenCount && tokens[i].category != -1; ++i)
    if (tokens[i].word == "COLON" || tokens[i].word == "COLONIC") return true;
  return false;
}

bool tokens_have_word(const TokenArray& tokens, int count, std::string_view word) {
  return token_index_of_word(tokens, count, word) >= 0;
}

// Bounded by the count only, so words behind an entry of category -1 are still found.
int token_index_of_word(const TokenArray& tokens, int count, std::string_view word) {
  for (int i = 0; i < Clamp(count, 0, kTokenCount); ++i)
    if (tokens[i].word == word) return i;
  return -1;
}

// "COLONIC" has the prefix "COLON" because its first five characters are compared. A word shorter
// than the prefix never matches, and an empty prefix matches as soon as there is one token.
bool tokens_have_prefix(const TokenArray& tokens, int count, std::string_view prefix) {
  for (int i = 0; i < Clamp(count, 0, kTokenCount); ++i)
    if (tokens[i].word.View().substr(0, prefix.size()) == prefix) return true;
  return false;
}

int find_category(const TokenArray& tokens, int32_t c) {
  const int used = static_cast<int>(tokens.Used());
  for (int i = 0; i < used; ++i)
    if (tokens[i].category == c) return i;
  // Entries never written since the last clear hold -1, so a search for -1 that fails among the
  // written ones is answered by the first unwritten one. A fully written array has none.
  return c == -1 && used < kTokenCount ? used : -1;
}

// The order of the tokens decides, not that of the list: with categories {8, 7, 0} and tokens of
// category 7 then 8, the answer is 0. Category 0 ends the list and so cannot be searched for.
int find_category_from(const TokenArray& tokens, int count, const int32_t* categories, int start) {
  if (categories == nullptr) return -1;
  for (int i = std::max(start, 0); i < Clamp(count, 0, kTokenCount); ++i)
    for (const int32_t* c = categories; *c != 0; ++c)
      if (tokens[i].category == *c) return i;
  return -1;
}

void take_token_of_category(const TokenArray& tokens, TokenWord& word, int32_t k, int& index) {
  index = find_category(tokens, k);
  if (index < 0)
    word.Clear();
  else
    word = tokens[index].word.View();
}

// With count 3 and i 0, entries 1 and 2 move to 0 and 1, entry 2 is emptied and the count becomes
// 2.
void delete_token(TokenArray& tokens, int32_t& count, int i) {
  const int n = Clamp(count, 0, kTokenCount);
  if (i < 0 || i >= n) return;
  for (int j = i; j < n - 1; ++j) tokens[j] = tokens[j + 1];
  // Without this the last token would stand twice and the scans that rely on the end mark would
  // read the second one.
  tokens[n - 1] = Token{};
  count = n - 1;
}

// A count outside 0 to 99 is refused here, not clamped as in delete_token. Until the new entry
// gets a category it acts as an end mark for the scans that stop at -1.
void insert_empty_token(TokenArray& tokens, int32_t& count, int i) {
  if (count < 0 || count >= kTokenCount || i < 0 || i > count) return;
  // Runs from the top down; upwards, token i would be copied over every later one.
  for (int j = count; j > i; --j) tokens[j] = tokens[j - 1];
  tokens[i] = Token{};
  ++count;
}

// The count stays as it is, so a copy to a place at or behind it does not lengthen the list.
void copy_token(TokenArray& tokens, int from, int to) {
  if (InRange(from) && InRange(to)) tokens[to] = tokens[from];
}

// Each pass carries the largest remaining category to the end: 8, 2, 5 becomes 2, 5, 8 after the
// first. An entry of category -1 within the count moves to the front.
int sort_tokens_by_category(TokenArray& tokens, int32_t& count) {
  const int n = Clamp(count, 0, kTokenCount);
  for (int pass = 0; pass < n; ++pass)
    for (int k = 0; k + 1 < n; ++k)
      if (tokens[k + 1].category < tokens[k].category) std::swap(tokens[k], tokens[k + 1]);
  return count;
}

void sort_tokens_around_or(TokenArray& tokens, int32_t count) {
  const int n = Clamp(count, 0, kTokenCount);
  const int j = token_index_of_word(tokens, n, "OR");
  if (j < 0) {
    sort_tokens_by_category(tokens, count);
    return;
  }
  // Each side is sorted in an array of its own, so no token can cross the "OR". With 6 tokens and
  // "OR" at 2, entries 0-1 and 3-5 are sorted separately.
  TokenArray before;
  TokenArray after;
  int32_t nb = j;
  int32_t na = n - j - 1;
  for (int i = 0; i < nb; ++i) before[i] = tokens[i];
  for (int i = 0; i < na; ++i) after[i] = tokens[j + 1 + i];
  sort_tokens_by_category(before, nb);
  sort_tokens_by_category(after, na);
  for (int i = 0; i < nb; ++i) tokens[i] = before[i];
  for (int i = 0; i < na; ++i) tokens[j + 1 + i] = after[i];
  tokens[j].category = 0;
}

// All earlier attribute bits are replaced, while both rules stay.
void mark_token_linked(int index, TokenArray& tokens) {
  if (!InRange(index)) return;
  Token& t = tokens[index];
  t.category = 2;
  t.attributes = 512;
  // The new text is built apart because the old word is still read while it is put together.
  std::string marked(1, '!');
  marked.append(t.word.View());
  t.word = marked;  // cut at 32
}

// --- TokenList ------------------------------------------------------------------------------

void TokenList::Clear() {
  if (tokens_ != nullptr) clear_tokens(*tokens_);
  if (count_ != nullptr) *count_ = 0;
}

void TokenList::Append(std::string_view word, int32_t category) {
  if (tokens_ == nullptr || count_ == nullptr || *count_ < 0 || *count_ >= kTokenCount) return;
  Token& t = (*tokens_)[*count_];
  // The entry may still hold an earlier token, for example after SetCount lowered the count, so
  // its rules and attributes are reset first.
  t = Token{};
  t.word = word;
  t.category = category;
  ++*count_;
}

void TokenList::Insert(int position, std::string_view word, int32_t category, uint32_t attributes) {
  if (tokens_ == nullptr || count_ == nullptr || !InRange(position)) return;
  // A full list is treated as holding 99: inserting at 5 moves entries 5-98 to 6-99 over the last
  // token, and the count stays 100.
  const int n = Clamp(*count_, 0, kTokenCount - 1);
  // A position behind the count would leave a gap of entries that are no tokens.
  if (position > n) return;
  for (int j = n; j > position; --j) (*tokens_)[j] = (*tokens_)[j - 1];
  Token& t = (*tokens_)[position];
  t = Token{};
  t.word = word;
  t.category = category;
  t.attributes = attributes;
  *count_ = n + 1;
}

void TokenList::Delete(int position) {
  if (tokens_ != nullptr && count_ != nullptr) delete_token(*tokens_, *count_, position);
}

// After a deletion the next token stands at i, so i must not advance: with A, A, B and the word A,
// both are deleted at position 0.
void TokenList::DeleteAll(std::string_view word) {
  int i = 0;
  while (i < Count() && i < kTokenCount) {
    if (WordIs(i, word))
      Delete(i);
    else
      ++i;
  }
}

void TokenList::Swap(int a, int b) {
  if (tokens_ != nullptr && InRange(a) && InRange(b)) std::swap((*tokens_)[a], (*tokens_)[b]);
}

// The arguments stand here as target, source; copy_token takes source, target.
void TokenList::CopyEntry(int to, int from) {
  if (tokens_ != nullptr) copy_token(*tokens_, from, to);
}

char TokenList::CharAt(int position, int k) const {
  std::string_view w = Word(position);
  return k >= 0 && static_cast<size_t>(k) < w.size() ? w[static_cast<size_t>(k)] : '\0';
}

void TokenList::SetWord(int position, std::string_view word) {
  if (Token* t = At(position)) t->word = std::string(word);  // a copy: the text may be this word
}
// Setting -1 makes this entry an end mark for the array scans, though the count does not change.
void TokenList::SetCategory(int position, int32_t category) {
  if (Token* t = At(position)) t->category = category;
}
void TokenList::SetRule1(int position, int32_t rule) {
  if (Token* t = At(position)) t->rule1 = rule;
}
void TokenList::SetRule2(int position, int32_t rule) {
  if (Token* t = At(position)) t->rule2 = rule;
}
void TokenList::SetAttributes(int position, uint32_t attributes) {
  if (Token* t = At(position)) t->attributes = attributes;
}
// Only the low five bits of the bit number count, so 33 means bit 1. Any nonzero `on` sets the
// bit.
void TokenList::SetAttributeBit(int position, int bit, int on) {
  if (Token* t = At(position)) {
    const uint32_t mask = 1u << (bit & 31);
    t->attributes = on != 0 ? (t->attributes | mask) : (t->attributes & ~mask);
  }
}
void TokenList::AppendText(int position, std::string_view text) {
  if (Token* t = At(position)) t->word.Append(std::string(text));
}

bool TokenList::Contains(std::string_view word) const {
  if (tokens_ == nullptr) return false;
  // The entry at the count is read too, so an empty word is found when that entry is empty.
  const int last = Clamp(Count(), 0, kTokenCount - 1);
  for (int i = 0; i <= last; ++i)
    if ((*tokens_)[i].word == word) return true;
  return false;
}

// The At test also proves that the array is attached. It refuses position -1, which the array
// function itself would accept.
bool TokenList::CategoryBefore(int position, int32_t c) const {
  return At(position) != nullptr && category_before(*tokens_, position, c);
}
bool TokenList::CategoryAfter(int position, int32_t c) const {
  return At(position) != nullptr && category_after(*tokens_, position, c);
}
bool TokenList::DiseaseBefore(int position) const { return At(position) != nullptr && disease_before(*tokens_, position); }
bool TokenList::DiseaseAfter(int position) const { return At(position) != nullptr && disease_after(*tokens_, position); }
bool TokenList::Bit1Before(int position) const { return At(position) != nullptr && bit1_before(*tokens_, position); }
bool TokenList::Bit1After(int position) const { return At(position) != nullptr && bit1_after(*tokens_, position); }
bool TokenList::BitAfter(int position, int bit) const {
  return At(position) != nullptr && attribute_after(*tokens_, position, bit);
}
bool TokenList::FirstHasBit(int position, int bit) const {
  return At(position) != nullptr && first_token_attribute(*tokens_, position, bit);
}

// With 8 tokens, SEMCOL at 2 and 5 and position 4, entries 2 to 5 are searched, both SEMCOLs
// included. A SEMCOL at the position itself bounds nothing.
bool TokenList::InClause(int position, std::string_view word) const {
  if (At(position) == nullptr) return false;
  int start = 0;
  // Position 0 need not be tested, since the start is already 0 when nothing is found.
  for (int i = position - 1; i >= 1; --i)
    if (WordIs(i, "SEMCOL")) {
      start = i;
      break;
    }
  int end = Count();
  // A SEMCOL in the last token is not looked for; the range then runs to the count and covers it
  // anyway.
  for (int i = position + 1; i <= Count() - 2; ++i)
    if (WordIs(i, "SEMCOL")) {
      end = i;
      break;
    }
  end = Clamp(end, 0, kTokenCount - 1);
  for (int i = start; i <= end; ++i)
    if (WordIs(i, word)) return true;
  return false;
}

void TokenList::Reclassify(int position) {
  Token* t = At(position);
  if (t == nullptr) return;
  // The lookup works on a copy, so any answer other than 1 leaves the token as it was.
  Token entry = *t;
  if (lookup_by_kind(entry, ' ') == 1) *t = entry;
}

void TokenList::InsertEmpty(int position) {
  if (tokens_ != nullptr && count_ != nullptr) insert_empty_token(*tokens_, *count_, position);
}

// The count is not changed, and a position outside the array is ignored.
void set_entity_entry(TokenList& list, int position, std::string_view word, int32_t category,
                      uint32_t attributes, int32_t rule1, int32_t rule2) {
  if (Token* t = list.At(position)) {
    t->word = std::string(word);
    t->category = category;
    t->attributes = attributes;
    t->rule1 = rule1;
    t->rule2 = rule2;
  }
}

}  // namespace plox
