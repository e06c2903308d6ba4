#include "entry/literal/durations.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "common/base/strfuns.h"
#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/place_interval.h"
#include "entry/literal/token.h"

namespace plox {

namespace detail {

FixedText<11> decimal_text(int32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return FixedText<11>(buffer);
}

}  // namespace detail

namespace {

constexpr int32_t kMaxValue = std::numeric_limits<int32_t>::max();
// A word longer than this is not read by the scan.
constexpr size_t kMaxScanWord = 47;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int32_t Saturate(int64_t v) {
  if (v > kMaxValue) return kMaxValue;
  if (v < -kMaxValue) return -kMaxValue;
  return static_cast<int32_t>(v);
}

// The value of the digit run from i (i is left after it); values beyond 32 bits stay at the
// largest 32-bit value.
int32_t ReadDigits(std::string_view text, size_t& i) {
  int64_t v = 0;
  while (i < text.size() && IsDigit(text[i])) {
    if (v <= kMaxValue) v = v * 10 + (text[i] - '0');
    ++i;
  }
  return Saturate(v);
}

struct Abbreviation {
  std::string_view word;
  std::string_view unit;
};
constexpr Abbreviation kUnitAbbreviations[] = {
    {"Y", "YEARS"},  {"YE", "YEARS"},  {"YEAR", "YEARS"}, {"YR", "YEARS"},   {"YRS", "YEARS"}, {"YS", "YEARS"},
    {"M", "MONTHS"}, {"MO", "MONTHS"}, {"W", "WEEKS"},    {"WE", "WEEKS"},   {"D", "DAYS"},    {"DA", "DAYS"},
    {"DY", "DAYS"},  {"H", "HOURS"},   {"HO", "HOURS"},   {"MI", "MINUTES"}, {"S", "SECONDS"}, {"SE", "SECONDS"},
};

std::string_view UnitName(std::string_view word) {
  for (const Abbreviation& a : kUnitAbbreviations)
    if (word == a.word) return a.unit;
  return word;
}

struct Month {
  std::string_view name;
  int number;
};
constexpr Month kMonths[] = {
    {"JANUARY", 1}, {"JAN", 1},       {"FEBRUARY", 2}, {"FEB", 2},       {"MARCH", 3}, {"MAR", 3},
    {"APRIL", 4},   {"APR", 4},       {"MAY", 5},      {"JUNE", 6},      {"JUN", 6},   {"JULY", 7},
    {"JUL", 7},     {"AUGUST", 8},    {"AUG", 8},      {"SEPTEMBER", 9}, {"SEP", 9},   {"OCTOBER", 10},
    {"OCT", 10},    {"NOVEMBER", 11}, {"NOV", 11},     {"DECEMBER", 12}, {"DEC", 12},
};

struct NumberPrefix {
  std::string_view prefix;
  int32_t value;
};
constexpr NumberPrefix kNumberPrefixes[] = {
    {"ONE", 1}, {"TWO", 2}, {"TWEN", 2},  {"THREE", 3}, {"THIR", 3}, {"FOUR", 4}, {"FOR", 4},     {"FIVE", 5},
    {"FIF", 5}, {"SIX", 6}, {"SEVEN", 7}, {"EIGH", 8},  {"NIN", 9},  {"TEN", 10}, {"ELEVEN", 11}, {"TWELVE", 12},
};

constexpr std::string_view kHistoryWords[] = {"HISTORY", "HX", "REMOTE", "OLD", "CHRONIC", "C", "SEQUELAE", "SEQUELA"};
constexpr std::string_view kResidualWords[] = {"RESIDUAL", "ANCIENT", "HEALED", "CURED"};

// --- The scan entries ---------------------------------------------------------------------

void Drop(DateScan& e, int p, int n) {
  if (p < 0 || n <= 0 || p >= kDateScanEntries) return;
  n = std::min(n, kDateScanEntries - p);
  for (int i = p; i + n < kDateScanEntries; ++i) e[static_cast<size_t>(i)] = e[static_cast<size_t>(i + n)];
  for (int i = kDateScanEntries - n; i < kDateScanEntries; ++i) e[static_cast<size_t>(i)] = DateScanEntry{};
}

int32_t& Value(DateScan& e, int i) { return e[static_cast<size_t>(i)].value; }

// The kinds of the used entries; `find` positions in it are entry indexes.
struct Kinds {
  FixedText<kDateScanEntries> buffer;
  std::string_view text;

