/*
 * Runs the E-code rules on small prepared records and checks the resulting code, the echo flag and
 * the messages. The table of cases goes through RunECodeRules, which applies the rules one after
 * another to a single output code, so a case also shows that the later rules leave an earlier
 * result alone. Separate tests cover what a single code cannot show: the manner kept in the
 * header, failed look-ups, the age of an injury, the N-code step and the number ranges. The
 * look-ups depend on the table contents that the test support supplies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "converter/pass2/output_phase_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::OutputPhaseTest;
using testing_support::Pass2In;

// Serves mostly as a negative check: a case that expects no change must still have found its code
// in the table.
constexpr std::string_view kReason8 = "*ERROR: ECCVTIN LOOKUP NOT FOUND ERROR";

// The E-code rules in the order the output phase runs them on a kept code.
void RunECodeRules(TPass200& p) {
  // The late effect comes first, so the manner and place rules see the code it leaves behind.
  UseLateEffectECode(p);
  // An answer of 0 hands the homicide conversion to the caller. For the numbers where the manner
  // rule has already made it, the answer is 1 and it is not run twice.
  if (RecodeECodeByManner(p) == 0 && p.rec.header.manner == 'H') RecodeHomicideECode(p);
  AssumeOnRoad(p);
  AssumeOffRoad(p);
  RecodeV899(p);
}

struct ECodeCase {
  const char* name;
  char manner;
  const char* age;  // the four-character age code
  const char* place;
  const char* ern;
  const char* code;
  std::function<void(TWorkRecord&)> prepare;
  const char* expected;
  const char* message;  // a message line the rules write; "" none of the rules' own
  // The value kCount stands for no expected flag.
  EchoFlag echo = EchoFlag::kCount;
};

class ECodeRulesTest : public OutputPhaseTest, public ::testing::WithParamInterface<ECodeCase> {};

TEST_P(ECodeRulesTest, TheCodeAndItsMessage) {
  const ECodeCase& c = GetParam();
  Load(Pass2In().Set("manner", std::string(1, c.manner)).Set("age", c.age).Set("place", c.place));
  Term(1, 1, c.ern, c.code);
  if (c.prepare) c.prepare(Rec());
  TWorkRecord& rec = Rec();
  // The rules read the entity number at the work line and term, so these must point at the term
  // placed above.
  rec.workLine = rec.currentLine = 1;
  rec.workTerm = rec.currentTerm = 1;
  // Line index 1 makes the rules work on output code 1, the slot that is filled and checked below.
  rec.lineIndex = 1;
  std::string code(c.code);
  // Output codes are five characters wide; the cases write them without the trailing blanks, so
  // both the input and the expected code are padded.
  code.resize(5, ' ');
  rec.outputCodes[1] = code;
  RunECodeRules(*run.p);
  std::string expected(c.expected);
  expected.resize(5, ' ');
  EXPECT_EQ(rec.outputCodes[1].View(), expected);
  if (c.echo != EchoFlag::kCount) {
    EXPECT_TRUE(rec.echo.IsSet(c.echo));
  }
  const auto messages = StepMessages();
  if (*c.message != '\0') {
    EXPECT_TRUE(Holds(messages, c.message)) << ::testing::PrintToString(messages);
  } else {
    // A case without a message demands that no message at all was written, not merely none from
    // the rule it is named after.
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
  }
  EXPECT_FALSE(Holds(messages, kReason8));
}

// These set a flag on the record after the term is placed and before the rules run.
const auto setY07 = [](TWorkRecord& rec) { rec.flags.Set(GeneralFlag::kY07); };
const auto lateEffect = [](TWorkRecord& rec) { rec.flags.Set(GeneralFlag::kLateEffectECodeNeeded); };

// The cases sit on the edges of the rules. Suicide is refused at three years and at eleven months
// but accepted at an unknown age, number 900131 converts while 900132 does not, and 904730 lies
// inside the V877 range while 904734 lies just above it. The child-abuse case keeps its code's
// fifth character, a blank.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ECodeRulesTest,
    ::testing::Values(
        ECodeCase{"SuicideAtThreeYears", 'S', "1003", "", "905000", "W19", {}, "W19",
                  "SUICIDE INDICATED BUT DECEDENT LESS THAN 5 YEARS OLD. NO CHANGE"},
        ECodeCase{"SuicideAtElevenMonths", 'S', "2011", "", "905000", "W19", {}, "W19",
                  "SUICIDE INDICATED BUT DECEDENT LESS THAN 5 YEARS OLD. NO CHANGE"},
        ECodeCase{"SuicideAtUnknownAge", 'S', "9999", "", "905000", "W19", {}, "X80",
                  "SUICIDE INDICATED. NEW E-CODE: X80  ", EchoFlag::kSuicideCode},
        ECodeCase{"SuicideOfAnAirCrashMarksTheFifthCharacter", 'S', "1040", "H", "905000", "?????", {}, "X838?",
                  "SUICIDE INDICATED. NEW E-CODE: X838?", EchoFlag::kSuicideCode},
        ECodeCase{"SuicideWithoutVariant", 'S', "1040", "", "905000", "X99", {}, "X99", ""},
        ECodeCase{"ChildAbuseWithoutLookUp", 'H', "1010", "", "905000", "X991", setY07, "Y079",
                  "HOMICIDE/CHILD ABUSE INDICATED. NEW E-CODE Y079 ", EchoFlag::kHomicideCode},
        ECodeCase{"HomicideOfAnAdult", 'H', "1040", "", "905000", "W19", setY07, "Y30",
                  "HOMICIDE INDICATED. NEW E-CODE: Y30  ", EchoFlag::kHomicideCode},
        ECodeCase{"BlankMannerOfAnUndeterminedNumber", ' ', "1040", "", "900270", "W19", {}, "Y30",
                  "UNDETERMINED TYPE ACCIDENT. NEW E-CODE: Y30  ", EchoFlag::kUndeterminedCause},
        ECodeCase{"AccidentOfAnUndeterminedExternalCause", 'A', "1040", "", "905000", "X72", {}, "Y22",
                  "UNDETERMINED EXTERNAL CAUSE. E-CODE CONVERTED: Y22  ", EchoFlag::kUndeterminedCause},
        ECodeCase{"V899OfTheListedNumbers", 'N', "1040", "K", "904730", "V899", {}, "V877",
                  "RECODE V899 BASED ON PLACE OF INJURY CODE"},
        ECodeCase{"V899OfAnotherNumber", 'N', "1040", "K", "904734", "V899", {}, "V892",
                  "RECODE V899 BASED ON PLACE OF INJURY CODE"},
        ECodeCase{"W30OnRoad", 'N', "1040", "H", "900131", "W30", {}, "V094", "ASSUME ON ROAD. NEW E-CODE: V094 "},
        ECodeCase{"W31OnRoad", 'N', "1040", "H", "900100", "W31", {}, "V095", "ASSUME ON ROAD. NEW E-CODE: V095 "},
        ECodeCase{"W24OnRoad", 'N', "1040", "H", "900100", "W24", {}, "V091", "ASSUME ON ROAD. NEW E-CODE: V091 "},
        ECodeCase{"W30OfAHigherNumberStays", 'N', "1040", "H", "900132", "W30", {}, "W30", ""},
        ECodeCase{"W30OffRoad", 'N', "1040", "C", "900200", "W30", {}, "V094", "ASSUME OFF ROAD. NEW E-CODE: V094 "},
        ECodeCase{"LateEffect", 'N', "1040", "", "905000", "W19", lateEffect, "Y86",
                  "USE LATE EFFECT CODE. NEW E-CODE: Y86  "}),
    [](const ::testing::TestParamInfo<ECodeCase>& tp) { return std::string(tp.param.name); });

TEST_F(OutputPhaseTest, ABlankMannerBecomesCForTheCodesPlacedAfterIt) {
  Load(Pass2In().Set("manner", " "));
  Term(1, 1, "900268", "W19");
  TWorkRecord& rec = Rec();
  rec.workLine = rec.workTerm = 1;
  rec.lineIndex = 1;
  rec.outputCodes[1] = "W19  ";
  RecodeECodeByManner(*run.p);
  // The manner has to change in the header itself; a local default would give the same code but
  // would not reach the codes that follow.
  EXPECT_EQ(rec.header.manner, 'C');
  EXPECT_EQ(rec.outputCodes[1].View(), "Y30  ");
}

// W55 has no table entry here. Under manner C with an off-road place two rules look it up, each
// failing on its own, and neither may touch the code.
TEST_F(OutputPhaseTest, EveryFailedLookUpRaisesReasonEightAndLeavesTheCode) {
  Load(Pass2In().Set("manner", "C").Set("place", "C"));
  Term(1, 1, "905000", "W55");
  TWorkRecord& rec = Rec();
  rec.workLine = rec.workTerm = rec.lineIndex = 1;
  rec.outputCodes[1] = "W55  ";
  RunECodeRules(*run.p);
  EXPECT_EQ(rec.outputCodes[1].View(), "W55  ");
  EXPECT_EQ(rec.OutputAt(43), '3');
  // Reason 8 is counted at index 6 of the reject lines.
  EXPECT_EQ(run.p->counts.rejectLines[6], 2) << "the manner rule and the off-road rule each looked it up";
}

// With death in 2003 and injury in March 2002, February gives 11 months and March gives 12, the
// first that counts as old. The last two cases die in December, so only the unknown year and the
// zero month keep them from being old.
TEST_F(OutputPhaseTest, AnInjuryIsOldFromTwelveMonthsBeforeDeath) {
  struct Case {
    const char* injuryDate;
    const char* deathMonth;
    int old;
  } cases[] = {{"03152002", "02", 0}, {"03152002", "03", 1}, {"031520XX", "12", 0}, {"00152002", "12", 0}};
  for (const Case& c : cases) {
    Load(Pass2In().Set("year", "2003").Set("injuryDate", c.injuryDate).Set("month", c.deathMonth));
    EXPECT_EQ(IsOldInjury(*run.p), c.old) << c.injuryDate << " " << c.deathMonth;
    // The flag must agree with the answer, since the late-effect rule reads the flag.
    EXPECT_EQ(Rec().flags.IsSet(GeneralFlag::kLateEffectECodeNeeded), c.old == 1);
  }
}

// Code 1 starts as the E-code and ends as the N-code, with the E-code moved to code 2. In the last
// case an injury of January 2001 is at least 23 months old for a death in 2003, so W19 becomes Y86
// before the N-code is fetched.
TEST_F(OutputPhaseTest, TheNatureOfInjuryCodeOfAnECode) {
  struct Case {
    const char* code;
    const char* injuryDate;
    const char* code1;
    const char* code2;
  } cases[] = {
      {"W19  ", "", "T149 ", "W19  "},
      {"W00  ", "", "T149 ", "W00  "},        // a blank N-code
      {"X42  ", "", "T405 ", "X42  "},
      {"W19  ", "01152001", "T909 ", "Y86  "},  // an old injury: the late effect first
  };
  for (const Case& c : cases) {
    Load(Pass2In().Set("year", "2003").Set("injuryDate", c.injuryDate));
    TWorkRecord& rec = Rec();
    rec.termCodes[1] = c.code;
    rec.termCodes[2] = "     ";
    AddNCode(*run.p);
    EXPECT_EQ(rec.termCodes[1].View(), c.code1) << c.code;
    EXPECT_EQ(rec.termCodes[2].View(), c.code2) << c.code;
    EXPECT_TRUE(rec.flags.IsSet(GeneralFlag::kNCodeFound));
  }
  // Only the old injury takes the late-effect path, so the rule is counted once.
  EXPECT_EQ(run.p->counts.rules[static_cast<size_t>(SBSCRPT("LATE EFFECTS: E-CODE (E CONVERSION TBL)"))], 1);
  const auto messages = Messages();
  EXPECT_TRUE(Holds(messages, "                N-CODE ADDED"));
  EXPECT_FALSE(Holds(messages, kReason8));
}

// Checks both ends of each range and the number just outside each end.
TEST(Pass200ECodes, ExternalCauseNumbersAreTwoRangesOfText) {
  for (const char* ern : {"900458", "900500", "900562", "905149", "905216"}) EXPECT_TRUE(IsExternalCauseErn(ern)) << ern;
  for (const char* ern : {"900457", "900563", "905148", "905217", "000000"}) EXPECT_FALSE(IsExternalCauseErn(ern)) << ern;
}

// The E-codes of the sample batch's external-cause numbers, through the built sample tables.
TEST(Pass200ECodes, TheSampleExternalCausesAllHaveTheirRules) {
  // This run uses the sample tables instead of the fixture's, so it checks that the tables agree
  // with each other.
  testing_support::Pass2Run run;
  run.Open();
  SetTableFolder(*run.p, testing_support::SampleTables());
  run.Load(Pass2In().Line());
  for (const char* ern : {"905000", "905001", "905010", "905020", "905030", "905201", "905300", "905400"}) {
    run.p->rec.conversion.currentNumber = ern;
    ReselectErn(*run.p);
    ASSERT_EQ(run.p->rec.conversion.notFound, '0') << ern;
    const TConversionEntry& e = run.p->rec.entries.At(run.p->rec.entries.Count());
    // A fatal check, because a slot without an E-code would make the look-up below meaningless.
    ASSERT_TRUE(IsECode(e.codeSlots[1].View())) << ern;
    run.p->rec.eCodeConversion.lookUp = e.codeSlots[1];
    EXPECT_TRUE(LookUpEcCvtin(*run.p)) << ern << " " << e.codeSlots[1].View();
  }
  // Confirms through the counter that no look-up was rejected.
  EXPECT_EQ(run.p->counts.rejectLines[6], 0);
}

}  // namespace
}  // namespace plox::vorel200
