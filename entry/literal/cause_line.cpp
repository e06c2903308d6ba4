#include "entry/literal/cause_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "common/base/TraceLog.h"
#include "common/base/strfuns.h"
#include "entry/literal/access.h"
#include "entry/literal/connectives.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/kept_answers.h"
#include "entry/literal/line_join.h"
#include "entry/literal/place_interval.h"

namespace plox {

int32_t first_category3_index = 0;
bool first_category3_index_read = false;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view kGestationWords[] = {"GESTATION", "PREMATURITY", "GESTATIONAL",
                                                "PREMATURE", "PREGNANT",    "PREGNANCY"};
constexpr std::string_view kBirthWeightWords[] = {"BIRTH", "WEIGHT", "BIRTHWEIGHT", "BABY"};
constexpr std::string_view kWeightUnits[] = {"LB", "LBS", "OZ", "POUNDS", "OUNCES", "GRAMS", "GRAM", "GM"};
constexpr std::string_view kLightWeight = "250 - 999 GRAMS";
constexpr std::string_view kLowWeight = "1000 - 2510 GRAMS";

// Some token from position 0 through the count (as TokenList::Contains reads them) has one of
// the words. One pass over the list; a word is compared only when some word of the set has its
// length.
template <size_t N>
bool ContainsAny(const TokenList& list, const std::string_view (&words)[N]) {
  const TokenArray* tokens = list.Array();
  if (tokens == nullptr) return false;
  uint64_t lengths = 0;
  for (std::string_view w : words)
    if (w.size() < 64) lengths |= uint64_t{1} << w.size();
  const int last = std::clamp(list.Count(), 0, kTokenCount - 1);
  for (int i = 0; i <= last; ++i) {
    const std::string_view t = (*tokens)[static_cast<size_t>(i)].word.View();
    if (((lengths >> t.size()) & 1u) == 0) continue;
    for (std::string_view w : words)
      if (t == w) return true;
  }
  return false;
}

template <size_t N>
bool IsOneOf(std::string_view word, const std::string_view (&words)[N]) {
  for (std::string_view w : words)
    if (word == w) return true;
  return false;
}

int32_t DeathYear() { return to_long(substring(death_date_text.View(), 6, 4)); }

// The fixed abbreviations of a whole line, expanded before the split: these, the weapon
// abbreviations, then kLineRewritesAfterWeapons.
constexpr std::string_view kLineRewrites[][2] = {
    {" C CELL", " CCELL"},
    {" T CELL", " TCELL"},
    {" B CELL", " BCELL"},
    {"SECOND TO ", "SECONDARY TO "},
    {"SEC TO ", "SECONDARY TO "},
    {"SEC. TO ", "SECONDARY TO "},
    {"2| ", "SECONDARY "},
    {"PT. ", "PT "},
    {"DIS.", "DIS"},
    {"+HIV", "POSITIVE HIV"},
    {"HIV+", "HIV POSITIVE"},
    {"LCA ", "LUNG CANCER "},
    {"GASTRO-INTESTINAL ", "GASTROINTESTINAL "},
    {"GASTRO - INTESTINAL ", "GASTROINTESTINAL "},
    {"GASTRO -INTESTINAL ", "GASTROINTESTINAL "},
    {"GASTRO- INTESTINAL ", "GASTROINTESTINAL "},
    {"FRACTURING", "FRACTURE"},
    {"DISLOCATING", "DISLOCATION"},
    {"DISLOCATED", "DISLOCATION"},
};
constexpr std::string_view kLineRewritesAfterWeapons[][2] = {
    {"MADENO", "M ADENOCARCINOMA"},
    {"MCAR", "M CARCINOMA"},
    {"ACCOMPANIED BY ", "AND "},
    {"PREDISPOSING TO ", "AND "},
    {"PRECIPITATED BY ", "AND "},
    {"SUPERIMPOSED ON ", "AND "},
    {"FELL ASLEEP", ""},
};

// kLineRewrites, the weapon abbreviations and kLineRewritesAfterWeapons in one table, in that
// order: one replace_each over it makes the replacements of one over each table in turn, and
// reads the line once where nothing is replaced.
struct LineRewriteTable {
  static constexpr size_t kCount =
      std::size(kLineRewrites) + std::size(kWeaponAbbreviations) + std::size(kLineRewritesAfterWeapons);
  std::string_view pairs[kCount][2];
};
constexpr LineRewriteTable kAllLineRewrites = [] {
  LineRewriteTable t{};
  size_t n = 0;
  auto add = [&](const auto& table) {
    for (const auto& pair : table) {
      t.pairs[n][0] = pair[0];
      t.pairs[n][1] = pair[1];
      ++n;
    }
  };
  add(kLineRewrites);
  add(kWeaponAbbreviations);
  add(kLineRewritesAfterWeapons);
  return t;
}();

// The fixed rewrites of a line. They read nothing but the text, and a run meets the same lines
// again and again (the joiner and the coding pass standardize each line of a certificate, and the
// common wordings come back in certificate after certificate): the texts they gave are kept.
KeptAnswers<std::string, 16384>& RewrittenLines() {
  static KeptAnswers<std::string, 16384> lines;
  return lines;
}

void RewriteLine(PhraseText& text) {
  const std::string_view t = text.View();
  RewrittenLines().Key().assign(t);
  if (const std::string* kept = RewrittenLines().Find()) {
    if (*kept != t) text = *kept;
    return;
  }
  replace_each(text, kAllLineRewrites.pairs);
  RewrittenLines().Keep(text.Str());
}

// Removes every occurrence of the word (a copy: the word may be part of the line).
void RemoveWord(PhraseText& line, std::string_view word) {
  const FixedText<10> copy(word);
  if (!copy.Empty()) replace_every(line, copy.View(), "");
}

// The date of a word a/b or a/b/c as the line reading writes it; empty for more slashes.
std::string SlashDate(std::string_view word) {
  const size_t s1 = word.find('/');
  const size_t s2 = s1 == std::string_view::npos ? s1 : word.find('/', s1 + 1);
  if (s1 == std::string_view::npos) return std::string();
  if (s2 != std::string_view::npos && word.find('/', s2 + 1) != std::string_view::npos) return std::string();
  const int32_t a = to_long(word.substr(0, s1));
  const int32_t b = to_long(word.substr(s1 + 1));
  char buffer[64];
  if (s2 == std::string_view::npos) {
    if (b < 32) {
      const std::string year = substring(work_record.dateOfDeath.View(), 6, 4);
      std::snprintf(buffer, sizeof buffer, "%02d/%02d/%s", a, b, year.c_str());
    } else {
      std::snprintf(buffer, sizeof buffer, "%02d/01/%d", a, b);
    }
  } else {
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d", a, b, to_long(word.substr(s2 + 1)));
  }
  return buffer;
}

// The weight class of a birth weight, or nothing.
std::string_view WeightClass(bool poundsGiven, int64_t pounds, int64_t ounces, int64_t grams) {
  if (ounces > 16) {
    pounds += ounces / 16;
    ounces %= 16;
  }
  if (poundsGiven) {
    if (pounds < 2) return kLightWeight;
    if (pounds < 5 || (pounds == 5 && ounces <= 8)) return kLowWeight;
    return std::string_view();
  }
  if (grams < 1000) return kLightWeight;
  if (grams < 2501) return kLowWeight;
  return std::string_view();
}

void GestationRule(TokenList& list) {
  auto isShortUnit = [](int k) { return k >= 2 && k <= 4; };
  if (isShortUnit(time_unit_class(list.Word(0))) && is_number_text(list.Word(1)) == 1) list.Swap(0, 1);
  for (int i = 1; i < list.Count() && i < kTokenCount; ++i) {
    const int k = time_unit_class(list.Word(i));
    if (!isShortUnit(k) || is_number_text(list.Word(i - 1)) != 1) continue;
    const int64_t n = to_long(list.Word(i - 1));
    const int64_t weeks = k == 2 ? n * 30 / 7 : (k == 3 ? n : n / 7);
    int32_t value = 0;
    if (weeks >= 8 && weeks <= 27)
      value = 27;
    else if (weeks >= 28 && weeks <= 36)
      value = 36;
    if (value != 0) {
      list.SetWord(i - 1, std::to_string(value));
      list.SetCategory(i - 1, 2);
      list.SetRule1(i - 1, 0);
      list.SetWord(i, "WEEKS");
    }
    return;
  }
}

void BirthWeightRule(TokenList& list) {
  bool poundsGiven = false;
  bool weightGiven = false;
  int64_t pounds = 0;
  int64_t ounces = 0;
  int64_t grams = 0;
  int first = -1;
  int last = -1;
  auto extend = [&](int from, int to) {
    first = first < 0 ? from : std::min(first, from);
    last = std::max(last, to);
  };
  const int count = std::min(list.Count(), kTokenCount);
  for (int i = 0; i < count; ++i) {
    const std::string_view w = list.Word(i);
    if (IsOneOf(w, kBirthWeightWords)) {
      extend(i, i);
      continue;
    }
    if (i == 0 || !list.IsNumberAt(i - 1)) continue;
    const int64_t v = to_long(list.Word(i - 1));
    if (w == "LB" || w == "LBS" || w == "POUNDS") {
      pounds = v;
      poundsGiven = true;
    } else if (w == "OZ" || w == "OUNCES") {
      ounces = v;
      poundsGiven = true;
    } else if (w == "GRAMS" || w == "GRAM" || w == "GM") {
      grams = v;
    } else {
      continue;
    }
    weightGiven = true;
    extend(i - 1, i);
  }
  // A weight word with a unit but no number names no weight.
  if (!weightGiven) return;
  const std::string_view weightClass = WeightClass(poundsGiven, pounds, ounces, grams);
  if (weightClass.empty()) return;

  if (last - first + 1 <= 2) {
    if (first == 0) {
      list.SetWord(first, weightClass);
      list.SetWord(last, "WITH");
    } else {
      list.SetWord(last, weightClass);
      list.SetWord(first, "WITH");
    }
    return;
  }
  if (first != 0) {
    list.SetWord(first, "WITH");
    list.Reclassify(first);
  }
  list.SetWord(first + 1, weightClass);
  list.SetCategory(first + 1, 7);
  if (last >= list.Count() - 1) {
    for (int k = first + 2; k <= last; ++k) list.Delete(first + 2);
  } else {
    list.SetWord(first + 2, "WITH");
    list.Reclassify(first + 2);
    for (int k = first + 3; k <= last; ++k) list.Delete(first + 3);
  }
}

}  // namespace

