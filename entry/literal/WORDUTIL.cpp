#include "entry/literal/WORDUTIL.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "common/base/strfuns.h"
#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"

namespace plox {

namespace {

struct Rewrite {
  std::string_view from;
  std::string_view to;
};

// Applied to the blank-free key, in this order, pass after pass until a pass changes nothing.
constexpr Rewrite kRewrites[] = {
    {"CEREBRAL", "CEREBRO"},
    {"ARTERY", "ARTERIO"},
    {"ARTERIES", "ARTERIO"},
    {"ARTERIAL", "ARTERIO"},
    {"SMALLBOWEL", "BOWEL"},
    {"LARGEBOWEL", "BOWEL"},
    {"SMALLINTESTIN", "INTESTIN"},
    {"LARGEINTESTIN", "INTESTIN"},
    {"ACIDFASTBACILLUS", "ACIDFASTBACTERIA"},
    {"SELFINFLICTED", ">SI"},
    {"HOMICIDE", ">HOM"},
    {"HOMICIDAL", ">HOM"},
    {"INTENTIONALLY", ">INT"},
    {"INTENTIONAL", ">INT"},
    {"SELFADMINISTERED", ">SA"},
    {"SELFADMINISTRATION", ">SA"},
    {"SUICIDE", ">SUI"},
    {"SUICIDAL", ">SUI"},
    {"W/", "W"},
    {"METASTATIC", "M"},
};

// Every rewrite removes its pattern, so the passes end; the bound only guards the loop.
constexpr int kMaxRewritePasses = 1000;

// The rewrites whose pattern begins with each character, as bits in the order of kRewrites.
constexpr std::array<uint32_t, 256> kRewriteStarts = [] {
  std::array<uint32_t, 256> starts{};
  for (size_t r = 0; r < std::size(kRewrites); ++r)
    starts[static_cast<unsigned char>(kRewrites[r].from[0])] |= uint32_t{1} << r;
  return starts;
}();
static_assert(std::size(kRewrites) <= 32, "the rewrites are told apart by the bits of a 32-bit word");

// Some pattern of kRewrites occurs in the text: only then can a pass of the rewrites change it.
bool HoldsRewritePattern(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    for (uint32_t m = kRewriteStarts[static_cast<unsigned char>(text[i])]; m != 0; m &= m - 1)
      if (text.substr(i).starts_with(kRewrites[std::countr_zero(m)].from)) return true;
  }
  return false;
}

// The first occurrence of the pattern replaced in the text's own buffer, when the text stays
// within its width; answers whether it was replaced (the texts of kRewrites are not views into
// the text). `length` is the text's length, before and after.
template <size_t N>
bool ReplaceFirst(FixedText<N>& text, size_t& length, std::string_view pattern, std::string_view replacement) {
  const std::string_view t(text.data, length);
  const size_t at = t.find(pattern);
  if (at == std::string_view::npos) return false;
  const size_t next = t.size() - pattern.size() + replacement.size();
  if (next > N) return false;
  char* d = text.data;
  std::memmove(d + at + replacement.size(), d + at + pattern.size(), t.size() - at - pattern.size());
  std::memcpy(d + at, replacement.data(), replacement.size());
  if (next < t.size()) std::memset(d + next, 0, t.size() - next);
  d[next] = '\0';
  length = next;
  return true;
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool OneOf(std::string_view w, std::initializer_list<std::string_view> words) {
  for (std::string_view x : words)
    if (w == x) return true;
  return false;
}

}  // namespace

namespace {

// replace_every over `length` characters in a buffer of at least max(length, limit) + 1 bytes.
bool ReplaceEvery(char* text, size_t& length, size_t limit, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return false;
  // Most texts do not hold the pattern at all: that is answered before anything is prepared.
  if (std::string_view(text, length).find(pattern) == std::string_view::npos) return false;
  // The pattern or the replacement may be a view into the text itself.
  std::string patternCopy;
  std::string replacementCopy;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(text);
  const size_t extent = std::max(length, limit);
  auto inside = [&](std::string_view v) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(v.data());
    return p >= begin && p <= begin + extent;
  };
  if (inside(pattern)) pattern = patternCopy.assign(pattern);
  if (inside(replacement)) replacement = replacementCopy.assign(replacement);

