#include "entry/literal/token_stage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/base/TraceLog.h"
#include "common/tables/CertRecord.h"
#include "entry/literal/access.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/kept_answers.h"
#include "entry/literal/phrase_rules.h"
#include "entry/literal/place_interval.h"
#include "entry/literal/word_variants.h"

namespace plox {

FixedText<kFoundDateWidth> found_date_text;

namespace {

// A pass of replacements repeated "until a pass changes nothing" ends at the latest after this
// many passes (each pass makes progress or the loop ends first).
constexpr int kMaxPasses = 2 * static_cast<int>(kPhraseWidth);
// Table rewrites of one text; a pair of rows that rewrite each other's phrase stops here.
constexpr int kMaxTableRewrites = 100;
// Rows whose replacement holds their own phrase: each is applied once per text.
constexpr int kMaxSelfRewrites = 16;

constexpr std::string_view kDelimiters = " ][}{=.,:;/-_*|!\n&^\"'";

struct CharSet {
  std::array<bool, 256> in{};
  constexpr explicit CharSet(std::string_view chars) {
    for (char c : chars) in[static_cast<unsigned char>(c)] = true;
  }
  bool operator()(char c) const { return in[static_cast<unsigned char>(c)]; }
};
constexpr CharSet kIsDelimiter(kDelimiters);
constexpr CharSet kIsPunctuation("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Copies the text into the buffer with a blank before and after every "(", ")" and "?" (cut at
// the buffer), then trims it.
void SpaceBrackets(std::string_view text, PhraseText& out) {
  char buffer[kPhraseWidth];
  size_t n = 0;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '?') {
      if (n < kPhraseWidth) buffer[n++] = ' ';
      if (n < kPhraseWidth) buffer[n++] = c;
      if (n < kPhraseWidth) buffer[n++] = ' ';
    } else if (n < kPhraseWidth) {
      buffer[n++] = c;
    }
    if (n >= kPhraseWidth) break;
  }
  out.Set(std::string_view(buffer, n));
  trim(out);
}

// Appends the pieces of the text between runs of delimiters (category -1).
void SplitIntoTokens(std::string_view text, TokenList& list) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && kIsDelimiter(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !kIsDelimiter(text[i])) ++i;
    if (i == start) continue;
    const std::string_view piece = text.substr(start, i - start);
    list.Append(piece.size() > kTokenWordWidth ? kWordTooLongWord : piece, -1);
  }
}

// The first part of the token stage: the copy, the motor-vehicle completion and the removal of
// abbreviation dots.
void PrepareText(std::string_view text, PhraseText& buffer) {
  buffer.Set(text);
  if (buffer.View() == "MOTOR VEHICLE") buffer.Append(" ACCIDENT");
  remove_abbreviation_dots(buffer);
}

// The words of the text as tokenize_text cuts them, appended to the list.
void AppendWords(std::string_view text, TokenList& list) {
  PhraseText buffer;
  PrepareText(text, buffer);
  PhraseText spaced;
  SpaceBrackets(buffer.View(), spaced);
  SplitIntoTokens(spaced.View(), list);
}

// Replacements in order, repeated until a pass changes nothing.
template <size_t N>
void ReplaceUntilStable(PhraseText& text, const std::string_view (&pairs)[N][2]) {
  for (int pass = 0; pass < kMaxPasses; ++pass)
    if (!replace_each(text, pairs)) break;
}

char ClassAt(const char* classes, int length, int k) { return k >= 0 && k < length ? classes[k] : '\0'; }

bool IsGap(char c) { return c == 'D' || c == '.' || c == 'P'; }

// The classes of the characters in the dot removal: '.' a separator (blank, dot, dash, slash),
// 'N' a digit, 'P' a semicolon or a comma, 'X' any other character.
constexpr std::array<char, 256> kDotClasses = [] {
  std::array<char, 256> classes{};
  for (size_t c = 0; c < classes.size(); ++c) classes[c] = 'X';
  for (char c : std::string_view(" .-/")) classes[static_cast<unsigned char>(c)] = '.';
  for (char c = '0'; c <= '9'; ++c) classes[static_cast<unsigned char>(c)] = 'N';
  classes[static_cast<unsigned char>(';')] = 'P';
  classes[static_cast<unsigned char>(',')] = 'P';
  return classes;
}();

