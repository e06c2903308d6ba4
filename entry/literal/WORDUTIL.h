// Word utilities of the literal coding engine: the term look-up of a whole phrase with its
// ordered rewrites, the optional-modifier test, the order of the positions, and a few word and
// text tests used by the coding steps, the exports and the listings. The token-array scans and
// sorts are in token.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/token.h"

namespace plox {

inline constexpr size_t kPhraseWidth = 499;  // the look-up texts of a phrase: 500-byte buffers

namespace detail {
// The look-up chain of LookupTerm over a copy of the phrase: writes the entity number and the
// attribute; answers true with the new phrase in `found` when a fallback found the term.
bool lookup_term(std::string_view phrase, FixedText<6>& ern, std::string& attribute, FixedText<kPhraseWidth>& found);
}  // namespace detail

// Turns a whole phrase into an entity number. The entity number is always written ("999999"
// when nothing is found); the phrase is replaced (cut at its buffer) only when a fallback step
// finds the term, by the key text found. Steps:
// 1. Nothing for an empty phrase, "CRF" or "RF".
// 2. A phrase containing "PENDING" is looked up as "PENDING"; one whose first character (without
//    framing blanks) is A-Z, a digit or ">" as its blank-free key; any other gets no first look-up.
// 3. Rewrites of the key (CEREBRAL to CEREBRO, ARTERY to ARTERIO, ..., METASTATIC to M) until
//    none applies, then a look-up when something changed.
// 4. "M" followed by "_" (M_X for MX), then without the ">" of an external-cause class.
template <size_t N, size_t E>
void LookupTerm(FixedText<N>& phrase, FixedText<E>& ern, std::string& attribute) {
  static_assert(E >= 6, "the entity number has six characters");
  FixedText<6> number;
  FixedText<kPhraseWidth> found;
  const bool replace = detail::lookup_term(phrase.View(), number, attribute, found);
  ern = number.View();
  if (replace) phrase = found.View();
}

// True when every key that LookupTerm seeks for a phrase holding the word (as one of its words)
// holds the word whole: no rewrite of the key can touch it (no rewrite pattern overlaps it), it
// begins neither with ">" nor with "M" (a key beginning so is also sought without its ">", or
// with "_" after its M), and it holds no blank and no "PENDING" (a phrase holding PENDING is
// sought as PENDING alone). Such a phrase can then only be found when a BBD key text holds the
// word.
bool word_kept_whole_in_lookup_keys(std::string_view word);

// How far into a text that ends a key the rewrites of LookupTerm can reach: every key LookupTerm
// seeks for a phrase whose key ends with the text (blank-free or, for a phrase that gets no first
// look-up, with its blanks) still ends with the text from that position on. A pattern that the
// text holds, or one of whose tails begins the text or follows such a change, is within the
// reach.
size_t rewrite_reach(std::string_view keyEnd);

// 1 when the token at the index is a modifier that may be left out of a term, else 0.
int is_optional_modifier(const TokenArray& tokens, int index);

// The form in which BBD keeps its keys: "M AX..." becomes "M_AX...", then every blank goes.
std::string blank_free_key(std::string_view text);
// The same in the text's own buffer (the key is never longer than the text).
template <size_t N>
void blank_free_key(FixedText<N>& text) {
  char* d = text.data;
  const size_t length = text.Length();
  if (length >= 4 && std::memcmp(d, "M AX", 4) == 0) d[1] = '_';
  size_t n = 0;
  for (size_t i = 0; i < length; ++i)
    if (d[i] != ' ') d[n++] = d[i];
  std::memset(d + n, 0, N + 1 - n);
}

// Sorts the first position_count positions by order key, keeping the order of equal keys.
void sort_position_lists();

// The text begins with the word, and the word is followed by the end of the text or white space.
int starts_with_word(std::string_view text, std::string_view word);
int starts_with_any_word(std::string_view text, std::span<const std::string_view> words);
inline int starts_with_any_word(std::string_view text, std::initializer_list<std::string_view> words) {
  return starts_with_any_word(text, std::span<const std::string_view>(words.begin(), words.size()));
}
// The word stands immediately before the end position, starts the text or follows white space,
// and is followed by the end of the text or white space.
int word_ends_at(size_t end, std::string_view text, std::string_view word);
int ends_with_any_word(std::string_view text, std::span<const std::string_view> words);
inline int ends_with_any_word(std::string_view text, std::initializer_list<std::string_view> words) {
  return ends_with_any_word(text, std::span<const std::string_view>(words.begin(), words.size()));
}

// The link words, in their order: a line that begins or ends with one is linked to its neighbour.
inline constexpr std::string_view kLinkWords[] = {
    "AND", "WITH", "AS A CAUSE", "CAUSE OF", "CAUSED", "CAUSING", "FOLLOWED BY",
    "LEADING TO", "LED TO", "PRODUCING", "RESULTED", "RESULTING"};

// Replaces every occurrence of the pattern: the first occurrence is replaced and the text searched
// again from its start, until the pattern no longer occurs. It stops as soon as a replacement
// would make the text longer than `limit` (the rest stays as it is), and a replacement that holds
// its own pattern replaces each occurrence once. Answers whether the text changed. The pattern
// and the replacement may be parts of the text.
bool replace_every(std::string& text, std::string_view pattern, std::string_view replacement, size_t limit);
// The same on a NUL-padded buffer of `capacity` characters (and its terminator), which is the
// limit.
bool replace_every(char* text, size_t capacity, std::string_view pattern, std::string_view replacement);
template <size_t N>
bool replace_every(FixedText<N>& text, std::string_view pattern, std::string_view replacement) {
  return replace_every(text.data, N, pattern, replacement);
}
// replace_every for each (pattern, replacement) pair in turn; answers whether the text changed.
bool replace_each(char* text, size_t capacity, const std::string_view (*pairs)[2], size_t count);
template <size_t N, size_t K>
bool replace_each(FixedText<N>& text, const std::string_view (&pairs)[K][2]) {
  return replace_each(text.data, N, pairs, K);
}

// n characters from the position when the position is inside the text (fewer when the text ends
// first); the empty text otherwise.
std::string copy_substring(std::string_view text, int position, int n);
template <size_t N>
void copy_substring(FixedText<N>& destination, std::string_view text, int position, int n) {
  destination = copy_substring(text, position, n);
}

// Writes the text over the destination from the position, never at or beyond the destination's
// current length (the destination does not grow).
void overlay_text(std::string& destination, std::string_view text, int position);
template <size_t N>
void overlay_text(FixedText<N>& destination, std::string_view text, int position) {
  std::string d = destination.Str();
  overlay_text(d, text, position);
  destination = d;
}

}  // namespace plox
