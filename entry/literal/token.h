// Tokens: the classified words of a phrase. A token array holds up to 100 tokens and ends at the
// first entry whose category is -1; a TokenList is the working view of an array and of the
// caller's count through which the token rules read and change it.
//
// Every token-array operation of the engine exists once, here. Where the engine knows an
// operation under two names, the TokenList member forwards to the array function:
//   TokenList::Clear          clear_tokens (and the count becomes 0)
//   TokenList::Delete         delete_token
//   TokenList::CopyEntry      copy_token
//   TokenList::CategoryBefore category_before      TokenList::CategoryAfter category_after
//   TokenList::DiseaseBefore  disease_before       TokenList::DiseaseAfter  disease_after
//   TokenList::Bit1Before     bit1_before          TokenList::Bit1After     bit1_after
//   TokenList::BitAfter       attribute_after      TokenList::FirstHasBit   first_token_attribute
// token_index_of_word is also known as find_word (its arguments in the order array, count, word).
//
// Positions: the TokenList members ignore positions outside 0-99 (reads give 0, false or no
// word). The array functions whose positions may stand before the first token (bit1_after and
// the other "after" scans take -1 for "from the first token on") say so.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/base/ClearableArray.h"
#include "common/base/FixedText.h"

namespace plox {

inline constexpr int kTokenCount = 100;
inline constexpr size_t kTokenWordWidth = 32;

// A token's word: the text rules of FixedText<32> (every write cut at 32 characters, the text
// ending at its first NUL), with its length kept beside the characters, because the token rules
// read and compare words far more often than they write them. Record images keep FixedText,
// whose layout is that of their fields.
class TokenWord {
 public:
  static constexpr size_t kCapacity = kTokenWordWidth;

  TokenWord() = default;
  TokenWord(std::string_view text) { Set(text); }  // NOLINT: converting on purpose

  // Replaces the text; answers false when it was cut.
  bool Set(std::string_view text) {
    const size_t n = text.size() < kCapacity ? text.size() : kCapacity;
    if (n > 0) std::memmove(data_, text.data(), n);
    std::memset(data_ + n, 0, kCapacity + 1 - n);
    length_ = static_cast<uint8_t>(LengthWithin(0, n));
    return n == text.size();
  }
  TokenWord& operator=(std::string_view text) {
    Set(text);
    return *this;
  }
  // Appends as much as fits; answers false when it was cut.
  bool Append(std::string_view text) {
    const size_t len = length_;
    const size_t room = kCapacity - len;
    const size_t n = text.size() < room ? text.size() : room;
    if (n > 0) std::memmove(data_ + len, text.data(), n);
    data_[len + n] = '\0';
    length_ = static_cast<uint8_t>(LengthWithin(len, len + n));
    return n == text.size();
  }
  bool Append(char c) { return Append(std::string_view(&c, 1)); }
  void Clear() {
    std::memset(data_, 0, kCapacity + 1);
    length_ = 0;
  }

  size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  std::string_view View() const { return std::string_view(data_, length_); }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT
  const char* c_str() const { return data_; }

  // Character access inside the buffer; positions past the capacity read as NUL and are not
  // written. A write may end the text early, or join it to characters that an earlier end left
  // behind, as in the buffer of a FixedText.
  char At(size_t i) const { return i < kCapacity ? data_[i] : '\0'; }
  void SetAt(size_t i, char c) {
    if (i >= kCapacity) return;
    data_[i] = c;
    length_ = static_cast<uint8_t>(strnlen(data_, kCapacity));
  }

  friend bool operator==(const TokenWord& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const TokenWord& a, const TokenWord& b) { return a.View() == b.View(); }

 private:
  // The length of the text once the characters from `from` to `to` were written after it.
  size_t LengthWithin(size_t from, size_t to) const {
    const void* nul = std::memchr(data_ + from, '\0', to - from);
    return nul == nullptr ? to : static_cast<size_t>(static_cast<const char*>(nul) - data_);
  }

  char data_[kCapacity + 1] = {};
  uint8_t length_ = 0;
};

struct Token {
  TokenWord word;         // upper case, cut at 32 characters
  int32_t category = -1;  // -1: not classified; the first -1 ends the array
  int32_t rule1 = 0;
  int32_t rule2 = 0;
  uint32_t attributes = 0;