  explicit Kinds(const DateScan& e) { text = date_scan_kinds(e, buffer); }
  int Find(std::string_view pattern) const {
    const size_t p = text.find(pattern);
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
  }
  bool Has(std::string_view pattern) const { return Find(pattern) >= 0; }
};

// The first " TO " becomes " - ".
void ReplaceTo(IntervalText& text) {
  const size_t p = text.View().find(" TO ");
  if (p == std::string_view::npos) return;
  std::string t(text.View());
  t.replace(p, 4, " - ");
  text = t;
}

int32_t CompleteYear(int32_t year) {
  if (year >= 0 && year < 30) return year + 2000;
  if (year >= 30 && year < 100) return year + 1900;
  return year;
}

DateText FormatDate(int32_t month, int32_t day, int32_t year) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", month, day, year);
  return DateText(buffer);
}

DateText FormatClock(int32_t hours, int32_t minutes) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", hours, minutes);
  return DateText(buffer);
}

// The amount and unit of a fraction of a unit class: the next smaller unit and the share of it
// (whole-number division); unit 9 with amount 99 when the class has no smaller unit or the
// fraction has no value.
void FractionOfUnit(int32_t unitClass, int64_t numerator, int64_t denominator, int32_t& amount, int32_t& unit) {
  if (denominator <= 0) {
    unit = 9;
    amount = 99;
    return;
  }
  // Per class: the next smaller unit and how many of it make one.
  struct Smaller {
    int32_t unit;
    int64_t per;
  };
  static constexpr Smaller kSmaller[] = {{2, 12}, {9, 0}, {4, 30}, {4, 7}, {5, 24}, {6, 60}};
  if (unitClass < 0 || unitClass > 5 || kSmaller[unitClass].per == 0) {
    unit = 9;
    amount = 99;
    return;
  }
  unit = kSmaller[unitClass].unit;
  const int64_t per = kSmaller[unitClass].per;
  amount = Saturate(numerator * per / denominator);
}

// A code that does not fit three digits cannot be coded.
int InThreeDigits(int64_t code) { return code >= 0 && code <= 999 ? static_cast<int>(code) : kIntervalNotCodable; }

int64_t UnitCode(int32_t unitClass, int32_t amount) {
  return unitClass < 10 ? static_cast<int64_t>(unitClass) * 100 + amount : unitClass;
}

}  // namespace

int month_number(std::string_view word) {
  for (const Month& m : kMonths)
    if (word == m.name) return m.number;
  return 0;
}

int time_unit_class(std::string_view word) {
  if (word.size() > kTokenWordWidth) return -1;
  Token entry;
  entry.word = word;
  if (lookup_by_kind(entry, 'T') != 1) return -1;
  return static_cast<int32_t>(entry.attributes);
}

int number_word_value(std::string_view word, int32_t& value) {
  for (const NumberPrefix& p : kNumberPrefixes) {
    if (word.substr(0, p.prefix.size()) != p.prefix) continue;
    value = p.value;
    if (word.find("TEEN") != std::string_view::npos)
      value += 10;
    else if (word.find("TY") != std::string_view::npos)
      value *= 10;
    return 1;
  }
  return 0;
}

std::string_view date_scan_kinds(const DateScan& entries, FixedText<kDateScanEntries>& kinds) {
  kinds.Clear();
  for (const DateScanEntry& e : entries) {
    if (e.kind == 0) break;
    kinds.Append(e.kind);
  }
  return kinds.View();
}