void reset_certificate_standardization() {
  first_category3_index = 0;
  found_date_text.Clear();
}

namespace {

// The steps of a line from its fixed rewrites to the gestation and weight classes: `text` is the
// line trimmed, as the interval search of its text left it.
void StageLine(PhraseText& text, TokenList& list) {
  RewriteLine(text);
  found_date_text.Clear();
  list.Clear();
  standardize_text(text.View(), list);
  gestation_weight_rule(list);
}

// The steps after them: the interval of the tokens (when it is searched for and none is given),
// the date found, the category-3 tokens, the separators and the last categories.
void FinishLine(TokenList& list, IntervalText& interval, int no_interval, int line_code) {
  TokenArray& tokens = *list.Array();
  if (no_interval == 0 && interval.Empty()) {
    list.SetCount(interval_from_unit_tokens(tokens, interval, list.Count()));
    trim(interval);
    if (interval.Empty()) {
      list.SetCount(interval_from_date_tokens(tokens, interval, list.Count()));
      trim(interval);
    }
    if (!interval.Empty()) apply_interval_modifier(interval.View(), line_code, 0);
  }
  if (interval.Empty() && !found_date_text.Empty()) interval = found_date_text.View();

  TokenWord category9Word;
  int category9 = -1;
  int category3 = -1;
  resolve_category_three(list, category9Word, category9, category3);
  normalize_separators(list);

  if (find_category(tokens, 8) < 0) {
    const bool noCategory7 = find_category(tokens, 7) < 0;
    const bool noCategory9 = find_category(tokens, 9) < 0;
    for (int i = 0; i < list.Count() && i < kTokenCount; ++i) {
      if (list.Category(i) == 6) list.SetCategory(i, 2);
      if (list.WordIs(i, "TO")) list.SetCategory(i, 0);
      if (list.WordIs(i, "CARCINOID") && noCategory7) list.SetCategory(i, noCategory9 ? 8 : 2);
    }
  }
}

// The interval search of the line's own text (a date or a clock time taken out of it), when it
// is searched for and none is given.
void IntervalFromText(PhraseText& text, IntervalText& interval, int no_interval, int line_code) {
  if (interval.Empty() && no_interval == 0) {
    interval_from_line_text(text, interval);
    if (!interval.Empty()) apply_interval_modifier(interval.View(), line_code, 0);
  }
}

}  // namespace