  bool HasBit(int bit) const { return ((attributes >> (bit & 31)) & 1u) != 0; }
};

// Clearing an array rewrites only the entries written since it was last cleared.
using TokenArray = ClearableArray<Token, static_cast<size_t>(kTokenCount)>;

// --- Array operations -------------------------------------------------------------------------

// Every entry zero with category -1.
void clear_tokens(TokenArray& tokens);
// Index of the first entry whose category is -1, at most 100.
int count_tokens(const TokenArray& tokens);

inline bool is_disease_category(int32_t category) { return category >= 7 && category <= 9; }

// A token at 0 .. c - 1 has category k.
bool category_before(const TokenArray& tokens, int c, int32_t k);
// A token after c, up to the end mark or entry 99, has category k (c may be -1).
bool category_after(const TokenArray& tokens, int c, int32_t k);
bool disease_before(const TokenArray& tokens, int c);
bool disease_after(const TokenArray& tokens, int c);
// A token before `index` has attribute bit 1.
bool bit1_before(const TokenArray& tokens, int index);
// A token after `index`, up to the end mark and at most entry 99, has attribute bit 1 (index may
// be -1: any token).
bool bit1_after(const TokenArray& tokens, int index);
// A token after c, up to entry 99 whatever the end mark, has the attribute bit (c may be -1).
bool attribute_after(const TokenArray& tokens, int c, int bit);
// A token from c down to 0 has attribute bit 3.
bool attribute3_at_or_before(const TokenArray& tokens, int c);
// A token from c up to the end mark has attribute bit 3.
bool attribute3_at_or_after(const TokenArray& tokens, int c);
// c is 1 and token 0 has the attribute bit.
bool first_token_attribute(const TokenArray& tokens, int c, int bit);
// A token of the array (up to the end mark) has the attribute bit.
bool any_attribute_bit(const TokenArray& tokens, int bit);
// A token of the array (up to the end mark) has category 8.
bool any_category_8(const TokenArray& tokens);
// A token's word (up to the end mark) is "COLON" or "COLONIC".
bool has_colon_word(const TokenArray& tokens);

// Among the first `count` tokens.
bool tokens_have_word(const TokenArray& tokens, int count, std::string_view word);
int token_index_of_word(const TokenArray& tokens, int count, std::string_view word);
bool tokens_have_prefix(const TokenArray& tokens, int count, std::string_view prefix);

// Position of the first of the 100 entries with category c, -1 when none.
int find_category(const TokenArray& tokens, int32_t c);
// Index of the first token from `start` (below `count`) whose category is in `categories`, a
// list ended by 0; -1 when none.
int find_category_from(const TokenArray& tokens, int count, const int32_t* categories, int start);
// The word of the first token of category k into `word` and its index into `index` (an empty
// text and -1 when none).
void take_token_of_category(const TokenArray& tokens, TokenWord& word, int32_t k, int& index);

// Later tokens move down one place, the freed last entry becomes the end mark, count - 1. A
// position that holds no token (outside 0 .. count - 1) changes nothing.
void delete_token(TokenArray& tokens, int32_t& count, int i);
// When count is below 100: tokens from i move up one place, entry i becomes empty with category
// -1, count + 1. Positions outside 0 .. count change nothing.
void insert_empty_token(TokenArray& tokens, int32_t& count, int i);
// Whole entry copy; positions outside 0-99 change nothing.
void copy_token(TokenArray& tokens, int from, int to);

// Bubble sort of the first `count` tokens by category, ascending, keeping the order of equal
// categories. Answers the count.
int sort_tokens_by_category(TokenArray& tokens, int32_t& count);
// Sorts by category on each side of the first "OR" (which keeps its place and gets category 0);
// the whole array when there is no "OR".
void sort_tokens_around_or(TokenArray& tokens, int32_t count);
// The token gets category 2, attributes 512 (bit 9 alone) and "!" in front of its word (the
// word's last character goes when it would pass 32 characters).
void mark_token_linked(int index, TokenArray& tokens);

// --- The working view ------------------------------------------------------------------------

class TokenList {
 public:
  TokenList() = default;
  TokenList(TokenArray& tokens, int32_t& count) { Attach(tokens, count); }

  void Attach(TokenArray& tokens, int32_t& count) {
    tokens_ = &tokens;
    count_ = &count;
  }
  TokenArray* Array() const { return tokens_; }