  const bool holdsPattern = replacement.find(pattern) != std::string_view::npos;
  size_t from = 0;
  bool changed = false;
  // Each replacement shortens or lengthens the text, or (with equal lengths) moves the first
  // occurrence; the bound only guards against rewrites that cycle.
  for (size_t guard = 0; guard <= 4 * extent + 4; ++guard) {
    const std::string_view t(text, length);
    const size_t at = t.find(pattern, holdsPattern ? from : 0);
    if (at == std::string_view::npos) break;
    const size_t newLength = length - pattern.size() + replacement.size();
    if (newLength > limit) break;  // no room: the rest stays as it is
    std::memmove(text + at + replacement.size(), text + at + pattern.size(), length - at - pattern.size());
    std::memcpy(text + at, replacement.data(), replacement.size());
    if (newLength < length) std::memset(text + newLength, 0, length - newLength);
    text[newLength] = '\0';
    length = newLength;
    changed = true;
    from = at + replacement.size();
  }
  return changed;
}

}  // namespace

bool replace_every(std::string& text, std::string_view pattern, std::string_view replacement, size_t limit) {
  if (pattern.empty() || text.find(pattern) == std::string::npos) return false;
  size_t length = text.size();
  text.resize(std::max(length, limit));
  const bool changed = ReplaceEvery(text.data(), length, limit, pattern, replacement);
  text.resize(length);
  return changed;
}

bool replace_every(char* text, size_t capacity, std::string_view pattern, std::string_view replacement) {
  size_t length = strnlen(text, capacity);
  return ReplaceEvery(text, length, capacity, pattern, replacement);
}

bool replace_each(char* text, size_t capacity, const std::string_view (*pairs)[2], size_t count) {
  // Only the patterns whose first character, and each pair of neighbouring characters, occur in
  // the text are sought. The pairs of characters are told apart by the low five bits of each (a
  // pattern may be sought that does not occur, never the other way round). The marks are a few
  // words, so that clearing them for a short text costs less than reading it.
  std::array<uint64_t, 4> present{};
  std::array<uint64_t, 16> pairsPresent{};
  size_t length = 0;
  auto mark = [](auto& bits, unsigned i) { bits[i >> 6] |= uint64_t{1} << (i & 63u); };
  auto marked = [](const auto& bits, unsigned i) { return ((bits[i >> 6] >> (i & 63u)) & 1u) != 0; };
  auto pairIndex = [](char a, char b) {
    return (static_cast<unsigned>(static_cast<unsigned char>(a) & 31u) << 5) | (static_cast<unsigned char>(b) & 31u);
  };
  auto scan = [&] {
    present.fill(0);
    pairsPresent.fill(0);
    length = strnlen(text, capacity);
    for (size_t k = 0; k < length; ++k) {
      mark(present, static_cast<unsigned char>(text[k]));
      if (k + 1 < length) mark(pairsPresent, pairIndex(text[k], text[k + 1]));
    }
  };
  scan();
  bool changed = false;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view pattern = pairs[i][0];
    if (pattern.empty() || !marked(present, static_cast<unsigned char>(pattern[0]))) continue;
    if (pattern.size() > length) continue;
    bool pairsHeld = true;
    for (size_t k = 0; k + 1 < pattern.size() && pairsHeld; ++k)
      pairsHeld = marked(pairsPresent, pairIndex(pattern[k], pattern[k + 1]));
    if (!pairsHeld) continue;
    if (ReplaceEvery(text, length, capacity, pattern, pairs[i][1])) {
      changed = true;
      scan();
    }
  }
  return changed;
}

namespace {

// The tails of the patterns (each pattern without its first character, without its first two,
// ...), told apart by their first character: where one stands at a border, the text a rewrite
// changed may go on to its end.
struct PatternTails {
  std::array<std::vector<std::string_view>, 256> byFirst;
  PatternTails() {
    for (const Rewrite& r : kRewrites) {
      for (size_t n = 1; n < r.from.size(); ++n) {
        const std::string_view tail = r.from.substr(r.from.size() - n);
        std::vector<std::string_view>& list = byFirst[static_cast<unsigned char>(tail[0])];
        if (std::find(list.begin(), list.end(), tail) == list.end()) list.push_back(tail);
      }
    }
  }
};

const PatternTails& Tails() {
  static const PatternTails tails;
  return tails;
}

}  // namespace