// A pass of the dot removal can mark a character only where the classes of the text show a
// single letter before two separators (a character that is not a letter, a letter, two
// separators), "X.X." or "X.XP": the D of "X.XD" comes from the first of these.
bool MayMarkDots(std::string_view text) {
  char a = 0;  // the classes of the three characters before, 0 before the text
  char b = 0;
  char c = 0;
  for (char ch : text) {
    const char d = kDotClasses[static_cast<unsigned char>(ch)];
    if (a != 0 && a != 'X' && b == 'X' && c == '.' && d == '.') return true;
    if (a == 'X' && b == '.' && c == 'X' && (d == '.' || d == 'P')) return true;
    a = b;
    b = c;
    c = d;
  }
  return false;
}

// The text holds two blanks, a blank before a slash or a dash, or "D A": each close-up pattern of
// the dot removal holds one of them.
bool MayCloseUp(std::string_view text) {
  for (size_t k = 0; k + 1 < text.size(); ++k) {
    const char next = text[k + 1];
    if (text[k] == ' ' && (next == ' ' || next == '/' || next == '-')) return true;
    if (text[k] == 'D' && next == ' ' && k + 2 < text.size() && text[k + 2] == 'A') return true;
  }
  return false;
}

// Every pattern of the sign rewrites holds one of these characters.
constexpr CharSet kSignCharacters("&$'+,-./:;?");

// The class string holds the pattern (a plain scan: the classes repeat few letters, which a
// search for the first letter alone handles badly).
bool ClassesHold(const char* classes, int length, std::string_view pattern) {
  const int m = static_cast<int>(pattern.size());
  for (int k = 0; k + m <= length; ++k) {
    int j = 0;
    while (j < m && classes[k + j] == pattern[static_cast<size_t>(j)]) ++j;
    if (j == m) return true;
  }
  return false;
}

// The rows of the table rewrites whose replacement holds their own phrase, applied once each.
struct SelfRewrites {
  std::array<FixedText<35>, kMaxSelfRewrites> keys;
  int count = 0;

  bool Seen(std::string_view key) const {
    for (int i = 0; i < count; ++i)
      if (keys[static_cast<size_t>(i)] == key) return true;
    return false;
  }
  bool Add(std::string_view key) {
    if (count >= kMaxSelfRewrites) return false;
    keys[static_cast<size_t>(count++)] = key;
    return true;
  }
};

// The table rewrites of rewrite_line_text.
void RewriteTablePhrases(PhraseText& text) {
  // A rewrite replaces a phrase of the table that the text holds: a text that holds none of them
  // keeps its words as they are (most lines hold none).
  if (!detail::text_holds_rewrite_phrase(text.View())) return;
  // The words of the text; one array for the program (the token stage runs on one thread and
  // does not come back here while it rewrites).
  static TokenArray local;
  int32_t n = 0;
  tokenize_words(text.View(), local, n);
  // A text with the word SELFINF takes no rewrite.
  if (tokens_have_word(local, n, "SELFINF")) return;
  SelfRewrites self;
  int rewrites = 0;
  int i = 0;
  while (i < n && rewrites < kMaxTableRewrites) {
    bool restart = false;
    const TokenWord word = local[static_cast<size_t>(i)].word;
    for (int32_t r = 900;; ++r) {
      FixedText<120> rule;
      if (rule_text(word, r, rule) != 1) break;
      if (rule.Length() <= 2 || text.View().find(rule.View()) == std::string_view::npos) continue;
      const std::string key = word.Str() + std::to_string(r);
      // The thesaurus key is the row key followed by "#R"; a longer one cannot be in the table.
      if (key.size() > kTokenWordWidth) continue;
      Token entry;
      entry.word = key;
      if (lookup_by_kind(entry, 'R') != 1 || entry.category == -1) continue;
      const bool holdsItsPhrase = entry.word.View().find(rule.View()) != std::string_view::npos;
      if (holdsItsPhrase && (self.Seen(key) || !self.Add(key))) continue;
      if (!replace_every(text, rule.View(), entry.word.View())) continue;
      ++rewrites;
      tokenize_words(text.View(), local, n);
      if (tokens_have_word(local, n, "SELFINF")) return;
      restart = true;
      break;
    }
    i = restart ? 0 : i + 1;
  }
}

