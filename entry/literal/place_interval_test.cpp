#include "entry/literal/place_interval.h"

#include <gtest/gtest.h>

#include <string>

#include "entry/literal/literal_test_support.h"

namespace plox {
namespace {

// Seventeen digits with weight w at category index i.
std::string Weights(std::initializer_list<std::pair<int, int>> weights) {
  std::string s(17, '0');
  for (auto [i, w] : weights) s[static_cast<size_t>(i)] = static_cast<char>('0' + w);
  return s;
}

class PlaceTest : public testing_support::DictionaryTest {
 protected:
  PlaceTest() {
    auto row = [](const char* word, const std::string& weights) {
      return std::vector<std::string>{std::string(word) + "#P", weights, "0", "0", "0", "0"};
    };
    rows->SetRows(DictTable::THESAUR, {
                                          row("HOME", Weights({{0, 9}})),
                                          row("FARM", Weights({{1, 5}})),
                                          row("BARN", Weights({{1, 5}})),
                                          row("STORE", Weights({{8, 9}})),
                                          row("SHED", Weights({{7, 9}})),
                                          row("STATION", Weights({{14, 5}})),
                                          row("FIRE", Weights({{15, 7}})),
                                          row("RAILROAD", Weights({{6, 5}})),
                                          row("CROSSING", Weights({{10, 2}})),
                                          row("ROAD", Weights({{10, 4}})),
                                          row("RAIL", Weights({{6, 3}})),
                                          row("YARD", Weights({{6, 6}})),
                                          row("I", Weights({{10, 5}})),
                                          row("##", Weights({{10, 2}, {9, 6}})),
                                          row("SHORT", "0009"),
                                      });
  }
};

TEST_F(PlaceTest, CategoriesFromTheWeights) {
  struct Case {
    const char* text;
    int mode;
    int expected;  // 'A' + index, or -1
  } cases[] = {
      {"HOME", 0, 'A'},
      {"  (HOME)  ", 0, 'A'},           // cleaned to HOME, then a whole-field match
      {"home", 0, -1},                  // letter case counts
      {"STREET HIGHWAY", 0, 'K'},       // a category name is its own answer
      {"FARM FARM HOME", 0, 'A'},       // FARM weighs once: B 5 against A 9
      {"FARM BARN", 0, 'B'},
      {"STORE SHED", 0, 'H'},           // equal scores: the category earlier in the table wins
      {"FIRE STATION", 0, 'P'},
      {"FIRE STATION", 1, 'O'},         // injury-description mode: FIRE is not weighed
      {"NOWHERE KNOWN", 0, -1},
      {"-- ; ..", 0, -1},
      {"RAILROAD CROSSING", 0, 'G'},    // RAIL before ROAD: stays industrial
      {"ROAD NEAR RAIL YARD", 0, 'K'},  // industrial, ROAD before RAIL: street
      {"I 95", 0, 'K'},                 // "I" and "##": K 5 + 2 against J 6
      {"SHORT", 0, 'D'},                // a short weight text weighs the digits it has
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place_of_injury_category(c.text, c.mode), c.expected) << c.text << " mode " << c.mode;
  }
}

TEST_F(PlaceTest, TheCallersTextIsNotChanged) {
  const std::string stored = " (HOME), ";
  std::string cleaned;
  EXPECT_EQ(place_of_injury_category(stored, 0, &cleaned), 'A');
  EXPECT_EQ(stored, " (HOME), ");
  EXPECT_EQ(cleaned, "HOME");
  EXPECT_EQ(clean_place_text(" O'HARE: (ROAD); "), "OHARE ROAD");
  EXPECT_EQ(rows->ReadCount(DictTable::THESAUR), 1);  // opened on first use
}

TEST_F(PlaceTest, RepeatsAndLongWordsAreNotWeighed) {
  // FARM twice would make B win (10 against A 9); counted once, A wins.
  rows->SetRows(DictTable::THESAUR, {{"HOME#P", Weights({{0, 9}}), "0", "0", "0", "0"},
                                     {"FARM#P", Weights({{1, 5}}), "0", "0", "0", "0"},
                                     {std::string(31, 'W') + "#P", Weights({{2, 9}}), "0", "0", "0", "0"}});
  EXPECT_EQ(place_of_injury_category("FARM HOME FARM", 0), 'A');
  EXPECT_EQ(place_of_injury_category(std::string(31, 'W'), 0), 'C');
  EXPECT_EQ(place_of_injury_category(std::string(40, 'W'), 0), -1);
  // Only the first fifty distinct words count.
  std::string many;
  for (int i = 0; i < 50; ++i) many += std::string{'X', static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)} + " ";
  EXPECT_EQ(place_of_injury_category(many + "HOME", 0), -1);
  EXPECT_EQ(place_of_injury_category("HOME " + many, 0), 'A');
}