void scan_date_text(DateScan& e, std::string_view text, int duration_mode) {
  e.fill(DateScanEntry{});
  size_t j = 0;
  size_t i = 0;
  while (i < text.size() && j < e.size()) {
    const char c = text[i];
    if (IsDigit(c)) {
      e[j++] = DateScanEntry{'#', ReadDigits(text, i)};
      continue;
    }
    if (IsLetter(c)) {
      const size_t start = i;
      while (i < text.size() && IsLetter(text[i])) ++i;
      if (i - start > kMaxScanWord) continue;
      const std::string_view word = UnitName(text.substr(start, i - start));
      const int k = time_unit_class(word);
      if (k >= 0) {
        e[j++] = DateScanEntry{'U', k};
        continue;
      }
      int32_t value = 0;
      if (number_word_value(word, value) == 1) {
        // The word now reads as its value: in date mode it is no month and is skipped.
        if (duration_mode != 0) {
          if (j > 0 && e[j - 1].kind == 'A')
            e[j - 1].value = Saturate(static_cast<int64_t>(e[j - 1].value) + value);
          else
            e[j++] = DateScanEntry{'A', value};
        }
        continue;
      }
      if (duration_mode == 0) {
        const int m = month_number(word);
        if (m > 0) e[j++] = DateScanEntry{'#', m};
      }
      continue;
    }
    if (c == '/' || c == '-') {
      e[j++] = DateScanEntry{c, 0};
    } else if (c == '.' && duration_mode != 0) {
      if (!(i > 0 && IsLetter(text[i - 1]))) e[j++] = DateScanEntry{'.', 0};
    } else if (c == ':' && duration_mode == 0) {
      e[j++] = DateScanEntry{':', 0};
    }
    ++i;
  }
}

int parse_date_range(IntervalText& text, DateText& first, DateText& second) {
  ReplaceTo(text);
  DateScan e;
  scan_date_text(e, text.View(), 0);
  int r = 0;

  int32_t defaultYear = to_long(substring(death_date_text.View(), 6, 4));
  if (defaultYear == 0) defaultYear = to_long(current_header_copy.dataYear.View());

  bool stop = false;
  bool found = true;
  while (!stop && found && r < 2) {
    found = false;
    int32_t month = 1;
    int32_t day = 1;
    int32_t year = defaultYear;
    bool clock = false;
    int32_t hours = 0;
    int32_t minutes = 0;
    const Kinds k(e);
    int c = -1;
    if (k.Has("U")) {
      stop = true;
      r = 800;
    } else if ((c = k.Find("#/#/#")) >= 0 || (c = k.Find("#-#-#")) >= 0) {
      month = Value(e, c);
      day = Value(e, c + 2);
      year = CompleteYear(Value(e, c + 4));
      Drop(e, c, 5);
      found = true;
    } else if ((c = k.Find("#/#")) >= 0 || (c = k.Find("#-#")) >= 0) {
      month = Value(e, c);
      if (Value(e, c + 2) < 32)
        day = Value(e, c + 2);
      else
        year = CompleteYear(Value(e, c + 2));
      Drop(e, c, 3);
      found = true;
    } else if ((c = k.Find("###")) >= 0) {
      month = Value(e, c);
      day = Value(e, c + 1);
      year = CompleteYear(Value(e, c + 2));
      Drop(e, c, 3);
      found = true;
    } else if ((c = k.Find("##")) >= 0) {
      month = Value(e, c);
      if (Value(e, c + 1) < 32)
        day = Value(e, c + 1);
      else
        year = CompleteYear(Value(e, c + 1));
      Drop(e, c, 2);
      found = true;
    } else if ((c = k.Find("#:#")) >= 0) {
      clock = true;
      hours = Value(e, c);
      minutes = Value(e, c + 2);
      Drop(e, c, 3);
      found = true;
    } else if (k.text == "#") {
      const int32_t n = Value(e, 0);
      Drop(e, 0, 1);
      if (n >= 0 && n <= 12) {
        stop = true;
        r = 800;
      } else if (n >= 1900 && n != defaultYear) {
        year = n;
        found = true;
      } else {
        stop = true;
      }
    }
    if (found) {
      const DateText date = clock ? FormatClock(hours, minutes) : FormatDate(month, day, year);
      if (first.Empty())
        first = date;
      else
        second = date;
      r = r == 800 ? 1 : r + 1;
    }
  }

  const Kinds left(e);
  if (!left.text.empty() && left.text != "-") {
    first.Clear();
    second.Clear();
    r = 0;
  }
  return r;
}