// The token stage's answers of a run. The stage reads nothing but its text, the tables, two
// answers of the record's flags (FlagsRead) and, through one phrase rule,
// whether the line before left a category-3 index: for a cleared list it writes the same entries,
// the same date and the same external-cause suspension whenever those are the same. A run codes
// the same lines over and over (each line in the unjoined and the joined pass, and the common
// wordings in certificate after certificate), so each text is standardized once while the tables
// stay as they are. With the trace log on every look-up is made again, for its trace lines.
struct StandardizedText {
  std::vector<Token> entries;  // the entries the stage wrote, from the first
  int32_t count = 0;
  bool dateFound = false;
  FixedText<kFoundDateWidth> date;
  bool suspends = false;         // a word suspended the external-cause pass
  bool category3Read = false;    // a phrase rule read first_category3_index
  bool category3Before = false;  // ... and found it >= 0
};

using StandardizedTexts = KeptAnswers<StandardizedText, 16384>;
StandardizedTexts& Standardized() {
  static StandardizedTexts texts;
  return texts;
}

// The record's flags as the stage reads them, the whole of what they can change in an answer:
// the phrase rules ask whether any line continues the line above (bits 1, 2, 3 and 16, as one
// answer), and word rule 117 whether the record holds an external-cause prompt answer (bit 12).
// No other step of the stage reads the flags.
char FlagsRead() {
  const bool continued =
      work_record.HasFlag(kCertContinuedIb | kCertContinuedIc | kCertContinuedId | kCertContinuedPartII);
  const bool promptAnswer = work_record.HasFlag(kCertExternalAnswer);
  return static_cast<char>((continued ? 1 : 0) | (promptAnswer ? 2 : 0));
}

// The answer kept for the text under the state as it is now, or nullptr.
const StandardizedText* FindStandardized(std::string_view text) {
  std::string& key = Standardized().Key();
  key.assign(text);
  key.push_back('\0');
  key.push_back(FlagsRead());
  const StandardizedText* a = Standardized().Find();
  if (a != nullptr && a->category3Read && a->category3Before != (first_category3_index >= 0)) return nullptr;
  return a;
}

void StandardizeText(std::string_view text, TokenList& list) {
  try {
    PhraseText buffer;
    PrepareText(text, buffer);
    rewrite_line_text(buffer);
    PhraseText second;
    SpaceBrackets(buffer.View(), second);
    SplitIntoTokens(second.View(), list);
    second.Clear();  // from here on the date text of the phrase rules
    if (list.Count() > 0 && list.WordIs(list.Count() - 1, "DOT")) list.Delete(list.Count() - 1);
    classify_tokens(list);
    ApplyPhraseRules(list, second);
    if (!second.Empty()) found_date_text = second.View();
  } catch (...) {
    list.Insert(0, kProcessingErrorWord, -1, 0);
  }
}

}  // namespace

void tokenize_text(std::string_view text, TokenList& list) {
  list.Clear();
  AppendWords(text, list);
}

void tokenize_plain(std::string_view text, TokenArray& tokens, int32_t& count) {
  count = 0;
  TokenList list(tokens, count);
  tokenize_text(text, list);
}

void tokenize_words(std::string_view text, TokenArray& tokens, int32_t& count) {
  count = 0;
  TokenList list(tokens, count);
  AppendWords(text, list);
  if (count < kTokenCount) tokens[static_cast<size_t>(count)] = Token{};
}

void standardize_tokens(std::string_view text, TokenArray& tokens, int32_t& count) {
  count = 0;
  TokenList list(tokens, count);
  list.Clear();
  standardize_text(text, list);
}