bool word_kept_whole_in_lookup_keys(std::string_view word) {
  if (word.empty() || word[0] == '>' || word[0] == 'M') return false;
  if (word.find(' ') != std::string_view::npos || word.find("PENDING") != std::string_view::npos) return false;
  // No occurrence of a pattern may take in part of the word. A pattern stands in the word:
  if (HoldsRewritePattern(word)) return false;
  // ... or one ends inside it (the word begins with a tail of the pattern), or the word lies
  // within one (a tail, or the pattern itself, begins with the word):
  for (std::string_view tail : Tails().byFirst[static_cast<unsigned char>(word[0])])
    if (word.starts_with(tail) || tail.starts_with(word)) return false;
  for (uint32_t m = kRewriteStarts[static_cast<unsigned char>(word[0])]; m != 0; m &= m - 1)
    if (kRewrites[std::countr_zero(m)].from.starts_with(word)) return false;
  // ... or one begins inside it and goes on past its end (the word ends with a part of it).
  for (size_t k = 1; k < word.size(); ++k) {
    const std::string_view rest = word.substr(k);
    for (uint32_t m = kRewriteStarts[static_cast<unsigned char>(word[k])]; m != 0; m &= m - 1) {
      const std::string_view from = kRewrites[std::countr_zero(m)].from;
      if (rest.size() < from.size() && from.starts_with(rest)) return false;
    }
  }
  return true;
}

size_t rewrite_reach(std::string_view keyEnd) {
  // A rewrite changes text where its pattern stands. In the end text a pattern stands wholly, or
  // it goes on from text before the end (or from text an earlier rewrite changed) as one of its
  // tails: each place where changed text may meet the end text is a border, and the reach is the
  // furthest border.
  thread_local std::vector<size_t> borders;
  thread_local std::vector<uint8_t> seen;
  borders.clear();
  borders.push_back(0);
  for (size_t i = 0; i < keyEnd.size(); ++i) {
    for (uint32_t m = kRewriteStarts[static_cast<unsigned char>(keyEnd[i])]; m != 0; m &= m - 1) {
      const std::string_view from = kRewrites[std::countr_zero(m)].from;
      if (keyEnd.substr(i).starts_with(from)) borders.push_back(i + from.size());
    }
  }
  seen.assign(keyEnd.size() + 1, 0);
  const PatternTails& tails = Tails();
  size_t reach = 0;
  while (!borders.empty()) {
    const size_t at = borders.back();
    borders.pop_back();
    if (seen[at] != 0) continue;
    seen[at] = 1;
    reach = std::max(reach, at);
    if (at == keyEnd.size()) continue;
    const std::string_view rest = keyEnd.substr(at);
    for (std::string_view tail : tails.byFirst[static_cast<unsigned char>(rest[0])])
      if (rest.starts_with(tail)) borders.push_back(at + tail.size());
  }
  return reach;
}