int duration_pattern_code(IntervalText& text) {
  ReplaceTo(text);
  {
    const size_t q = text.View().find('?');
    if (q != std::string_view::npos) {
      std::string t(text.View());
      t.erase(q, 1);
      text = t;
    }
  }
  DateScan e;
  scan_date_text(e, text.View(), 1);

  bool stop = false;
  bool changed = true;
  while (changed && !stop) {
    changed = true;  // every rule below but the last changes the entries
    const Kinds k(e);
    int c = -1;
    if (k.text == "#U" || k.text == "U#") {  // 1
      stop = true;
    } else if (k.text == "AU" || k.text == "UA") {  // 2
      e[k.text[0] == 'A' ? 0 : 1].kind = '#';
      stop = true;
    } else if ((k.Has("#/#/#") || k.Has("#-#-#")) && k.Has("U")) {  // 3: a date before a duration
      c = k.Find("#/#/#");
      if (c < 0) c = k.Find("#-#-#");
      Drop(e, c, 5);
    } else if ((c = k.Find("#-#/#")) >= 0) {  // 4
      Drop(e, c + 1, 4);
    } else if ((c = k.Find("##/#")) >= 0) {  // 5
      Drop(e, c + 1, 3);
    } else if ((c = k.Find("#.#")) >= 0) {  // 6
      if (Value(e, c) == 0)
        Drop(e, c, 1);
      else
        Drop(e, c + 1, 2);
    } else if ((c = k.Find("#-#")) >= 0) {  // 7: a range keeps its larger number
      Value(e, c) = std::max(Value(e, c), Value(e, c + 2));
      Drop(e, c + 1, 2);
    } else if ((c = k.Find("A-A")) >= 0) {  // 8: TWENTY-FIVE
      Value(e, c) = Saturate(static_cast<int64_t>(Value(e, c)) + Value(e, c + 2));
      e[static_cast<size_t>(c)].kind = '#';
      Drop(e, c + 1, 2);
    } else if ((c = k.Find("#U-#U")) >= 0) {  // 9
      if (Value(e, c + 4) < Value(e, c + 1)) {
        e[static_cast<size_t>(c)] = e[static_cast<size_t>(c + 3)];
        e[static_cast<size_t>(c + 1)] = e[static_cast<size_t>(c + 4)];
      }
      Drop(e, c + 2, 3);
    } else if ((c = k.Find("U-#U")) >= 0) {  // 10
      if (Value(e, c + 3) < Value(e, c))
        Drop(e, c, 2);
      else
        Drop(e, c + 1, 3);
    } else if ((c = k.Find("#U-U")) >= 0) {  // 11
      if (Value(e, c + 3) < Value(e, c + 1))
        Drop(e, c + 1, 2);
      else
        Drop(e, c + 2, 2);
    } else if ((c = k.Find("#U#U")) >= 0) {  // 12
      if (Value(e, c + 3) < Value(e, c + 1)) {
        e[static_cast<size_t>(c)] = e[static_cast<size_t>(c + 2)];
        e[static_cast<size_t>(c + 1)] = e[static_cast<size_t>(c + 3)];
      }
      Drop(e, c + 2, 2);
    } else if ((c = k.Find("U#U")) >= 0) {  // 13
      if (Value(e, c + 2) < Value(e, c)) {
        e[static_cast<size_t>(c)] = e[static_cast<size_t>(c + 1)];
        e[static_cast<size_t>(c + 1)] = e[static_cast<size_t>(c + 2)];
        Drop(e, c + 2, 1);
      } else {
        Drop(e, c + 1, 2);
      }
    } else if ((c = k.Find("#/#U")) >= 0) {  // 14: n/d of a unit
      int32_t amount = 0;
      int32_t unit = 0;
      FractionOfUnit(Value(e, c + 3), Value(e, c), Value(e, c + 2), amount, unit);
      e[static_cast<size_t>(c)] = DateScanEntry{'#', amount};
      e[static_cast<size_t>(c + 1)] = DateScanEntry{'U', unit};
      Drop(e, c + 2, 2);
    } else if ((c = k.Find(".#U")) >= 0) {  // 15: a decimal fraction of a unit
      int64_t v = Value(e, c + 1);
      if (v < 10) v *= 10;
      // A share of 100 / v: none for .0 and for more than two digits above 100, which then cannot
      // be coded.
      const int64_t q = v > 0 ? 100 / v : 0;
      int32_t amount = 0;
      int32_t unit = 0;
      FractionOfUnit(Value(e, c + 2), 1, q, amount, unit);
      e[static_cast<size_t>(c)] = DateScanEntry{'#', amount};
      e[static_cast<size_t>(c + 1)] = DateScanEntry{'U', unit};
      Drop(e, c + 2, 1);
    } else if ((c = k.Find("U-U")) >= 0) {  // 16: the larger unit
      const int32_t a = Value(e, c);
      const int32_t b = Value(e, c + 2);
      Value(e, c) = (a < 10 && b < 10) ? std::min(a, b) : std::max(a, b);
      Drop(e, c + 1, 2);
    } else if ((c = k.Find("U.")) >= 0) {  // 17
      Drop(e, c + 1, 1);
    } else if (!k.text.empty() && k.text.front() == '-') {  // 18
      Drop(e, 0, 1);
    } else if (!k.text.empty() && k.text.back() == '-') {  // 19
      Drop(e, static_cast<int>(k.text.size()) - 1, 1);
    } else {  // 20
      changed = false;
    }
  }

  const Kinds k(e);
  if (k.text == "#U") return InThreeDigits(UnitCode(Value(e, 1), Value(e, 0)));
  if (k.text == "U#") return InThreeDigits(UnitCode(Value(e, 0), Value(e, 1)));
  if (k.text == "U") return InThreeDigits(UnitCode(Value(e, 0), 99));
  return kIntervalNotCodable;
}