void standardize_text(std::string_view text, TokenList& list) {
  TokenArray* tokens = list.Array();
  // Answers are kept for a cleared list only: then the entries written are the whole answer.
  if (tokens == nullptr || !list.Counted() || list.Count() != 0 || tokens->Used() != 0 || LoggingOn()) {
    StandardizeText(text, list);
    return;
  }
  if (const StandardizedText* a = FindStandardized(text)) {
    for (size_t i = 0; i < a->entries.size(); ++i) (*tokens)[i] = a->entries[i];
    list.SetCount(a->count);
    if (a->dateFound) found_date_text = a->date.View();
    if (a->suspends) external_cause_suspended = true;
    if (a->category3Read) first_category3_index_read = true;
    return;
  }
  const bool suspended = external_cause_suspended;
  const bool category3Read = first_category3_index_read;
  const FixedText<kFoundDateWidth> date = found_date_text;
  external_cause_suspended = false;
  first_category3_index_read = false;
  found_date_text.Clear();
  StandardizedText a;
  a.category3Before = first_category3_index >= 0;
  StandardizeText(text, list);
  a.suspends = external_cause_suspended;
  a.category3Read = first_category3_index_read;
  a.dateFound = !found_date_text.Empty();
  a.date = found_date_text;
  external_cause_suspended = suspended || a.suspends;
  first_category3_index_read = category3Read || a.category3Read;
  if (!a.dateFound) found_date_text = date;
  a.count = list.Count();
  const TokenArray& written = *tokens;
  a.entries.assign(written.begin(), written.begin() + written.Used());
  Standardized().Keep(std::move(a));
}

void remove_abbreviation_dots(PhraseText& text) {
  bool punctuationOnly = true;
  for (char c : text.View())
    if (c != ' ' && !(kIsPunctuation(c) && c != '?')) {
      punctuationOnly = false;
      break;
    }
  if (punctuationOnly) {
    text.Clear();
    return;
  }

  static constexpr std::string_view kCloseUps[][2] = {
      {".  ", ". "}, {" / ", "/"}, {"   ", " AND "}, {" AND AND ", " AND "}, {" AND  AND ", " AND "}, {" - ", "-"},
  };
  if (MayCloseUp(text.View())) ReplaceUntilStable(text, kCloseUps);
  text.Append(' ');
  // Most texts hold no abbreviation: then the passes below change nothing.
  if (!MayMarkDots(text.View())) return;

  bool marked = false;
  for (int pass = 0; pass < 2; ++pass) {
    const int length = static_cast<int>(text.Length());
    char classes[kPhraseWidth + 1];
    for (int k = 0; k < length; ++k) {
      const char c = text.data[k];
      if (c == ' ' || c == '.' || c == '-' || c == '/')
        classes[k] = '.';
      else if (IsDigit(c))
        classes[k] = 'N';
      else if (c == ';' || c == ',')
        classes[k] = 'P';
      else
        classes[k] = 'X';
    }
    auto at = [&](int k) { return ClassAt(classes, length, k); };

    // A dot after a single letter, followed by a separator.
    if (ClassesHold(classes, length, "..")) {
      for (int k = 0; k + 1 < length; ++k)
        if (classes[k] == '.' && classes[k + 1] == '.' && k > 1 && classes[k - 1] == 'X' && classes[k - 2] != 'X') {
          classes[k] = 'D';
          marked = true;
        }
    }
    // The separators between single letters.
    if (ClassesHold(classes, length, "X.X.") || ClassesHold(classes, length, "X.XD") ||
        ClassesHold(classes, length, "X.XP")) {
      marked = true;
      for (int k = 0; k < length; ++k) {
        if (k == 0) {
          const std::string_view first(classes, static_cast<size_t>(length < 4 ? length : 4));
          if ((first == "X.X." || first == "X.XD" || first == "X.XP") && !(text.At(0) == 'A' && text.At(2) == 'C'))
            classes[1] = 'D';
        }
        if (k > 1 && classes[k] == '.' && IsGap(at(k - 2)) && IsGap(at(k + 2)) && at(k - 1) == 'X' && at(k + 1) == 'X')
          classes[k] = 'D';
        if (k == length - 1 && k > 0 && classes[k] == 'D' && classes[k - 1] == '.') classes[k - 1] = 'D';
      }
    }
    if (marked && ClassesHold(classes, length, ".D")) {
      for (int k = 0; k + 1 < length; ++k)
        if (classes[k] == '.' && classes[k + 1] == 'D') {
          classes[k] = 'D';
          classes[k + 1] = '.';
        }
    }
    // A pass that changes nothing leaves the next one the same text and the same mark, and so
    // the same outcome.
    if (!marked) break;
    int n = 0;
    for (int k = 0; k < length; ++k)
      if (classes[k] != 'D') text.data[n++] = text.data[k];
    std::memset(text.data + n, 0, static_cast<size_t>(length - n));
    if (n == length) break;
  }
}

