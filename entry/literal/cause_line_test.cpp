#include "entry/literal/cause_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/base/strfuns.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/literal_test_support.h"
#include "entry/literal/token_list_test_support.h"

namespace plox {
namespace {

using testing_support::Render;
using testing_support::TestList;

// The modifier that the line (line code 1) got, "" when none.
std::string StoredModifier() { return std::string(line_groups[0].modifier.View()); }

// Line group 0 holds line Ib (code 1) with no modifier.
void ClearModifierOfLineOne() {
  reset_working_state();
  line_groups[0].text = "X";
  line_groups[0].line_code = 1;
}

// The whole line's token array, rendered.
std::string Rendered(TokenArray& tokens) {
  int32_t n = count_tokens(tokens);
  TokenList list(tokens, n);
  return Render(list);
}

class CauseLineTest : public testing_support::DictionaryTest {
 protected:
  CauseLineTest() {
    UseSampleTables();
    open_dictionary_tables();
    work_record.Clear();
    work_record.dateOfDeath = "01/09/2009";
    death_date_text = "01/09/2009";
    current_header_copy.Clear();
    current_header_copy.dataYear = "2009";
    reset_certificate_standardization();
    ClearModifier();
  }
  static void ClearModifier() { ClearModifierOfLineOne(); }
  ~CauseLineTest() override {
    reset_working_state();
    work_record.Clear();
    death_date_text.Clear();
    current_header_copy.Clear();
  }
};

TEST_F(CauseLineTest, TypicalLines) {
  struct Case {
    const char* line;
    const char* tokenStage;   // the token stage alone on the line as written
    const char* line_tokens;  // the whole standardization
    const char* interval;
    const char* modifier;  // stored for the line
  } cases[] = {
      {"ACUTE MYOCARDIAL INFARCTION", "ACUTE/1/1 MYOCARDIAL/5 INFARCTION/7", "ACUTE/1/1 MYOCARDIAL/5 INFARCTION/7", "",
       ""},
      {"PNEUMONIA 3 WEEKS", "PNEUMONIA/7 3/2/1 WEEKS/7/512", "PNEUMONIA/7", "3 WEEKS", "303"},
      {"HYPERTENSION MANY YEARS", "HYPERTENSION/7 MANY/7/512 YEARS/7/512", "HYPERTENSION/7", "MANY YEARS", "099"},
      {"CONGESTIVE HEART FAILURE, CHRONIC", "CONGESTIVE/2/1 HEART/5 FAILURE/7 COMMA/0 CHRONIC/1/1",
       "CONGESTIVE/2/1 HEART/5 FAILURE/7 CHRONIC/1/1", "", ""},
      {"SEPSIS DUE TO PNEUMONIA", "SEPSIS/7 DUE2/0 PNEUMONIA/7", "SEPSIS/7 DUE2/0 PNEUMONIA/7", "", ""},
      {"SEPSIS; PNEUMONIA", "SEPSIS/7 SEMCOL/0 PNEUMONIA/7", "SEPSIS/7 WITH/0 PNEUMONIA/7", "", ""},
      {"METASTATIC CARCINOMA OF LUNG", "METASTATIC/2 CARCINOMA/8 LUNG/5/1024", "METASTATIC/2 CARCINOMA/8 LUNG/5/1024",
       "", ""},
      {"PNEUMONIA 1/5/2009", "PNEUMONIA/7 1/2/1 SLASH/0 5/2/1 SLASH/0", "PNEUMONIA/7", "4 DAYS", "404"},
      {"10:30 CARDIAC ARREST", "10/2/1 SEMCOL/0 30/2/1 HEART/5/4 ARREST/2", "HEART/5/4 ARREST/2", "HOURS", "599"},
      {"MAY 5 2008 PNEUMONIA", "MAY/7/512 5/2/1 2008/2/1 PNEUMONIA/7", "PNEUMONIA/7", "8 MO", "208"},
      {"PREMATURITY 32 WEEKS", "PREMATURITY/7 32/2/1 WEEKS/7/512", "PREMATURITY/7 36/2/1 WEEKS/7/512", "", ""},
      {"BIRTH WEIGHT 5 LBS 8 OZ", "BIRTH/7/512 WEIGHT/7/512 5/2/1 LBS/7/512 8/2/1 OZ/7/512",
       "BIRTH/7/512 1000_-_2510_GRAMS/7/512", "", ""},
      {"BIRTH WEIGHT 5-6 LBS", "BIRTH/7/512 WEIGHT/7/512 5/2/1 -/2/1 6/2/1 LBS/7/512",
       "BIRTH/7/512 WEIGHT/7/512 5/2/1 -/2/1 6/2/1 LBS/7/512", "", ""},  // the DASH of a weight stays
      {"HIP FRACTURE DUE TO FALL", "HIP/5 FRACTURE/7/136 FALL/7/8", "HIP/5 FRACTURE/7/136 FALL/7/8", "", ""},
      {"C.O.P.D.", "COPD/7", "COPD/7", "", ""},
      {"CARCINOID", "CARCINOID/2", "CARCINOID/8", "", ""},  // no neoplasm word: it is one
      {"STREP PNEUMONIA", "STREP/3 PNEUMONIA/7", "STREP/7 PNEUMONIA/7", "", ""},
      {"NO PNEUMONIA", "", "", "", ""},
      {"1/5/2009", "1/2/1 SLASH/0 5/2/1 SLASH/0", "AND/0", "4 DAYS", "404"},
      {"SMALL BOWEL OBSTRUCTION SEC TO ADHESIONS", "SMALL/4 BOWEL/5 OBSTRUCTION/7 SEC2/0/512 ADHESIONS/7/512",
       "SMALL/4 BOWEL/5 OBSTRUCTION/7 SEC2/0 ADHESIONS/7/512", "", ""},
  };
  for (const Case& c : cases) {
    ClearModifier();
    TestList stage;
    standardize_tokens(c.line, stage.tokens, stage.count);
    EXPECT_EQ(Render(stage.list), c.tokenStage) << c.line;

    TokenArray tokens;
    IntervalText interval;
    standardize_cause_line(c.line, tokens, interval, 0, 1);
    EXPECT_EQ(Rendered(tokens), c.line_tokens) << c.line;
    EXPECT_EQ(interval.View(), c.interval) << c.line;
    EXPECT_EQ(StoredModifier(), c.modifier) << c.line;
  }
}

// The fixed rewrites of the last lines are kept: a line standardized again, after a few others
// or after more lines than are kept, gives what it gave the first time.
TEST_F(CauseLineTest, ALineStandardizedAgainGivesWhatItGaveTheFirstTime) {
  const std::vector<std::string> lines = {
      "SMALL BOWEL OBSTRUCTION SEC TO ADHESIONS", "HIV+ INFECTION", "GASTRO-INTESTINAL BLEED", "SEPSIS",
      "LCA METASTATIC", "PNEUMONIA", "FRACTURING HIP", "H38R WOUND", "DIS. LIVER", "", "ACCOMPANIED BY SEPSIS"};
  auto standardized = [&](const std::string& line) {
    ClearModifier();
    TokenArray tokens;
    IntervalText interval;
    standardize_cause_line(line, tokens, interval, 0, 1);
    return Rendered(tokens);
  };
  std::vector<std::string> first;
  for (const std::string& line : lines) first.push_back(standardized(line));
  EXPECT_EQ(first[0], "SMALL/4 BOWEL/5 OBSTRUCTION/7 SEC2/0 ADHESIONS/7/512");
  for (int round = 0; round < 3; ++round)
    for (size_t k = 0; k < lines.size(); ++k) {
      const size_t j = round == 1 ? lines.size() - 1 - k : k;
      EXPECT_EQ(standardized(lines[j]), first[j]) << lines[j];
      if (round == 2) {
        EXPECT_EQ(standardized(lines[j]), first[j]) << lines[j];  // straight after itself
      }
    }
}

TEST_F(CauseLineTest, TheIntervalSearchIsForTheLineCodingOnly) {
  TokenArray tokens;
  IntervalText interval;
  standardize_cause_line("PNEUMONIA 3 WEEKS", tokens, interval, 1, 0);  // the line splitter
  EXPECT_EQ(Rendered(tokens), "PNEUMONIA/7 3/2/1 WEEKS/7/512");
  EXPECT_TRUE(interval.Empty());

  IntervalText given("2 DAYS ");  // an interval field of its own: trimmed, and the line keeps its words
  standardize_cause_line("PNEUMONIA 3 WEEKS", tokens, given, 0, 0);
  EXPECT_EQ(Rendered(tokens), "PNEUMONIA/7 3/2/1 WEEKS/7/512");
  EXPECT_EQ(given.View(), "2 DAYS");
  EXPECT_EQ(StoredModifier(), "");
}

TEST_F(CauseLineTest, IntervalFromLineText) {
  struct Case {
    const char* line;
    const char* after;
    const char* interval;
  } cases[] = {
      {"PNEUMONIA 1/5/2009", "PNEUMONIA", "4 DAYS"},
      {"1/5 PNEUMONIA 1/5", "PNEUMONIA", "4 DAYS"},        // a/b in the year of death, every occurrence
      {"PNEUMONIA 3/2008", "PNEUMONIA", "10 MO"},          // a/b with b a year
      {"PNEUMONIA 13/5/2009", "PNEUMONIA 13/5/2009", ""},  // not a valid date
      {"PNEUMONIA 1/5/2010", "PNEUMONIA 1/5/2010", ""},    // in the future
      {"PNEUMONIA 1/15/2009", "PNEUMONIA 1/15/2009", ""},  // after the date of death: no interval
      {"AT 10:30 FELL", "AT  FELL", "HOURS"},
      {"AT 25:30 FELL", "AT 25:30 FELL", ""},                      // not a clock time
      {"PNEUMONIA 1/5/2009/2010", "PNEUMONIA 1/5/2009/2010", ""},  // more than ten characters
      {"1/5/2009", "AND", "4 DAYS"},
  };
  for (const Case& c : cases) {
    PhraseText line(c.line);
    IntervalText interval;
    interval_from_line_text(line, interval);
    EXPECT_EQ(line.View(), c.after) << c.line;
    EXPECT_EQ(interval.View(), c.interval) << c.line;
  }
}

TEST_F(CauseLineTest, IntervalFromTokens) {
  struct Case {
    const char* tokens;
    const char* after;
    const char* interval;
  } cases[] = {
      {"PNEUMONIA/7 3/2 WEEKS/7", "PNEUMONIA/7", "3 WEEKS"},
      {"PNEUMONIA/7 WEEKS/7", "PNEUMONIA/7", "WEEKS"},
      {"WEEKS/7 PNEUMONIA/7", "WEEKS/7 PNEUMONIA/7", ""},                           // not the first token
      {"PNEUMONIA/7 3/2 WEEKS/7 2/2 DAYS/7", "PNEUMONIA/7 2/2 DAYS/7", "3 WEEKS"},  // only the first unit
      {"PNEUMONIA/7 3/2 WEEKS/7 GESTATION/7", "PNEUMONIA/7 3/2 WEEKS/7 GESTATION/7", ""},
      {"SEC/2 TO/0 FALL/7", "DUE2/0 TO/0 FALL/7", ""},
      {"SECOND/2 FALL/7", "SECOND/2 FALL/7", ""},
  };
  for (const Case& c : cases) {
    TestList t(c.tokens);
    IntervalText interval;
    const int n = interval_from_unit_tokens(t.tokens, interval, t.count);
    t.count = n;
    EXPECT_EQ(Render(t.list), c.after) << c.tokens;
    EXPECT_EQ(interval.View(), c.interval) << c.tokens;
  }

  struct DateCase {
    const char* tokens;
    const char* after;
    const char* interval;
  } dates[] = {
      {"MAY/7 5/2 2008/2 PNEUMONIA/7", "PNEUMONIA/7", "8 MO"},
      {"PNEUMONIA/7 2008/2 MAY/7 5/2", "PNEUMONIA/7", "8 MO"},  // the year first, then the day
      {"DEC/7 2008/2 X/7", "X/7", "1 MO"},                      // a missing day is 1
      {"JAN/7 5/2 X/7", "X/7", "4 DAYS"},                       // a missing year is the year of death
      {"MAY/7 2010/2 40/2", "", ""},                            // not valid: the words still go
      {"PNEUMONIA/7 5/2", "PNEUMONIA/7 5/2", ""},               // no month
  };
  for (const DateCase& c : dates) {
    TestList t(c.tokens);
    IntervalText interval;
    t.count = interval_from_date_tokens(t.tokens, interval, t.count);
    EXPECT_EQ(Render(t.list), c.after) << c.tokens;
    EXPECT_EQ(interval.View(), c.interval) << c.tokens;
  }
}

TEST_F(CauseLineTest, GestationAndBirthWeight) {
  struct Case {
    const char* tokens;
    const char* after;
  } cases[] = {
      {"PREMATURITY/7 32/2 WEEKS/7", "PREMATURITY/7 36/2 WEEKS/7"},
      {"6/2 MONTHS/7 GESTATION/7", "27/2 WEEKS/7 GESTATION/7"},  // 25 weeks
      {"40/2 WEEKS/7 GESTATION/7", "40/2 WEEKS/7 GESTATION/7"},
      {"WEEKS/7 32/2 PREMATURE/7", "36/2 WEEKS/7 PREMATURE/7"},  // a unit before its number: swapped first
      {"PREMATURE/7 100/2 DAYS/7 2/2 WEEKS/7", "PREMATURE/7 27/2 WEEKS/7 2/2 WEEKS/7"},
      {"PREMATURE/7 3/2 DAYS/7 30/2 WEEKS/7", "PREMATURE/7 3/2 DAYS/7 30/2 WEEKS/7"},  // the first unit decides
      // The bounds of the two classes: 8 to 27 weeks, 28 to 36 weeks.
      {"PREMATURITY/7 7/2 WEEKS/7", "PREMATURITY/7 7/2 WEEKS/7"},
      {"PREMATURITY/7 8/2 WEEKS/7", "PREMATURITY/7 27/2 WEEKS/7"},
      {"PREMATURITY/7 27/2 WEEKS/7", "PREMATURITY/7 27/2 WEEKS/7"},
      {"PREMATURITY/7 28/2 WEEKS/7", "PREMATURITY/7 36/2 WEEKS/7"},
      {"PREMATURITY/7 36/2 WEEKS/7", "PREMATURITY/7 36/2 WEEKS/7"},
      {"PREMATURITY/7 37/2 WEEKS/7", "PREMATURITY/7 37/2 WEEKS/7"},
      {"PREMATURE/7 55/2 DAYS/7", "PREMATURE/7 55/2 DAYS/7"},     // 7 weeks
      {"PREMATURE/7 56/2 DAYS/7", "PREMATURE/7 27/2 WEEKS/7"},    // 8 weeks
      {"PREMATURE/7 189/2 DAYS/7", "PREMATURE/7 27/2 WEEKS/7"},   // 27 weeks
      {"PREMATURE/7 196/2 DAYS/7", "PREMATURE/7 36/2 WEEKS/7"},   // 28 weeks
      {"PREMATURE/7 258/2 DAYS/7", "PREMATURE/7 36/2 WEEKS/7"},   // 36 weeks
      {"PREMATURE/7 259/2 DAYS/7", "PREMATURE/7 259/2 DAYS/7"},   // 37 weeks
      {"GESTATION/7 9/2 MONTHS/7", "GESTATION/7 9/2 MONTHS/7"},   // 38 weeks
      {"GESTATION/7 8/2 MONTHS/7", "GESTATION/7 36/2 WEEKS/7"},   // 34 weeks
      {"BIRTH/7 WEIGHT/7 5/2 LBS/7 8/2 OZ/7", "BIRTH/7 1000_-_2510_GRAMS/7"},
      {"BIRTH/7 WEIGHT/7 5/2 LBS/7 9/2 OZ/7", "BIRTH/7 WEIGHT/7 5/2 LBS/7 9/2 OZ/7"},
      {"BIRTH/7 WEIGHT/7 20/2 OZ/7", "BIRTH/7 250_-_999_GRAMS/7"},  // 1 pound 4 ounces
      // Ounces above 16 are carried into pounds, 16 are not.
      {"BIRTH/7 WEIGHT/7 1/2 LB/7 16/2 OZ/7", "BIRTH/7 250_-_999_GRAMS/7"},
      {"BIRTH/7 WEIGHT/7 1/2 LB/7 17/2 OZ/7", "BIRTH/7 1000_-_2510_GRAMS/7"},  // 2 pounds 1 ounce
      {"BABY/7 800/2 GRAMS/7", "BABY/7 250_-_999_GRAMS/7"},
      {"BABY/7 3000/2 GRAMS/7", "BABY/7 3000/2 GRAMS/7"},
      {"PREMIE/7 BABY/7 2000/2 GRAMS/7 HYPOXIA/7", "PREMIE/7 WITH/0 1000_-_2510_GRAMS/7 WITH/0 HYPOXIA/7"},
      {"BIRTH/7 WEIGHT/7 LBS/7", "BIRTH/7 WEIGHT/7 LBS/7"},  // no weight given
      {"5/2 LBS/7", "5/2 LBS/7"},                            // no weight word
  };
  for (const Case& c : cases) {
    TestList t(c.tokens);
    gestation_weight_rule(t.list);
    EXPECT_EQ(Render(t.list), c.after) << c.tokens;
  }
}

TEST_F(CauseLineTest, SeparatorsAndCategoryThree) {
  struct Case {
    const char* tokens;
    const char* after;
  } cases[] = {
      {"PNEUMONIA/7 COMMA/0 SEPSIS/7", "PNEUMONIA/7 COMMA/0 SEPSIS/7"},
      {"PNEUMONIA/7 DASH/0 SEPSIS/7", "PNEUMONIA/7 COMMA/0 SEPSIS/7"},
      {"HEART/5 SLASH/0 LUNG/5 FAILURE/7", "HEART/5 COMMA/0 LUNG/5 FAILURE/7"},
      {"COCAINE/2/2 SLASH/0 HEROIN/2/2", "COCAINE/2/2 COMMA/0 HEROIN/2/2"},
      {"PNEUMONIA/7 OF/0 LUNG/5", "PNEUMONIA/7 LUNG/5"},
      {"PNEUMONIA/7 DOT/0 DASH/0 LUNG/5", "PNEUMONIA/7 LUNG/5"},  // the next one is examined in its place
      {"COMMA/0 PNEUMONIA/7", "COMMA/0 PNEUMONIA/7"},             // neither end goes
      {"PNEUMONIA/7 DOT/0", "PNEUMONIA/7 DOT/0"},
      {"HISTORY/2 OF/0 FALL/7", "HISTORY/2 OF/0 FALL/7"},
      {"X/7 HX/2 DASH/0 Y/7", "X/7 HX/2 DASH/0 Y/7"},
      {"X/7 SEMCOL/0 Y/7", "X/7 WITH/0 Y/7"},
  };
  for (const Case& c : cases) {
    TestList t(c.tokens);
    normalize_separators(t.list);
    EXPECT_EQ(Render(t.list), c.after) << c.tokens;
  }

  TokenWord word;
  int nine = 0;
  int three = 0;
  TestList strep("FEVER/7 STREP/3 PNEUMONIA/7 STAPH/3");
  resolve_category_three(strep.list, word, nine, three);
  EXPECT_EQ(Render(strep.list), "FEVER/7 STREP/7 PNEUMONIA/7 STAPH/7");
  EXPECT_EQ(three, 1);
  EXPECT_EQ(first_category3_index, 1);
  EXPECT_EQ(nine, -1);
  TestList infection("STREP/3 INFECTION/9");
  resolve_category_three(infection.list, word, nine, three);
  EXPECT_EQ(Render(infection.list), "STREP/3 INFECTION/9");
  EXPECT_EQ(word.View(), "INFECTION");
  EXPECT_EQ(nine, 1);
  TestList none("PNEUMONIA/7");
  resolve_category_three(none.list, word, nine, three);
  EXPECT_EQ(first_category3_index, -1);
}

TEST_F(CauseLineTest, TheFirstCategoryThreeIsNotedForTheNextLine) {
  TokenArray tokens;
  IntervalText interval;
  standardize_cause_line("PNEUMONIA", tokens, interval, 0, 0);
  EXPECT_EQ(first_category3_index, -1);  // carried to the next line of the certificate
  standardize_cause_line("FEVER STREP", tokens, interval, 0, 1);
  EXPECT_EQ(first_category3_index, 1);
}

// What standardizing a line left in the tokens and the engine.
struct LineOutcome {
  std::string tokens;
  std::string interval;
  std::string modifier;
  std::string date;
  int32_t category3 = 0;
  bool suspended = false;
  bool category3Read = false;
  bool operator==(const LineOutcome&) const = default;
};
std::ostream& operator<<(std::ostream& out, const LineOutcome& o) {
  return out << "[" << o.tokens << "] interval [" << o.interval << "] modifier [" << o.modifier << "] date ["
             << o.date << "] category3 " << o.category3 << (o.suspended ? " suspended" : "")
             << (o.category3Read ? " read" : "");
}

// The state a line is standardized from: the line before left this category-3 index, no line
// suspended the external-cause pass, an earlier line found a date, no modifier is stored.
void StartFrom(int32_t category3, uint32_t flags) {
  ClearModifierOfLineOne();
  first_category3_index = category3;
  first_category3_index_read = false;
  external_cause_suspended = false;
  found_date_text = "12/31/1999";
  work_record.flags = static_cast<int32_t>(flags);
}

// A line as the joiner standardizes it (no interval search), taken over by a coding pass that
// standardizes the same text: whether or not it is taken over, the pass's tokens, interval text,
// stored modifier and engine state are what standardizing the line again gives. The cases reach
// each way: an interval field given, none given and the interval in the tokens or nowhere, the
// interval in the line's text, a date the token stage found, a prompt answer, a phrase rule that
// read the category-3 index of the line before (alike and not), other record flags, another text.
TEST_F(CauseLineTest, ALineTakenOverFromTheJoinerIsStandardizedAsItWouldBeAgain) {
  struct Case {
    const char* recorded;  // the line the joiner standardized
    const char* coded;     // the line the pass standardizes
    const char* interval;  // the pass's interval field
    int32_t category3Before;  // left by the line before, when recorded and when coded
    int32_t category3Now;
    uint32_t flagsNow;  // the record's flags when coded (0 when recorded)
    bool takenOver;
  } cases[] = {
      {"PNEUMONIA 3 WEEKS", "PNEUMONIA 3 WEEKS", "2 DAYS", -1, -1, 0, true},
      {"PNEUMONIA 3 WEEKS", "PNEUMONIA 3 WEEKS", "", -1, 1, 0, true},
      {"MAY 5 2008 PNEUMONIA", "MAY 5 2008 PNEUMONIA", "", 1, -1, 0, true},
      {"SMALL BOWEL OBSTRUCTION SEC TO ADHESIONS", "SMALL BOWEL OBSTRUCTION SEC TO ADHESIONS", "", 0, 0, 0, true},
      {"ACUTE PNEUMONIA 1-5-2009", "ACUTE PNEUMONIA 1-5-2009", "", -1, -1, 0, true},
      {"ACUTE PNEUMONIA 1-5-2009", "ACUTE PNEUMONIA 1-5-2009", "3 DAYS", -1, -1, 0, true},
      {">SUI STREP PNEUMONIA", ">SUI STREP PNEUMONIA", "1 HOUR", -1, -1, 0, true},
      {"SEPTIC SHOCK", "SEPTIC SHOCK", "1 HOUR", 1, 0, 0, true},
      {"SEPTIC SHOCK", "SEPTIC SHOCK", "", -1, -1, 0, true},
      {"SEPTIC SHOCK", "SEPTIC SHOCK", "1 HOUR", 1, -1, 0, false},
      {"SEPTIC SHOCK", "SEPTIC SHOCK", "", -1, 0, 0, false},
      {"PNEUMONIA 1/5/2009", "PNEUMONIA 1/5/2009", "", -1, -1, 0, false},
      {"10:30 CARDIAC ARREST", "10:30 CARDIAC ARREST", "", -1, -1, 0, false},
      {"10:30 CARDIAC ARREST", "10:30 CARDIAC ARREST", "1 HOUR", -1, -1, 0, true},
      {"PNEUMONIA", "PNEUMONIA", "", -1, -1, kCertContinuedIb, false},
      {"PNEUMONIA", "PNEUMONIA 3 WEEKS", "", -1, -1, 0, false},
  };
  auto outcome = [](const TokenArray& tokens, const IntervalText& interval) {
    TokenArray copy = tokens;
    return LineOutcome{Rendered(copy), interval.Str(),    StoredModifier(),          found_date_text.Str(),
                       first_category3_index, external_cause_suspended, first_category3_index_read};
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.coded) + " / interval [" + c.interval + "]";
    // The joiner's standardization is the line splitter's (no interval search).
    StartFrom(c.category3Before, 0);
    StandardizedLine done;
    standardize_line_recorded(c.recorded, done, 1);
    const LineOutcome recorded = outcome(done.tokens, IntervalText());
    StartFrom(c.category3Before, 0);
    TokenArray split;
    IntervalText none;
    standardize_cause_line(c.recorded, split, none, 1, 1);
    EXPECT_EQ(recorded, outcome(split, IntervalText())) << label;

    StartFrom(c.category3Now, c.flagsNow);
    TokenArray tokens;
    IntervalText interval(c.interval);
    EXPECT_EQ(standardize_cause_line_as(done, c.coded, tokens, interval, 1), c.takenOver) << label;
    const LineOutcome taken = outcome(tokens, interval);
    StartFrom(c.category3Now, c.flagsNow);
    TokenArray again;
    IntervalText againInterval(c.interval);
    standardize_cause_line(c.coded, again, againInterval, 0, 1);
    EXPECT_EQ(taken, outcome(again, againInterval)) << label;
  }
  work_record.flags = 0;
  external_cause_suspended = false;
}

}  // namespace
}  // namespace plox
