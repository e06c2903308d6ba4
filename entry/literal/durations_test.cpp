#include "entry/literal/durations.h"

#include <gtest/gtest.h>

#include <string>

#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/stage_links.h"
#include "entry/literal/literal_test_support.h"

namespace plox {
namespace {

// The sample tables give YEARS 0, MONTHS 2, WEEKS 3, DAYS 4, HOURS 5, MINUTES 6, SECONDS 7 (a
// unit that is not converted), DAY 4, HR 5, MIN 6 and PREVIOUS 772. The certificate died on
// 01/09/2009.
class DurationsTest : public testing_support::DictionaryTest {
 protected:
  DurationsTest() {
    UseSampleTables();
    death_date_text = "01/09/2009";
    current_header_copy.Clear();
    current_header_copy.dataYear = "2009";
  }
  ~DurationsTest() override {
    death_date_text.Clear();
    current_header_copy.Clear();
  }
};

TEST_F(DurationsTest, IntervalCodes) {
  struct Case {
    const char* text;
    int code;
  } cases[] = {
      {"2 WEEKS", 302},    // a week amount stays in weeks
      {"10 YRS", 10},      // the scan reads YRS as YEARS
      {"TWO WEEKS", 302},  // a number word before a unit
      {"HISTORY", 772},
      {"HEALED", 771},
      {"HISTORY OF", 999},        // not a history word
      {"120 DAYS", 204},          // brought to whole months
      {"DAYS", 499},              // amount not stated
      {"3-4 DAYS", 404},          // a range keeps its larger number
      {"TWENTY-FIVE YEARS", 25},  // number words summed
      {"1/2 YEAR", 206},
      {".5 YEAR", 206},
      {".75 YEAR", 212},
      {"2 YEARS 3 MONTHS", 2},  // the larger unit stays
      {"3 MONTHS 2 YEARS", 2},
      {"5 DAYS-WEEKS", 305},
      {"1/5/2009 - 1/9/2009", 404},  // the span of two dates
      {"1/5/2009 TO 1/9/2009", 404},
      {"1/5/2009", 404},  // one date: up to the date of death
      {"1995", 14},       // a year: 1 January of it
      {"5'", 605},        // an apostrophe is minutes, a quote seconds
      {"30\"", 730},
      {"2 HR", 502},
      {"150 YEARS", 150},  // unit digit 1 from 100 years on
      {"364 DAYS", 212},   // twelve months
      {"365 DAYS", 1},     // one year
      {"366 DAYS", 1},
      {"100 MINUTES", 501},
      {"PREVIOUS", 772},  // a class of 10 or more is the code
      {"5", 999},         // a lone number
      {"", 999},
      {"'", 999},
  };
  for (const Case& c : cases) {
    IntervalText text(c.text);
    FixedText<3> codeText;
    EXPECT_EQ(interval_code(text, codeText), c.code) << c.text;
    char expected[8];
    std::snprintf(expected, sizeof expected, "%03d", c.code);
    EXPECT_EQ(codeText.View(), expected) << c.text;
  }
}

// The engine's interval codes are kept for a run: a text met again under another date of death
// or data year, or after the tables were read again, codes as it codes afresh.
TEST_F(DurationsTest, AKeptIntervalCodeReadsTheDateAndTablesAsTheyAreNow) {
  const char* const texts[] = {"1/5/2009", "1995", "2 WEEKS", "2/28 TO 3/1", "1/5/2009 TO 1/9/2009", "DAYS", ""};
  const char* const deaths[] = {"01/09/2009", "03/14/2010", "01/09/    ", "99/99/2009"};
  const char* const years[] = {"2009", "2012"};
  auto fresh = [](const char* text) {
    IntervalText t(text);
    FixedText<3> code;
    interval_code(t, code);
    return code.Str();
  };
  for (int round = 0; round < 2; ++round) {
    for (const char* year : years) {
      for (const char* death : deaths) {
        current_header_copy.dataYear = year;
        death_date_text = death;
        for (const char* text : texts)
          EXPECT_EQ(stage_interval_code(text), fresh(text)) << text << " died " << death << " year " << year;
      }
    }
    // The tables read again.
    close_dictionary_tables();
    open_dictionary_tables();
  }
  // The date of death and the data year reach the codes above.
  death_date_text = "01/09/2009";
  const std::string before = stage_interval_code("1/5/2009");
  death_date_text = "01/09/2010";
  EXPECT_NE(stage_interval_code("1/5/2009"), before);
  // Without a year in the date of death, a span of two dates without years falls in the data
  // year: one day in 2009, two in the leap year 2012.
  death_date_text = "01/09/    ";
  current_header_copy.dataYear = "2009";
  EXPECT_EQ(stage_interval_code("2/28 TO 3/1"), "401");
  current_header_copy.dataYear = "2012";
  EXPECT_EQ(stage_interval_code("2/28 TO 3/1"), "402");
}

TEST_F(DurationsTest, WhatCannotBeCodedIs999) {
  // A fraction of zero, a fraction of more than two digits, a zero denominator, amounts that do
  // not fit 32 bits or a three-digit code, a unit that cannot be converted and a span of 200
  // years or more: never a division by zero, an overflow, or "-01".
  for (const char* text : {".0 YEAR", ".125 YEAR", "1/0 YEAR", "99999999999 DAYS", "99999999999 D-W", "5000 DAYS-WEEKS",
                           "200 SECONDS", "250 YEARS", "3000000 MONTHS"}) {
    IntervalText t(text);
    FixedText<3> codeText;
    EXPECT_EQ(interval_code(t, codeText), 999) << text;
    EXPECT_EQ(codeText.View(), "999") << text;
  }
}

TEST_F(DurationsTest, DurationPatterns) {
  struct Case {
    const char* text;
    int code;
  } cases[] = {
      {"1/2 YEAR", 206},     {".5 YEAR", 206},  {".75 YEAR", 212},     {"2 MONTHS-YEARS", 2},    {"YEARS-2 MONTHS", 99},
      {"2 YEARS-MONTHS", 2}, {"3 DAYS?", 403},  {"1-2 WEEKS TO", 302}, {"WEEKS", 399},           {"A FEW", 999},
      {"1/4 DAYS", 506},     {"0.5 YEAR", 206}, {"1.5 YEARS-", 1},     {"1/5/2009 2 DAYS", 402},
  };
  for (const Case& c : cases) {
    IntervalText t(c.text);
    EXPECT_EQ(duration_pattern_code(t), c.code) << c.text;
  }
}

TEST_F(DurationsTest, DateRanges) {
  struct Case {
    const char* text;
    int result;
    const char* first;
    const char* second;
  } cases[] = {
      {"1/5/2009 - 1/9/2009", 2, "01/05/2009", "01/09/2009"},
      {"1/5/2009 AT HOME", 1, "01/05/2009", ""},  // other words are skipped
      {"1/5/2009 2 DAYS", 0, "", ""},             // a unit word: no date
      {"5", 800, "", ""},
      {"1995", 1, "01/01/1995", ""},
      {"2009", 0, "", ""},  // the default year is no date
      {"45", 0, "", ""},
      {"10:30", 1, "10:30", ""},
      {"10:30 - 11:15", 0, "", ""},  // 30 and 11 are read as a month and day first
      {"JAN 5 2009", 1, "01/05/2009", ""},
      {"3/95", 1, "03/01/1995", ""},
      {"3/5/08", 1, "03/05/2008", ""},
      {"3-5", 1, "03/05/2009", ""},
  };
  for (const Case& c : cases) {
    IntervalText t(c.text);
    DateText first;
    DateText second;
    EXPECT_EQ(parse_date_range(t, first, second), c.result) << c.text;
    EXPECT_EQ(first.View(), c.first) << c.text;
    EXPECT_EQ(second.View(), c.second) << c.text;
  }
  // Without a year in the date of death the batch's data year is the default year.
  death_date_text = "01/09/0000";
  current_header_copy.dataYear = "1995";
  IntervalText t("1995");
  DateText first;
  DateText second;
  EXPECT_EQ(parse_date_range(t, first, second), 0);
}

TEST_F(DurationsTest, NormalizeDuration) {
  EXPECT_EQ(normalize_duration(4, 120), 204);
  EXPECT_EQ(normalize_duration(0, 150), 150);
  EXPECT_EQ(normalize_duration(0, 199), 199);
  EXPECT_EQ(normalize_duration(0, 200), -1);
  EXPECT_EQ(normalize_duration(3, 100), 1);
  EXPECT_EQ(normalize_duration(5, 100), 404);
  EXPECT_EQ(normalize_duration(6, 100), 501);
  EXPECT_EQ(normalize_duration(6, 1), -1);  // a minute or less
  EXPECT_EQ(normalize_duration(7, 5), -1);
  EXPECT_EQ(normalize_duration(4, -1), 499);
  EXPECT_EQ(normalize_duration(0, -1), 999);
  EXPECT_EQ(normalize_duration(6, 9'000'000'000'000'000'000LL), -1);
  // The bounds of the units: a year is 365 days, a month 30 days, a day 24 hours; hours and
  // minutes count only above one hour and one minute.
  struct Case {
    int unit;
    int64_t amount;
    int code;
  } cases[] = {
      {4, 364, 212}, {4, 365, 1},   {4, 366, 1},   {3, 52, 212},  {3, 53, 1},   {4, 29, 429},
      {4, 30, 201},  {6, 1439, 523}, {6, 1440, 401}, {6, 60, 660}, {6, 61, 501}, {6, 2, 602},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_duration(c.unit, c.amount), c.code) << c.unit << " " << c.amount;
}

TEST_F(DurationsTest, WordsAndUnits) {
  struct NumberCase {
    const char* word;
    int result;
    const char* after;
  } numbers[] = {{"TENDER", 1, "10"}, {"ZERO", 0, "ZERO"}, {"FORTY", 1, "40"}, {"EIGHTEEN", 1, "18"},
                 {"TWENTY", 1, "20"}, {"TWELVE", 1, "12"}, {"FIFTY", 1, "50"}, {"THIRTEEN", 1, "13"}};
  for (const NumberCase& c : numbers) {
    FixedText<47> w(c.word);
    EXPECT_EQ(number_word_value(w), c.result) << c.word;
    EXPECT_EQ(w.View(), c.after) << c.word;
  }
  EXPECT_EQ(month_number("SEPT"), 0);
  EXPECT_EQ(month_number("SEP"), 9);
  EXPECT_EQ(month_number("MAY"), 5);
  EXPECT_EQ(month_number("DECEMBER"), 12);
  EXPECT_EQ(month_number(""), 0);
  EXPECT_EQ(time_unit_class("WEEKS"), 3);
  EXPECT_EQ(time_unit_class("WEEK"), -1);
  EXPECT_EQ(time_unit_class("PREVIOUS"), 772);

  DateScan e;
  scan_date_text(e, "TWENTY FIVE YEARS, 3.5 YR.", 1);
  FixedText<kDateScanEntries> kinds;
  EXPECT_EQ(date_scan_kinds(e, kinds), "AU#.#U");  // the abbreviation's full stop is skipped
  EXPECT_EQ(e[0].value, 25);
  scan_date_text(e, "MARCH 5: TWO 99999999999", 0);
  EXPECT_EQ(date_scan_kinds(e, kinds), "##:#");
  EXPECT_EQ(e[0].value, 3);
  EXPECT_EQ(e[3].value, 2147483647);
  // Twenty-five entries at most.
  scan_date_text(e, "1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1", 1);
  EXPECT_EQ(date_scan_kinds(e, kinds).size(), 25u);
}

}  // namespace
}  // namespace plox