void rewrite_line_text(PhraseText& text) {
  RewriteTablePhrases(text);
  replace_every(text, "BYPASSENGER", "BY PASSENGER");
  replace_every(text, "2|", "SECONDARY TO");
  replace_every(text, "3|", "THIRD DEGREE");
  static constexpr std::string_view kSigns[][2] = {
      {" S/P", " SP"},   {" N/A", " NA"},   {"S/P ", "SP "}, {"N/A ", "NA "}, {"&", " AND "},
      {"$", " "},        {"--", "-"},       {"->", " AND "}, {"- -", "-"},    {"'", ""},
      {"+", " AND "},    {",", " COMMA "},  {"-", " DASH "}, {".", " DOT "},  {"/", " SLASH "},
      {":", " SEMCOL "}, {";", " SEMCOL "}, {"?  ?", "?"},   {"? ?", "?"},    {"??", "?"},
  };
  const std::string_view t = text.View();
  if (std::any_of(t.begin(), t.end(), kSignCharacters)) ReplaceUntilStable(text, kSigns);
}

void classify_tokens(TokenList& list) {
  for (int i = 0; i < list.Count() && i < kTokenCount; ++i) {
    Token& t = *list.At(i);
    if (t.word.View().find(' ') != std::string_view::npos) trim(t.word);
    if (t.word.At(0) == '>') {
      external_cause_suspended = true;
      t.category = 7;
      t.attributes = 8;
      continue;
    }
    if (t.word == "CAUSE" && list.DiseaseBefore(i) && list.DiseaseAfter(i)) t.word = "DUE2";
    const TokenWord copy = t.word;
    list.Reclassify(i);
    if (!(t.word == copy) && copy.Length() < t.word.Length() && list.WordIs(i + 1, "DOT")) {
      if (copy == "RT" || copy == "OBSTRUCT" || copy == "PULMON")
        list.Delete(i + 1);
      else
        list.SetWord(i + 1, "COMMA");
    }
    if (t.category == -1) {
      std::string singular(t.word.View());
      if (depluralize(singular) == 1) {
        const TokenWord word = t.word;
        t.word = singular;
        list.Reclassify(i);
        t.word = word;
      }
    }
    if (t.category == -1) {
      if (is_number_text(t.word.View()) == 1) {
        t.category = 2;
        t.attributes |= 1u;
      } else {
        t.category = 7;
        t.attributes |= 1u << 9;
      }
    }
  }
}

namespace {

// The length of the list marker that the text begins with, 0 when it begins with none.
size_t ListMarkerLength(std::string_view t) {
  auto isListDigit = [](char c) { return c >= '1' && c <= '4'; };
  auto isMarkEnd = [](char c) { return c == ')' || c == '.' || c == ','; };
  if (t.size() >= 3 && t[0] == '(' && isListDigit(t[1]) && t[2] == ')') return 3;
  if (t.size() >= 2 && isListDigit(t[0]) && isMarkEnd(t[1])) return 2;
  if (t.size() >= 3 && isListDigit(t[0]) && t[1] == ' ' && isMarkEnd(t[2])) return 3;
  return 0;
}

}  // namespace

void replace_list_marker(PhraseText& text) {
  const std::string_view t = text.View();
  const size_t n = ListMarkerLength(t);
  if (n == 0) return;
  const FixedText<3> marker(t.substr(0, n));
  replace_every(text, marker.View(), "AND ");
}

void replace_list_marker(std::string& text) {
  // A line without a marker that a phrase buffer holds whole comes back as it was.
  if (text.size() <= kPhraseWidth && text.find('\0') == std::string::npos && ListMarkerLength(text) == 0) return;
  PhraseText t(text);
  replace_list_marker(t);
  text = t.Str();
}

}  // namespace plox