  void Clear();
  int32_t Count() const { return count_ != nullptr ? *count_ : 0; }
  // True when the list has a count to keep (a list without one takes no tokens).
  bool Counted() const { return count_ != nullptr; }
  // The count becomes n; no entry changes.
  void SetCount(int32_t n) {
    if (count_ != nullptr) *count_ = n;
  }
  // When the count is below 100: the entry at the count becomes (word, category) with
  // attributes and rules 0, and the count grows by one.
  void Append(std::string_view word, int32_t category);
  // Let n be the count, or 99 when the list is full: the count becomes n + 1, entries from the
  // position to n - 1 move up one place (a full list loses its last entry), and the entry at the
  // position becomes (word, category, attributes) with rules 0.
  void Insert(int position, std::string_view word, int32_t category, uint32_t attributes);
  void Delete(int position);
  // Deletes every token whose word equals the text.
  void DeleteAll(std::string_view word);
  void Swap(int a, int b);
  void CopyEntry(int to, int from);

  // The readers, written here because the rules call them for every token they look at.
  std::string_view Word(int position) const {
    const Token* t = At(position);
    return t != nullptr ? t->word.View() : std::string_view();
  }
  int32_t Category(int position) const {
    const Token* t = At(position);
    return t != nullptr ? t->category : 0;
  }
  int32_t Rule1(int position) const {
    const Token* t = At(position);
    return t != nullptr ? t->rule1 : 0;
  }
  int32_t Rule2(int position) const {
    const Token* t = At(position);
    return t != nullptr ? t->rule2 : 0;
  }
  uint32_t Attributes(int position) const {
    const Token* t = At(position);
    return t != nullptr ? t->attributes : 0;
  }
  int Length(int position) const { return static_cast<int>(Word(position).size()); }
  // The k-th character of the word; 0 when k is not below the word's length.
  char CharAt(int position, int k) const;

  void SetWord(int position, std::string_view word);
  void SetCategory(int position, int32_t category);
  void SetRule1(int position, int32_t rule);
  void SetRule2(int position, int32_t rule);
  void SetAttributes(int position, uint32_t attributes);
  void SetAttributeBit(int position, int bit, int on);
  // Appends to the word, cut at 32 characters.
  void AppendText(int position, std::string_view text);

  bool WordIs(int position, std::string_view word) const {
    const Token* t = At(position);
    return t != nullptr && t->word == word;
  }
  // Some token from position 0 through the count has exactly this word.
  bool Contains(std::string_view word) const;
  // The word starts with a digit and holds only digits and blanks.
  bool IsNumberAt(int position) const {
    const std::string_view w = Word(position);
    if (w.empty() || w[0] < '0' || w[0] > '9') return false;
    for (char c : w)
      if ((c < '0' || c > '9') && c != ' ') return false;
    return true;
  }
  bool CategoryBefore(int position, int32_t c) const;
  bool CategoryAfter(int position, int32_t c) const;
  bool DiseaseBefore(int position) const;
  bool DiseaseAfter(int position) const;
  bool Bit1Before(int position) const;
  bool Bit1After(int position) const;
  bool BitAfter(int position, int bit) const;
  bool FirstHasBit(int position, int bit) const;
  // The word occurs in the clause around the position: from the nearest SEMCOL before it
  // (position 0 when none) through the nearest SEMCOL after it (the count when none).
  bool InClause(int position, std::string_view word) const;
  // Looks the word up in DICT; a hit replaces the whole entry by the dictionary row.
  void Reclassify(int position);
  // Inserts an empty entry (category -1) at the position while the list is not full.
  void InsertEmpty(int position);

  const Token* At(int position) const {
    return tokens_ != nullptr && position >= 0 && position < kTokenCount ? &(*tokens_)[static_cast<size_t>(position)]
                                                                         : nullptr;
  }
  Token* At(int position) {
    return tokens_ != nullptr && position >= 0 && position < kTokenCount ? &(*tokens_)[static_cast<size_t>(position)]
                                                                         : nullptr;
  }

 private:
  TokenArray* tokens_ = nullptr;
  int32_t* count_ = nullptr;
};

// Sets all fields of one entry (word cut to 32 characters).
void set_entity_entry(TokenList& list, int position, std::string_view word, int32_t category,
                      uint32_t attributes, int32_t rule1, int32_t rule2);

}  // namespace plox