void standardize_cause_line(std::string_view line, TokenArray& tokens, IntervalText& interval, int no_interval,
                            int line_code) {
  PhraseText text(line);
  trim(text);
  trim(interval);
  IntervalFromText(text, interval, no_interval, line_code);
  int32_t count = 0;
  TokenList list(tokens, count);
  StageLine(text, list);
  FinishLine(list, interval, no_interval, line_code);
}

void standardize_line_recorded(std::string_view line, StandardizedLine& out, int line_code) {
  out.recorded = !LoggingOn();
  out.text.assign(line);
  out.flags = work_record.flags;
  out.generation = dictionary_generation();
  out.category3Before = first_category3_index >= 0;
  // What the token stage sets of these two is told apart from what was set before.
  const bool suspended = external_cause_suspended;
  const bool category3Read = first_category3_index_read;
  external_cause_suspended = false;
  first_category3_index_read = false;
  PhraseText text(line);
  trim(text);
  int32_t count = 0;
  TokenList list(out.tokens, count);
  StageLine(text, list);
  out.staged = out.tokens;
  out.stagedCount = count;
  out.date = found_date_text.View();
  out.suspends = external_cause_suspended;
  out.category3Read = first_category3_index_read;
  external_cause_suspended = suspended || out.suspends;
  first_category3_index_read = category3Read || out.category3Read;
  IntervalText noInterval;
  FinishLine(list, noInterval, 1, line_code);
  out.category3 = first_category3_index;
}