int normalize_duration(int unit, int64_t amount) {
  if (amount < 0) return (unit == 0 || unit == 1 ? 9 : unit) * 100 + 99;
  if (unit < 0 || unit > 6) return -1;
  static constexpr int64_t kYear = 31536000;
  static constexpr int64_t kMonth = 2592000;
  static constexpr int64_t kDay = 86400;
  static constexpr int64_t kHour = 3600;
  static constexpr int64_t kMinute = 60;
  static constexpr int64_t kLength[7] = {kYear, kYear, kMonth, 604800, kDay, kHour, kMinute};
  const int64_t length = kLength[unit];
  // 200 years or more have no code (unit digit 1 holds 100 to 199 years).
  if (amount >= 200 * kYear / length + 1) return -1;
  const int64_t s = amount * length;
  if (s >= kYear) {
    const int64_t years = s / kYear;
    return years < 200 ? static_cast<int>(years) : -1;
  }
  if (s >= kMonth) return static_cast<int>(200 + s / kMonth);
  if (s >= kDay) return static_cast<int>(400 + s / kDay);
  if (s > kHour) return static_cast<int>(500 + s / kHour);
  if (s > kMinute) return static_cast<int>(600 + s / kMinute);
  return -1;
}

int interval_code(IntervalText& text, FixedText<3>& codeText) {
  int code = kIntervalNotCodable;
  if (text.View() != "\"" && text.View() != "'") {
    text = replace_substring(text.View(), "\"", " SECONDS ", kIntervalWidth);
    text = replace_substring(text.View(), "'", " MINUTES ", kIntervalWidth);
  }
  const std::string_view t = text.View();
  bool done = false;
  for (std::string_view w : kHistoryWords)
    if (t == w) {
      code = kIntervalHistory;
      done = true;
    }
  for (std::string_view w : kResidualWords)
    if (t == w) {
      code = kIntervalResidual;
      done = true;
    }

  if (!done) {
    DateText first;
    DateText second;
    const int r = parse_date_range(text, first, second);
    IntervalText w;
    const bool clock = first.View().find(':') != std::string_view::npos;
    if (r == 1)
      w = clock ? time_interval_text(first.View(), std::string_view())
                : date_interval_text(first.View(), death_date_text.View());
    else if (r == 2)
      w = clock ? time_interval_text(first.View(), second.View()) : date_interval_text(first.View(), second.View());
    else
      w = text;

    const std::string letters = remove_chars(w.View(), " .0123456789()");
    const int k = time_unit_class(letters);
    if (k >= 0 && k <= 9) {
      const std::string d = remove_chars(w.View(), " ");
      const size_t digit = d.find_first_of("0123456789");
      int64_t amount = 99;
      if (digit != std::string::npos) {
        size_t i = digit;
        amount = ReadDigits(d, i);
      }
      code = amount <= 99 ? k * 100 + static_cast<int>(amount) : normalize_duration(k, amount);
    } else if (k >= 10) {
      code = k;
    } else {
      code = duration_pattern_code(w);
    }
  }

  // Whatever cannot be written in three digits (a duration too short or too long to code) is
  // not codable.
  code = InThreeDigits(code);
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%03d", code);
  codeText = buffer;
  return code;
}

int interval_code(IntervalText& text) {
  FixedText<3> codeText;
  return interval_code(text, codeText);
}

}  // namespace plox