namespace detail {

bool lookup_term(std::string_view phrase, FixedText<6>& ern, std::string& attribute, FixedText<kPhraseWidth>& found) {
  FixedText<kPhraseWidth> k;  // the key, and from the rewrites on the look-up text
  k = TrimBlanks(phrase);
  ern = kNotFoundErn;
  if (k.Empty() || k == "CRF" || k == "RF") return false;

  if (phrase.find("PENDING") != std::string_view::npos) {
    FixedText<kPhraseWidth> pending("PENDING");
    elookup(pending, ern, attribute);
  } else {
    const char first = k.At(0);
    if ((first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9') || first == '>') {
      blank_free_key(k);
      elookup(k, ern, attribute);
    }
  }
  if (ern != kNotFoundErn) return false;

  // The key stays as the first look-up left it (trimmed) and becomes the look-up text.
  FixedText<kPhraseWidth>& w = k;
  size_t length = w.Length();
  bool changed = false;
  // Most keys hold no pattern at all: then no pass changes anything.
  const int passes = HoldsRewritePattern(w.View()) ? kMaxRewritePasses : 0;
  for (int pass = 0; pass < passes; ++pass) {
    bool passChanged = false;
    for (const Rewrite& r : kRewrites)
      if (ReplaceFirst(w, length, r.from, r.to)) passChanged = true;
    if (!passChanged) break;
    changed = true;
  }
  if (changed && !w.Empty()) elookup(w, ern, attribute);

  if (ern == kNotFoundErn && w.At(0) == 'M') {
    w = insert_char('_', w.View(), 1);
    elookup(w, ern, attribute);
    w = delete_chars(w.View(), 1, 1);
  }
  if (ern == kNotFoundErn && w.At(0) == '>') {
    w = delete_chars(w.View(), 0, 1);
    elookup(w, ern, attribute);
  }
  if (ern == kNotFoundErn) return false;
  found = w.View();
  return true;
}

}  // namespace detail

int is_optional_modifier(const TokenArray& tokens, int index) {
  if (index < 0 || index >= kTokenCount) return 0;
  const std::string_view w = tokens[static_cast<size_t>(index)].word.View();
  int r = tokens[static_cast<size_t>(index)].HasBit(0) ? 1 : 0;
  if (OneOf(w, {"1ST", "2ND", "3RD", "FIRST", "SECOND", "THIRD", "DEGREE"}) && any_attribute_bit(tokens, 5)) r = 1;
  if (r == 1 && OneOf(w, {"PRIMARY", "AREA", "LEFT", "RIGHT", "LT", "RT", "UPPER", "MIDDLE", "LOWER"}) &&
      any_category_8(tokens)) {
    r = (OneOf(w, {"LEFT", "RIGHT", "LT"}) || (w == "RT" && !has_colon_word(tokens))) ? 1 : 0;
  }
  if (r == 1 && w == "BOTH" && any_attribute_bit(tokens, 4)) r = 0;
  if (r == 1 && OneOf(w, {"LUNG", "LUNGS"}) && !any_attribute_bit(tokens, 10)) r = 0;
  if (r == 1 && w == "MULTIPLE" && any_attribute_bit(tokens, 6)) r = 0;
  if (r == 1 && OneOf(w, {"OLD", "REMOTE", "HEALED"}) && any_attribute_bit(tokens, 7)) r = 0;
  if (r == 1 && OneOf(w, {"RIGHT", "LEFT", "RT", "LT"}) && any_attribute_bit(tokens, 8) && any_category_8(tokens)) r = 0;
  return r;
}

std::string blank_free_key(std::string_view text) {
  std::string out(text);
  if (out.compare(0, 4, "M AX") == 0) out[1] = '_';
  std::string key;
  key.reserve(out.size());
  for (char c : out)
    if (c != ' ') key.push_back(c);
  return key;
}

void sort_position_lists() {
  const int n = position_count < 0 ? 0 : (position_count > kPositionCount ? kPositionCount : position_count);
  auto key = [](const std::unique_ptr<position_list>& p) { return p ? p->order_key : INT32_MAX; };
  for (int pass = 0; pass < n; ++pass)
    for (int k = 0; k + 1 < n; ++k)
      if (key(position_lists[static_cast<size_t>(k) + 1]) < key(position_lists[static_cast<size_t>(k)]))
        std::swap(position_lists[static_cast<size_t>(k)], position_lists[static_cast<size_t>(k) + 1]);
}

int starts_with_word(std::string_view text, std::string_view word) {
  if (text.substr(0, word.size()) != word || text.size() < word.size()) return 0;
  return text.size() == word.size() || IsSpace(text[word.size()]) ? 1 : 0;
}

int starts_with_any_word(std::string_view text, std::span<const std::string_view> words) {
  if (text.empty()) return 0;
  for (std::string_view w : words)
    if (starts_with_word(text, w) != 0) return 1;
  return 0;
}

int word_ends_at(size_t end, std::string_view text, std::string_view word) {
  if (end > text.size() || end < word.size()) return 0;
  const size_t start = end - word.size();
  if (text.substr(start, word.size()) != word) return 0;
  if (start > 0 && !IsSpace(text[start - 1])) return 0;
  return end == text.size() || IsSpace(text[end]) ? 1 : 0;
}

int ends_with_any_word(std::string_view text, std::span<const std::string_view> words) {
  if (text.empty()) return 0;
  for (std::string_view w : words)
    if (word_ends_at(text.size(), text, w) != 0) return 1;
  return 0;
}

std::string copy_substring(std::string_view text, int position, int n) {
  if (position < 0 || static_cast<size_t>(position) >= text.size()) return std::string();
  return substring(text, position, n);
}

void overlay_text(std::string& destination, std::string_view text, int position) {
  for (size_t k = 0; k < text.size(); ++k) {
    const long long j = static_cast<long long>(position) + static_cast<long long>(k);
    if (j >= static_cast<long long>(destination.size())) break;
    if (j >= 0) destination[static_cast<size_t>(j)] = text[k];
  }
}

}  // namespace plox