bool standardize_cause_line_as(const StandardizedLine& done, std::string_view line, TokenArray& tokens,
                               IntervalText& interval, int line_code) {
  const bool same = done.recorded && !LoggingOn() && done.text == line && done.flags == work_record.flags &&
                    done.generation == dictionary_generation() &&
                    (!done.category3Read || done.category3Before == (first_category3_index >= 0));
  if (!same) {
    standardize_cause_line(line, tokens, interval, 0, line_code);
    return false;
  }
  // What the token stage set, as standardizing the line again would set it.
  auto takeOver = [&] {
    found_date_text = done.date.View();
    if (done.suspends) external_cause_suspended = true;
    if (done.category3Read) first_category3_index_read = true;
  };
  trim(interval);
  if (!interval.Empty()) {
    // No interval search: the line is standardized as it was.
    tokens = done.tokens;
    takeOver();
    first_category3_index = done.category3;
    return true;
  }
  PhraseText text(line);
  trim(text);
  IntervalFromText(text, interval, 0, line_code);
  int32_t count = 0;
  TokenList list(tokens, count);
  if (!interval.Empty()) {
    // The line's text held its interval, which left it (the search changes the text of a line
    // that is not empty only so): its words are not those standardized.
    StageLine(text, list);
    FinishLine(list, interval, 0, line_code);
    return false;
  }
  tokens = done.staged;
  count = done.stagedCount;
  takeOver();
  FinishLine(list, interval, 0, line_code);
  return true;
}

void interval_from_line_text(PhraseText& line, IntervalText& interval) {
  int lastBlank = 0;
  size_t size = line.Length();  // measured again only when a word leaves the line
  for (int i = 0; i < static_cast<int>(size); ++i) {
    const char c = line.At(static_cast<size_t>(i));
    if (c == ' ') {
      lastBlank = i;
      continue;
    }
    if ((c != '/' && c != ':') || i == 0 || !IsDigit(line.At(static_cast<size_t>(i - 1))) ||
        !IsDigit(line.At(static_cast<size_t>(i + 1))))
      continue;
    const std::string_view t = line.View();
    size_t end = t.find(' ', static_cast<size_t>(i));
    if (end == std::string_view::npos) end = t.size();
    const size_t length = end - static_cast<size_t>(lastBlank);
    if (length < 2 || length > 10) continue;
    FixedText<10> word(t.substr(static_cast<size_t>(lastBlank), length));
    trim(word);

    bool taken = false;
    if (c == '/') {
      const std::string date = SlashDate(word.View());
      if (!date.empty() && valid_date(date) == 1) {
        const IntervalText before = interval;
        interval = date_interval_text(date, work_record.dateOfDeath.View());
        if (interval.Empty())
          interval = before;
        else
          taken = true;
      }
    } else if (is_clock_time(word.View()) == 1) {
      interval = "HOURS";
      taken = true;
    }
    if (taken) {
      RemoveWord(line, word.View());
      size = line.Length();
      i = lastBlank - 1;  // the line changed from the word on: read on from there
    }
  }
  trim(line);
  if (line.Empty()) line = "AND";
}