TEST(IntervalTexts, NumberAndClockTests) {
  EXPECT_EQ(is_number_text("  "), 1);
  EXPECT_EQ(is_number_text(""), 0);
  EXPECT_EQ(is_number_text("12A"), 0);
  EXPECT_EQ(is_number_text("12 34"), 1);
  EXPECT_EQ(has_digit("ABC1"), 1);
  EXPECT_EQ(has_digit("ABC"), 0);
  struct Clock {
    const char* text;
    int expected;
  } clocks[] = {{"24:00", 0}, {"23:59", 1}, {"ab:cd", 0}, {"00:00", 1}, {"12:60", 0}, {" : ", 0}, {"10:3O", 0}};
  for (const Clock& c : clocks) EXPECT_EQ(is_clock_time(c.text), c.expected) << c.text;
}

TEST(IntervalTexts, DayNumbers) {
  struct Case {
    const char* date;
    int32_t day;
  } cases[] = {
      {"01/01/1800", 1},
      {"01/02/1800", 2},
      {"01/01/1801", 366},
      {"03/01/1900", 36524 + 31 + 28 + 1},   // 1900 is not a leap year
      {"03/01/2000", 73048 + 31 + 29 + 1},   // 2000 is
      {"03/01/00", 73048 + 31 + 29 + 1},     // two-digit years below 90 are 20yy
      {"01/01/95", date_to_day_number("01/01/1995")},
  };
  for (const Case& c : cases) EXPECT_EQ(date_to_day_number(c.date), c.day) << c.date;
}

TEST(IntervalTexts, FromDatesAndClockTimes) {
  struct Case {
    const char* start;
    const char* end;
    const char* text;
  } dates[] = {
      {"01/01/2000", "01/01/2000", "1 DAY"},   {"01/01/2000", "01/02/2000", "1 DAYS"},
      {"01/01/2000", "01/30/2000", "29 DAYS"}, {"01/01/2000", "01/31/2000", "0 MO"},
      {"01/01/2000", "03/01/2000", "1 MO"},    {"01/01/2000", "12/30/2000", "11 MO"},
      {"01/01/2000", "01/01/2001", "1 YR"},    {"01/01/1990", "06/15/2004", "14 YR"},
      {"01/02/2000", "01/01/2000", ""},
  };
  for (const Case& c : dates) EXPECT_EQ(date_interval_text(c.start, c.end), c.text) << c.start << " " << c.end;
  Case times[] = {
      {"10:00", "10:00:45", "45 SEC"}, {"10:00", "11:30", "1 HR"}, {"10:00", "09:00", ""},
      {"10:00", "10:00", ""},          {"23:00", "23:59:59", "59 MIN"}, {"10:00:00", "10:01", "1 MIN"},
  };
  for (const Case& c : times) EXPECT_EQ(time_interval_text(c.start, c.end), c.text) << c.start << " " << c.end;
}

TEST(IntervalTexts, AppendPhraseIfWord) {
  TokenArray tokens;
  int32_t count = 0;
  TokenList list(tokens, count);
  list.Clear();
  list.Append("GUNSHOT", 7);
  list.Append("HEAD", 5);
  std::string text = "SHOT IN";
  EXPECT_TRUE(append_phrase_if_word(tokens, count, text, {" HEAD", "FACE", "HEAD"}));
  EXPECT_EQ(text, "SHOT IN HEAD");
  EXPECT_FALSE(append_phrase_if_word(tokens, count, text, {" HEAD", "HEAD"}));  // already there
  std::string other = "WOUND";
  EXPECT_FALSE(append_phrase_if_word(tokens, 1, other, {" HEAD", "HEAD"}));  // HEAD not among the first 1
  FixedText<8> small("WOUND");
  EXPECT_TRUE(append_phrase_if_word(tokens, count, small, {" OF HEAD", "GUNSHOT"}));
  EXPECT_EQ(small.View(), "WOUND OF");  // cut at the buffer
}

}  // namespace
}  // namespace plox
