/*
 * Runs whole records through the conversion harness and checks what the recodes leave behind: the
 * number and status of each term, the messages, the rule counts and the sex in the header. Most
 * checks are rows of one table, which a single test runs under both table sets. The other tests
 * look at what a row cannot show: the entry made after a duration recode, the flag that blocks a
 * second newborn recode, and a cycle of recodes that fills the entry table. The last test calls
 * the two minute functions directly, without a record.
 */
#include "converter/pass2/ConvertErn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/convert_record_harness.h"

namespace plox::vorel200 {
namespace {

using testing_support::ConvertRecordHarness;
using testing_support::Pass2In;

// One input term, handed to the harness in this field order. An empty duration stands for a term
// with no stated duration.
struct TermOf {
  int line;
  int term;
  std::string ern;
  std::string duration;
};
// The expected cell after conversion: six characters of number, then one of status, so "6000110"
// is number 600011 with status 0.
struct CellIs {
  int line;
  int term;
  std::string cell;  // entity number and status
};
// The expected value of a rule's counter after the one record of the case. A count of 0 is a real
// check: it proves that the rule was not counted.
struct RuleIs {
  std::string name;
  long count;
};

// One record and what it must become. The cells, messages and rules are checked only as far as
// they are listed, so an empty list checks nothing; the sex is compared in every case.
struct RecodeCase {
  std::string name;
  std::vector<TermOf> terms;
  // The first character is the unit and the other three the number: "1065" is 65 years, "2006" 6
  // months, "3004" 4 weeks, "4010" 10 days, "5012" 12 hours and "6030" 30 minutes.
  std::string age = "1065";
  std::string sex = "M";
  std::vector<CellIs> cells;
  std::vector<std::string> messages;  // each among the record's .2MS lines
  std::vector<RuleIs> rules;
  // Must be given whenever the record is not male at the end: 'F' for the female decedent, 'U' for
  // the case whose recode changes the sex to unknown.
  char sexAfter = 'M';
};

// The rows come in groups by kind of recode, and a row that recodes usually stands near one that
// just misses. For the newborn pair, an age of 4 weeks is 40320 minutes; a duration of 2 weeks
// (20160) leaves 20160, under the 40320 minutes of 28 days, while duration 000 takes nothing off
// and the number stays. The list is static, so it is built once and the returned reference stays
// valid for both passes over it.
const std::vector<RecodeCase>& RecodeCases() {
  static const std::vector<RecodeCase> cases = {
      {"female-only term of a male decedent takes the male number",
       {{1, 1, "600010", ""}},
       "1065",
       "M",
       {{1, 1, "6000110"}},
       {"                 RESELECT ER# 600011 BASED UPON SEX"},
       {{"SEX: RECODE FOR MALE", 1}}},
      {"female-only term of a female decedent stays", {{1, 1, "600010", ""}}, "1065", "F", {{1, 1, "6000100"}}, {}, {{"SEX: RECODE FOR MALE", 0}}, 'F'},
      {"male number 200000 changes the sex to unknown once",
       {{1, 1, "600012", ""}},
       "1065",
       "M",
       {{1, 1, "6000120"}},
       {"                 RESELECT ER# 600012 BASED UPON SEX",
        "                CHANGED SEX TO UNKNOWN BASED UPON ER# 600012"},
       {{"SEX: RECODE FOR MALE", 1}},
       'U'},
      {"acute duration 702", {{1, 1, "600020", "702"}}, "1065", "M", {{1, 1, "6000210"}},
       {"                 RESELECT ER# 600021 BASED UPON DURATION"}, {{"DURATION: STATED AS ACUTE", 1}}},
      {"acute selector without 702 stays", {{1, 1, "600020", "302"}}, "1065", "M", {{1, 1, "6000200"}}, {},
       {{"DURATION: STATED AS ACUTE", 0}}},
      {"four weeks or less, 302", {{1, 1, "600023", "302"}}, "1065", "M", {{1, 1, "6000210"}}, {},
       {{"DURATION: STATED 4 WEEKS OR LESS", 1}}},
      {"four weeks or less, hours", {{1, 1, "600023", "512"}}, "1065", "M", {{1, 1, "6000210"}}, {},
       {{"DURATION: STATED 4 WEEKS OR LESS", 1}}},
      {"four weeks or less does not take 305", {{1, 1, "600023", "305"}}, "1065", "M", {{1, 1, "6000230"}}, {}, {}},
      {"chronic 772", {{1, 1, "600024", "772"}}, "1065", "M", {{1, 1, "6000250"}}, {},
       {{"DURATION: STATED AS CHRONIC", 1}}},
      {"more than four weeks, 5 years", {{1, 1, "600026", "005"}}, "1065", "M", {{1, 1, "6000250"}}, {},
       {{"DURATION: STATED MORE THAN 4 WEEKS", 1}}},
      {"more than four weeks, 305", {{1, 1, "600026", "305"}}, "1065", "M", {{1, 1, "6000250"}}, {},
       {{"DURATION: STATED MORE THAN 4 WEEKS", 1}}},
      {"more than four weeks does not take 000 or 201", {{1, 1, "600026", "000"}, {1, 2, "600026", "200"}}, "1065", "M",
       {{1, 1, "6000260"}, {1, 2, "6000260"}}, {}, {{"DURATION: STATED MORE THAN 4 WEEKS", 0}}},
      {"newborn, age 304 and duration 302",
       {{1, 1, "600030", "302"}},
       "3004",
       "M",
       {{1, 1, "6000310"}},
       {"                 RESELECT ER# 600031 BASED UPON AGE"},
       {{"NEWBORN: AGE LESS THAN 28 DAYS", 1}}},
      {"newborn, age 304 and duration 000 tries the other recodes", {{1, 1, "600030", "000"}}, "3004", "M",
       {{1, 1, "6000300"}}, {}, {{"NEWBORN: AGE LESS THAN 28 DAYS", 0}}},
      {"newborn, age in hours whatever the duration", {{1, 1, "600030", "099"}}, "5012", "M", {{1, 1, "6000310"}}, {},
       {{"NEWBORN: AGE LESS THAN 28 DAYS", 1}}},
      {"newborn, age in minutes", {{1, 1, "600030", "999"}}, "6030", "M", {{1, 1, "6000310"}}, {}, {}},
      {"newborn, age of 10 days", {{1, 1, "600030", ""}}, "4010", "M", {{1, 1, "6000310"}}, {}, {}},
      {"newborn, 701 with a P target", {{1, 1, "600030", "701"}}, "1065", "M", {{1, 1, "6000310"}}, {}, {}},
      {"newborn, 701 with a target not beginning P reverts",
       {{1, 1, "600032", "701"}},
       "1065",
       "M",
       {{1, 1, "6000320"}},
       {"                 RESELECT ER# 600033 BASED UPON AGE", "   AGE RECODE NOT A P-CODE. REVERT TO ER# 600032"},
       {{"NEWBORN: AGE LESS THAN 28 DAYS", 1}}},
      {"newborn, 65 years and 60 years of duration leave more than 28 days", {{1, 1, "600030", "060"}}, "1065", "M",
       {{1, 1, "6000300"}}, {}, {}},
      {"adult at 65 years counts the rules of every age slot",
       {{1, 1, "600034", ""}},
       "1065",
       "M",
       {{1, 1, "6000350"}},
       {"                 RESELECT ER# 600035 BASED UPON AGE"},
       {{"ADULT: AGE AT LEAST 2 YEARS", 1},
        {"INFANT: AGE LESS THAN 1 YEAR", 1},
        {"CONGENITAL: AGE LESS THAN 2 YEARS", 1},
        {"CHILD: AGE LESS THAN 18 YEARS", 1}}},
      {"infant at 6 months", {{1, 1, "600034", ""}}, "2006", "M", {{1, 1, "6000360"}}, {}, {}},
      // The infant recode takes age numbers 201 to 211; at 212 the congenital age recode follows.
      {"infant at 11 months", {{1, 1, "600034", ""}}, "2011", "M", {{1, 1, "6000360"}}, {}, {}},
      {"congenital age at 12 months", {{1, 1, "600034", ""}}, "2012", "M", {{1, 1, "6000370"}}, {}, {}},
      {"congenital age at 1 year", {{1, 1, "600034", ""}}, "1001", "M", {{1, 1, "6000370"}}, {}, {}},
      // An entry with infant and child recodes only: the child recode takes ages 1 to 17 years
      // and every age in months or less.
      {"child at 17 years",
       {{1, 1, "600039", ""}},
       "1017",
       "M",
       {{1, 1, "6000380"}},
       {"                 RESELECT ER# 600038 BASED UPON AGE"},
       {{"INFANT: AGE LESS THAN 1 YEAR", 1}, {"CHILD: AGE LESS THAN 18 YEARS", 1}, {"CONGENITAL: AGE LESS THAN 2 YEARS", 0}}},
      {"child at 1 year", {{1, 1, "600039", ""}}, "1001", "M", {{1, 1, "6000380"}}, {}, {}},
      {"child at 12 months", {{1, 1, "600039", ""}}, "2012", "M", {{1, 1, "6000380"}}, {}, {}},
      {"no age recode at 18 years", {{1, 1, "600039", ""}}, "1018", "M", {{1, 1, "6000390"}}, {},
       {{"CHILD: AGE LESS THAN 18 YEARS", 0}}},
      {"congenital, duration 701",
       {{1, 1, "600040", "701"}},
       "1065",
       "M",
       {{1, 1, "6000410"}},
       {"                 RESELECT ER# 600041 AS CONGENITAL"},
       {{"CONGENITAL: DURATION EQUAL AGE", 1}}},
      {"congenital, duration equal to the age", {{1, 1, "600040", "065"}}, "1065", "M", {{1, 1, "6000410"}}, {},
       {{"CONGENITAL: DURATION EQUAL AGE", 1}}},
      {"congenital, duration 099 at age 99 stays", {{1, 1, "600040", "099"}}, "1099", "M", {{1, 1, "6000400"}}, {},
       {{"CONGENITAL: DURATION EQUAL AGE", 0}}},
      {"congenital, duration greater than the age",
       {{1, 1, "600040", "020"}},
       "1010",
       "M",
       {{1, 1, "6000410"}},
       {"   DURATION GREATER THAN AGE.  CONDITION CONGENITAL"},
       {{"CONGENITAL: DURATION EQUAL AGE", 1}}},
      {"congenital, the condition above is congenital", {{1, 1, "600042", ""}, {2, 1, "600040", ""}}, "1065", "M",
       {{1, 1, "6000420"}, {2, 1, "6000410"}}, {}, {{"CONGENITAL: ABOVE CONDITION CONGENITAL", 1}}},
      {"congenital, on line 1 nothing above", {{1, 1, "600040", ""}}, "1065", "M", {{1, 1, "6000400"}}, {}, {}},
      {"R97 twice in Part I and once in Part II",
       {{1, 1, "600050", ""}, {2, 1, "600050", ""}, {10, 1, "600050", ""}},
       "1065",
       "M",
       // The output phase clears the number of the deleted term and keeps its status.
       {{1, 1, "6000500"}, {2, 1, "0000001"}, {10, 1, "6000500"}},
       {"                 DELETE ER# 600050 AS REPETITIVE UNKNOWN"},
       {}},
  };
  return cases;
}

// The recodes read only the numbers and flags both table sets hold: each set gives the same result.
TEST(ConvertErn, RecodesBySexDurationCongenitalConditionAndAge) {
  for (bool twoK8 : {true, false}) {
    for (const RecodeCase& c : RecodeCases()) {
      SCOPED_TRACE(c.name + (twoK8 ? " (2K8)" : " (W99)"));
      // A new harness for each case and table set: the rule counts are compared for equality, so
      // counts or messages left by an earlier case would break them.
      ConvertRecordHarness h;
      h.p->use2K8 = twoK8;
      Pass2In in;
      in.Set("age", c.age).Set("sex", c.sex);
      for (const TermOf& t : c.terms) in.Term(t.line, t.term, t.ern, t.duration);
      h.Convert(in);
      for (const CellIs& cell : c.cells) EXPECT_EQ(h.Cell(cell.line, cell.term), cell.cell) << h.Describe();
      for (const std::string& m : c.messages) EXPECT_TRUE(h.HasMessage(m)) << m << "\n" << h.Describe();
      for (const RuleIs& r : c.rules) EXPECT_EQ(h.Rule(r.name), r.count) << r.name;
      EXPECT_EQ(h.Rec().header.sex, c.sexAfter);
    }
  }
}

// The recode makes ConvertTerm go round twice: entry 1 is read for 600020, duration 702 selects
// 600021, and entry 2 is read for that number. The raised duration flag then makes ConvertTerm
// write zeros over the six late-effect columns of entry 2.
TEST(ConvertErn, TheEntryAfterADurationRecodeHasItsLateEffectNumberCleared) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "600020", "702"));
  // An assert and not an expectation, because the lines below read entry 2.
  ASSERT_EQ(h.Rec().entries.Count(), 2) << h.Describe();
  EXPECT_EQ(h.Index(1, 1), 2);
  EXPECT_EQ(EntryNumber(h.Rec().entries.At(2), entry::kErn), "600021");
  EXPECT_EQ(EntryNumber(h.Rec().entries.At(2), entry::kLateEffectRecode), "000000");
  // The flag is used up in the round that clears the columns; left at '1' it would also clear the
  // number of the next entry read.
  EXPECT_EQ(h.Rec().conversion.durationReselect, '0');
}