int interval_from_unit_tokens(TokenArray& tokens, IntervalText& interval, int32_t count) {
  TokenList list(tokens, count);
  if (list.Contains("TO") || list.Contains("WITH"))
    for (int i = 0; i < list.Count() && i < kTokenCount; ++i)
      if (list.WordIs(i, "SEC") || list.WordIs(i, "SECOND")) {
        list.SetWord(i, "DUE2");
        list.SetCategory(i, 0);
      }
  if (ContainsAny(list, kGestationWords)) return count;
  for (int i = 1; i < list.Count() && i < kTokenCount; ++i) {
    const int k = time_unit_class(list.Word(i));
    if (k < 0 || k > 699 || k == 9) continue;
    if (is_number_text(list.Word(i - 1)) == 1 || list.WordIs(i - 1, "MANY")) {
      std::string text(list.Word(i - 1));
      text += ' ';
      text += list.Word(i);
      interval = text;
      list.Delete(i - 1);
      list.Delete(i - 1);
    } else {
      interval = list.Word(i);
      list.Delete(i);
    }
    break;
  }
  return count;
}

int interval_from_date_tokens(TokenArray& tokens, IntervalText& interval, int32_t count) {
  TokenList list(tokens, count);
  const int n = std::min(list.Count(), kTokenCount);
  int month = 0;
  for (int i = 0; i < n && month == 0; ++i) month = month_number(list.Word(i));
  if (month == 0) return count;

  bool haveFirst = false;
  bool haveSecond = false;
  int32_t first = 0;
  int32_t second = 0;
  for (int i = 0; i < n; ++i) {
    if (!list.IsNumberAt(i)) continue;
    if (!haveFirst) {
      first = to_long(list.Word(i));
      haveFirst = true;
    } else {
      second = to_long(list.Word(i));
      haveSecond = true;
    }
  }
  int32_t day = 1;
  int32_t year = DeathYear();
  if (haveFirst && first < 32) {
    day = first;
    if (haveSecond) year = second;
  } else if (haveFirst) {
    year = first;
    if (haveSecond) day = second;
  }
  char date[64];
  std::snprintf(date, sizeof date, "%02d/%02d/%d", month, day, year);
  if (valid_date(date) == 1) interval = date_interval_text(date, death_date_text.View());

  for (int i = 0; i < list.Count() && i < kTokenCount;) {
    const bool number = list.IsNumberAt(i);
    const int32_t v = number ? to_long(list.Word(i)) : 0;
    if ((number && (v == day || v == year)) || month_number(list.Word(i)) > 0)
      list.Delete(i);
    else
      ++i;
  }
  return count;
}

bool has_weight_unit(const TokenList& list) { return ContainsAny(list, kWeightUnits); }

void gestation_weight_rule(TokenList& list) {
  if (ContainsAny(list, kGestationWords)) {
    GestationRule(list);
  } else if (ContainsAny(list, kBirthWeightWords) && has_weight_unit(list)) {
    BirthWeightRule(list);
  }
}

void resolve_category_three(TokenList& list, TokenWord& category9_word, int& category9_index,
                            int& category3_index) {
  if (list.Array() == nullptr) return;
  take_token_of_category(*list.Array(), category9_word, 9, category9_index);
  category3_index = find_category(*list.Array(), 3);
  first_category3_index = category3_index;
  if (category9_index >= 0) return;
  for (int i = 0; i < list.Count() && i < kTokenCount; ++i)
    if (list.Category(i) == 3) list.SetCategory(i, 7);
}

void normalize_separators(TokenList& list) {
  int i = 0;
  while (i < list.Count() && i < kTokenCount) {
    const std::string_view w = list.Word(i);
    if (w == "COMMA" || w == "DOT" || w == "OF" || w == "DASH" || w == "SLASH") {
      bool alike = (list.DiseaseBefore(i) && list.DiseaseAfter(i)) || (list.Bit1Before(i) && list.Bit1After(i));
      for (int32_t c : {5, 6, 4, 1})
        if (list.CategoryBefore(i, c) && list.CategoryAfter(i, c)) alike = true;
      const bool afterHistory = i > 0 && (list.WordIs(i - 1, "HISTORY") || list.WordIs(i - 1, "HX"));
      if (alike) {
        if (i != 0 && !afterHistory) {
          list.SetWord(i, "COMMA");
          list.SetCategory(i, 0);
        }
      } else if (i != 0 && i != list.Count() - 1 && !afterHistory) {
        list.Delete(i);
        continue;
      }
    } else if (w == "SEMCOL") {
      list.SetWord(i, "WITH");
      list.SetCategory(i, 0);
    }
    ++i;
  }
}

}  // namespace plox
