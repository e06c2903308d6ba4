#include "entry/literal/place_interval.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/base/strfuns.h"
#include "entry/literal/access.h"

namespace plox {

const char* const kPlaceCategoryNames[kPlaceCategoryCount] = {
    "HOME",
    "FARM",
    "RESIDENTIAL INSTITUTION",
    "MILITARY RESIDENCE",
    "HOSPITAL",
    "SCHOOL OTHER INSTITUTION",
    "INDUSTRIAL CONSTRUCTION AREA",
    "GARAGE WAREHOUSE",
    "TRADE AND SERVICE AREAS",
    "MINE OR QUARRY",
    "STREET HIGHWAY",
    "PUBLIC RECREATION AREA",
    "INSTITUTIONAL RECREATION AREA",
    "SPORTS AND ATHLETICS AREA",
    "OTHER BUILDING",
    "OTHER SPECIFIED",
    "UNSPECIFIED",
};

namespace {

constexpr int kIndustrial = 6;
constexpr int kStreet = 10;
// The classification remembers this many distinct words of one text; later words are not
// weighed.
constexpr size_t kMaxPlaceWords = 50;
// A word with "#P" must fit the THESAUR key.
constexpr size_t kMaxPlaceWordLength = 31;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The scoring copy: separators become blanks, digits "#", then trimmed.
std::string ScoringCopy(std::string_view cleaned) {
  static constexpr std::string_view kSeparators = " ][}{=.,:;/-_*|!\n&^\"'";
  std::string c(cleaned);
  for (char& ch : c) {
    if (kSeparators.find(ch) != std::string_view::npos)
      ch = ' ';
    else if (IsDigit(ch))
      ch = '#';
  }
  return trim_left(trim_right(c));
}

// Seconds of a clock time hh:mm[:ss]; positions past the end of a shorter text count 0.
int32_t ClockSeconds(std::string_view time) {
  std::string t(time);
  if (t.size() < 8) t.resize(8, ' ');
  return hms_to_seconds(t);
}

}  // namespace

std::string clean_place_text(std::string_view text) {
  return remove_chars(trim_left(trim_right(text)), "',;:()");
}

int place_of_injury_category(std::string_view text, int mode, std::string* cleaned) {
  if (!table_is_open(DictTable::THESAUR)) open_thesaur_table();
  const std::string t = clean_place_text(text);
  if (cleaned != nullptr) *cleaned = t;

  int answer = -1;
  for (int i = 0; i < kPlaceCategoryCount; ++i)
    if (t == kPlaceCategoryNames[i]) answer = i;

  if (answer < 0) {
    const std::string c = ScoringCopy(t);
    if (!c.empty()) {
      std::array<int, kPlaceCategoryCount> scores{};
      std::vector<std::string> seen;
      size_t i = 0;
      while (i < c.size()) {
        while (i < c.size() && static_cast<unsigned char>(c[i]) <= 32) ++i;
        size_t start = i;
        while (i < c.size() && static_cast<unsigned char>(c[i]) > 32) ++i;
        if (i == start) continue;
        std::string word = c.substr(start, i - start);
        if (std::find(seen.begin(), seen.end(), word) != seen.end()) continue;
        if (seen.size() >= kMaxPlaceWords) break;
        seen.push_back(word);
        if (mode != 0 && word == "FIRE") continue;
        if (word.size() > kMaxPlaceWordLength) continue;
        Token entry;
        entry.word = word;
        if (lookup_by_kind(entry, 'P') != 1) continue;
        std::string_view weights = entry.word.View();
        for (size_t k = 0; k < weights.size() && k < static_cast<size_t>(kPlaceCategoryCount); ++k)
          scores[k] += weights[k] - '0';
      }
      int best = 0;
      for (int k = 1; k < kPlaceCategoryCount; ++k)
        if (scores[static_cast<size_t>(k)] > scores[static_cast<size_t>(best)]) best = k;
      if (scores[static_cast<size_t>(best)] > 0) answer = best;
    }
  }

  if (answer == kIndustrial) {
    const size_t road = t.find("ROAD");
    const size_t rail = t.find("RAIL");
    if (road != std::string::npos && rail != std::string::npos && road < rail) answer = kStreet;
  }
  return answer < 0 ? -1 : 'A' + answer;
}

int is_number_text(std::string_view text) {
  if (text.empty()) return 0;
  for (char c : text)
    if (!IsDigit(c) && c != ' ') return 0;
  return 1;
}

int has_digit(std::string_view text) {
  for (char c : text)
    if (IsDigit(c)) return 1;
  return 0;
}

int is_clock_time(std::string_view text) {
  const std::string digits = remove_chars(text, " :");
  if (digits.empty()) return 0;
  for (char c : digits)
    if (!IsDigit(c)) return 0;
  const int32_t hours = to_long(substring(text, 0, 2));
  const int32_t minutes = to_long(substring(text, 3, 2));
  return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 ? 1 : 0;
}

int32_t date_to_day_number(std::string_view date) {
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int32_t month = to_long(substring(date, 0, 2));
  const int32_t day = to_long(substring(date, 3, 2));
  int32_t year = to_long(substring(date, 6, 4));
  if (year < 100) year += year < 90 ? 2000 : 1900;
  int32_t days = 0;
  for (int32_t y = 1800; y < year; ++y) days += is_leap_year(y) ? 366 : 365;
  for (int32_t m = 1; m < month; ++m) {
    if (m > 12)
      days += 30;
    else
      days += (m == 2 && is_leap_year(year)) ? 29 : kMonthDays[m - 1];
  }
  return days + day;
}

std::string date_interval_text(std::string_view start, std::string_view end) {
  const int32_t d = date_to_day_number(end) - date_to_day_number(start);
  if (d == 0) return "1 DAY";
  if (d < 0) return std::string();
  if (d >= 365) return std::to_string(static_cast<int32_t>(d / 365.25)) + " YR";
  if (d >= 30) return std::to_string(static_cast<int32_t>(d / 30.5)) + " MO";
  return std::to_string(d) + " DAYS";
}

std::string time_interval_text(std::string_view start, std::string_view end) {
  const int32_t s = ClockSeconds(end) - ClockSeconds(start);
  if (s <= 0) return std::string();
  if (s >= 3600) return std::to_string(s / 3600) + " HR";
  if (s >= 60) return std::to_string(s / 60) + " MIN";
  return std::to_string(s) + " SEC";
}

bool append_phrase_if_word(const TokenArray& tokens, int n, std::string& text,
                           std::initializer_list<std::string_view> phraseAndTriggers) {
  if (phraseAndTriggers.size() == 0) return false;
  const std::string_view phrase = *phraseAndTriggers.begin();
  for (std::string_view w : phraseAndTriggers) {
    if (w.empty()) break;
    if (tokens_have_word(tokens, n, w) && text.find(w) == std::string::npos &&
        text.find(phrase) == std::string::npos) {
      text.append(phrase.substr(0, 251));
      return true;
    }
  }
  return false;
}

}  // namespace plox