// Duration 701 selects 600033, whose code is not a P code, so the term goes back to 600032.
// Reading 600032 again meets the same duration, and without a block for the term the same recode
// would be chosen over and over.
TEST(ConvertErn, AReversedNewbornRecodeIsNotTriedAgainForTheTerm) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "600032", "701"));
  // The term's entry, the newborn target read and reverted to the old number's second entry.
  EXPECT_EQ(h.Rec().entries.Count(), 2) << h.Describe();
  EXPECT_EQ(h.Index(1, 1), 2);
  EXPECT_EQ(EntryNumber(h.Rec().entries.At(2), entry::kErn), "600032");
  // The block is lowered again by the end, so that it does not carry over to a following term of
  // the record.
  EXPECT_EQ(h.Rec().conversion.newbornRevert, '0');
}

// The numbers reached from 600100 with duration 302 lead back to one another, so each round of
// ConvertTerm asks for one more entry. That loop has no counter of its own; the size of the entry
// table is what ends it.
TEST(ConvertErn, ACycleOfRecodesInTheTableEndsWithTheEntryTableAndReasonNine) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Set("sex", "M").Term(1, 1, "600100", "302").Term(1, 2, "093870"));
  // A count equal to the table size shows that the loop ran until the table was full and did not
  // stop earlier because no recode applied.
  EXPECT_EQ(h.Rec().entries.Count(), kEntryTableSize);
  EXPECT_EQ(h.Index(1, 1), 0) << "the term that would need a 144th entry keeps none";
  EXPECT_EQ(h.Index(1, 2), 0) << "nor does any later term";
  bool reason9 = false;
  // Looks for the reason's own text inside each message, so the test does not depend on what else
  // the message line holds.
  for (const std::string& m : h.Messages()) reason9 = reason9 || m.find(RejectReasonText(9)) != std::string::npos;
  EXPECT_TRUE(reason9);
  EXPECT_EQ(h.Rec().OutputAt(43), '3');
}

// For units other than years the hundreds digit of the age number repeats the unit: 304 is 4
// weeks, 4 * 7 * 1440 = 40320. Durations are read the same way, unit first: "302" is 2 weeks, 2 *
// 10080 = 20160.
TEST(ConvertErn, MinutesOfAgeAndDuration) {
  EXPECT_EQ(AgeMinutes('3', 304), 40320);
  // In years the hundreds digit is part of the age: 102 years are 2 * 525600 plus 100 * 525600
  // minutes, with 365 days to a year.
  EXPECT_EQ(AgeMinutes('1', 102), 2 * 525600 + 52560000);
  // An age in hours counts as 0 minutes, whereas a duration in hours is converted, as "599" below
  // shows with its 60.
  EXPECT_EQ(AgeMinutes('5', 512), 0);
  EXPECT_EQ(DurationMinutes("302"), 20160);
  EXPECT_EQ(DurationMinutes("599"), 60) << "99 counts as 1";
  EXPECT_EQ(DurationMinutes("630"), 30);
  // A blank duration gives 0, so it takes nothing off an age.
  EXPECT_EQ(DurationMinutes("   "), 0);
}

}  // namespace
}  // namespace plox::vorel200
