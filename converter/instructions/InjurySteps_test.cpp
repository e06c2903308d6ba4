/*
 * Drives the injury steps one by one on hand-made records and checks the cells, positions, flags,
 * rule counts and messages that they leave. The steps depend on each other's results: the flags
 * step classifies the terms, and the E-code position step reads the positions and flags it left.
 * Some tests therefore run both in that order, while others set the positions by hand to reach a
 * single branch. Late effects and traumatic recodes are driven by class and recode columns written
 * into a term's entry. The last test runs the whole table logic with the library's steps
 * installed.
 */
#include "converter/instructions/InjurySteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "converter/instructions/InstallSteps.h"
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/instructions_test_support.h"
#include "converter/pass2/ConvertRecord.h"
#include "converter/pass2/InjuryMonths.h"
#include "converter/pass2/OutputPhase.h"

namespace plox::vorel200 {
namespace {

using testing_support::StepFixture;
using testing_support::StepTerm;
using Lines = std::vector<std::string>;

constexpr size_t N = entry::kNCode;
constexpr size_t E = entry::kECode;
constexpr size_t NE = entry::kNECode;
// A term with the E flag alone is not counted as an E-code: in the asphyxia test Y86 carries just
// that flag and is passed over, while W19 and W20, which have this one too, make the count 2.
constexpr size_t Accident = entry::kAccidentECode;
constexpr size_t Asphyxia = entry::kAsphyxiaECode;
constexpr size_t Poison = entry::kPoison;
constexpr size_t Disease = entry::kDisease;

// A record prepared term by term, with the columns, durations and header fields the injury steps
// read; the conversion table holds the recode numbers 400001 to 400009.
class InjuryFixture : public StepFixture {
 public:
  InjuryFixture() {
    // The numbers that recodes may yield. 400777 is not among them, and the test of a missing
    // late-effect number relies on that.
    Results({{"400001", "T794"}, {"400002", "S069"}, {"400003", "T905"}, {"400004", "T941"}, {"400005", "B942"}});
    TWorkHeader& h = Rec().header;
    // The defaults keep side rules quiet: a death in April 2003, an age of 50 that does not cancel
    // a late effect, and eight blanks as the injury date, which leave the decision to the class
    // rules. Tests change just the field they are about.
    h.year = "2003";
    h.deathMonth = 4;
    h.ageNumber = 50;
    h.injuryDate = "        ";
    h.manner = 'N';
    Ready();
  }
  // Writes `text` into the entry columns of the term from `column`.
  void Column(int line, int term, size_t column, std::string_view text) {
    // Writes into the entry that the term points at now, so the term has to be placed first. A
    // recode points the term at a new entry, and columns written earlier do not come along. The
    // ASSERT leaves this helper only, not the calling test.
    TConversionEntry* e = Rec().entries.Mutable(Rec().entryIndex.At(line, term));
    ASSERT_NE(e, nullptr);
    for (size_t i = 0; i < text.size(); ++i) e->columns.SetAt(column + i, text[i]);
  }
  // The class picks the rules that may apply, and the number is what the term becomes if one does.
  // 400003 is in the conversion table.
  void LateEffect(int line, int term, char lateClass, std::string_view number = "400003") {
    Column(line, term, entry::kLateEffectClass, std::string(1, lateClass));
    Column(line, term, entry::kLateEffectRecode, number);
  }
  // The traumatic counterpart of LateEffect: the class says which neighbours the term needs, the
  // number is its recode.
  void Traumatic(int line, int term, char traumaticClass, std::string_view number = "400001") {
    Column(line, term, entry::kTraumaticClass, std::string(1, traumaticClass));
    Column(line, term, entry::kTraumaticRecode, number);
  }
  // Takes the date as MMDDYYYY. The month must be digits, while a year ending in XX becomes 0:
  // "03152001" gives month 3 and year 2001, "0315XXXX" gives month 3 and year 0.
  void Injury(std::string_view date) {
    TWorkHeader& h = Rec().header;
    h.injuryDate = date;
    h.injuryMonth = std::stoi(std::string(date.substr(0, 2)));
    h.injuryYear = date.substr(6, 2) == "XX" ? 0 : std::stoi(std::string(date.substr(4, 4)));
  }
  // The line and term indexes on a term, as the N and E flags step leaves them.
  void At(int line, int term) {
    // Both pairs are set because the steps differ in what they read: CheckLateEffect takes the
    // line and term index, CheckLateEffects the current line and term. The work line and work term
    // are a third pair that this leaves alone.
    Rec().lineIndex = Rec().currentLine = line;
    Rec().termIndex = Rec().currentTerm = term;
  }
  std::string Position(const TGridPosition& at) { return std::to_string(at.line) + "." + std::to_string(at.term); }
};

std::string TermLine(int line, int term, std::string_view text) {
  char head[32];
  std::snprintf(head, sizeof head, "   LINE %02d TERM# %02d", line, term);
  return head + std::string(text);
}

// ---- N and E flags ----------------------------------------------------------------------------

TEST(SetNAndEFlags, AnNCodeOnLine1AndAnAccidentECodeOnLine2) {
  InjuryFixture f;
  f.Terms({{1, 1, "100001", {N}, "S069"}, {2, 1, "100002", {E, Accident}, "W19"}});
  EXPECT_EQ(SetNAndEFlags(*f.run.p), 1);
  TWorkRecord& rec = f.Rec();
  EXPECT_EQ(f.Line(1), "100001.2@1");
  EXPECT_EQ(f.Line(2), "100002.0@2");
  EXPECT_EQ(f.Position(rec.injury.firstNCode), "1.1");
  EXPECT_EQ(f.Position(rec.ampersandECodePosition), "2.1");
  // The code is held five characters wide, so S069 comes back with a trailing blank.
  EXPECT_EQ(rec.injury.firstNCodeCode.View(), "S069 ");
  EXPECT_FALSE(rec.flags.IsSet(GeneralFlag::kECodeBesideNCode));
  EXPECT_TRUE(rec.flags.IsSet(GeneralFlag::kECodePresent));
  EXPECT_EQ(rec.nCodeCount, 1);
  EXPECT_EQ(rec.eCodeCount, 1);
  EXPECT_EQ(f.Messages(), (Lines{"SET N & E FLAGS", TermLine(1, 1, " FIRST N-CODE  ENCOUNTERED"),
                                 TermLine(1, 1, " SET FLAG TO DELETE ICD10 E-CODE"),
                                 TermLine(2, 1, " FIRST E-CODE  ENCOUNTERED")}));
}

TEST(SetNAndEFlags, AnR99ECodeFixesTheFirstNEPosition) {
  InjuryFixture f;
  f.Terms({{1, 1, "100003", {E}, "R99"}, {1, 2, "100004", {NE}, "T71"}});
  SetNAndEFlags(*f.run.p);
  TWorkRecord& rec = f.Rec();
  // The N/E term that follows does not move this position: once the R99 E-code has fixed it at
  // 1.1, only the ampersand position goes to the later term.
  EXPECT_EQ(f.Position(rec.firstNEPosition), "1.1");
  EXPECT_TRUE(rec.flags.IsSet(GeneralFlag::kECodePositionIndicator));
  EXPECT_TRUE(rec.flags.IsSet(GeneralFlag::kECodePresent));
  // The N/E term after it takes the ampersand position.
  EXPECT_EQ(f.Position(rec.ampersandECodePosition), "1.2");
  EXPECT_EQ(f.Messages(), (Lines{"SET N & E FLAGS", TermLine(1, 1, " E-CODE POSITION INDICATOR"),
                                 TermLine(1, 2, " FIRST N/E CODE ENCOUNTERED"),
                                 TermLine(1, 2, " SET FLAG TO DELETE ICD10 E-CODE")}));
}

TEST(SetNAndEFlags, AsphyxiaECodesStatusXAndUncountedECodes) {
  InjuryFixture f;
  f.Terms({{1, 1, "100005", {E, Asphyxia}, "W80"},
           {1, 2, "100006", {E, Asphyxia}, "W81"},
           {2, 1, "100007", {E, Asphyxia}, "W82"},
           {2, 2, "100008", {NE}, "T71"},
           {3, 1, "100009", {E}, "Y86"},
           {3, 2, "100010", {E, Accident}, "W19"},
           {3, 3, "100011", {E, Accident}, "W20"}});
  // Both statuses are set before the step runs. The third asphyxia E-code keeps its 6 but is still
  // counted; the term with X is left out of the N/E count.
  SetCellStatus(f.Rec(), 2, 1, '6');
  SetCellStatus(f.Rec(), 2, 2, 'X');
  SetNAndEFlags(*f.run.p);
  TWorkRecord& rec = f.Rec();
  // The first asphyxia E-code gets status 5 for the ampersand, the second status 2 for deletion.
  EXPECT_EQ(f.Line(1), "100005.5@1 100006.2@2");
  EXPECT_EQ(f.Line(2), "100007.6@3 100008.X@4");
  EXPECT_EQ(rec.injury.asphyxiaECodeCount, 3);
  EXPECT_EQ(rec.neCodeCount, 0);  // the status 'X' term is never the first
  EXPECT_EQ(rec.eCodeCount, 2);
  EXPECT_EQ(f.Position(rec.firstNEPosition), "1.1");
  EXPECT_TRUE(rec.flags.IsSet(GeneralFlag::kFirstAsphyxiaECode));
  // W20 is counted but writes nothing, because only the first of a kind is announced.
  EXPECT_EQ(f.Messages(), (Lines{"SET N & E FLAGS", TermLine(1, 1, " FIRST ASPHYXIA E-CODE  ENCOUNTERED"),
                                 TermLine(3, 2, " FIRST E-CODE  ENCOUNTERED")}));
}

TEST(SetNAndEFlags, TheTraumaticTableFlagsAndViralHepatitis) {
  struct Case {
    char manner;
    bool exclusion;
    bool table2;
  };
  // The class on the first term sets the first table flag in all four cases. The second flag needs
  // either the exclusion flag, here on the other term, or a manner of A or P; manner N without the
  // exclusion leaves it off.
  for (const Case c : {Case{'N', false, false}, Case{'N', true, true}, Case{'A', false, true}, Case{'P', false, true}}) {
    InjuryFixture f;
    f.Rec().header.manner = c.manner;
    f.Terms({{1, 1, "100012", {}, "I10"}, {1, 2, "100013", c.exclusion ? std::vector<size_t>{entry::kNatureExternalExclusion} : std::vector<size_t>{}, "B17"}});
    f.Traumatic(1, 1, '0');
    SetNAndEFlags(*f.run.p);
    EXPECT_TRUE(f.Rec().flags.IsSet(GeneralFlag::kTraumaticTable1));
    EXPECT_EQ(f.Rec().flags.IsSet(GeneralFlag::kTraumaticTable2), c.table2) << c.manner << c.exclusion;
    // B17 qualifies because it begins with B1 and its third character is above 4.
    EXPECT_TRUE(f.Rec().injury.viralHepatitis);  // the last term is B17
  }
}

// ---- late effects ---------------------------------------------------------------------------

struct LateCase {
  const char* name;
  // Class 1 also decides the rule counted: nature of injury for it, disease condition for the
  // other classes.
  char lateClass;
  std::string duration;   // of the term on line 2
  std::string upper;      // duration of the term on line 1 ("" none)
  std::string injury;     // "" eight blanks
  // An empty text also means that the term must stay as it was.
  std::string message;    // the rule's line ("" no recode)
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LateEffectTest : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateEffectTest, RecodesAsTheRuleSays) {
  const LateCase& c = GetParam();
  InjuryFixture f;
  // The upper term is added first and takes entry 1, which makes the term under test entry 2. The
  // flag for an N-code found is set along with it, as in the test of the subanchor rules.
  if (!c.upper.empty()) {
    f.Term({1, 1, "200001", {}, "I10"});
    f.Column(1, 1, entry::kCode2, "I10  ");
    f.Duration(1, 1, c.upper);
    f.Rec().flags.Set(GeneralFlag::kNCodeFound);
  }
  f.Term({2, 1, "200002", {}, "I64"});
  f.LateEffect(2, 1, c.lateClass);
  f.Duration(2, 1, c.duration);
  if (!c.injury.empty()) f.Injury(c.injury);
  f.At(2, 1);
  CheckLateEffect(*f.run.p);
  const Lines ms = f.Messages();
  if (c.message.empty()) {
    // Without a recode the term keeps its first entry: 1 when it stands alone, 2 when an upper
    // term was added before it.
    EXPECT_EQ(f.Line(2), "200002.0@" + std::to_string(c.upper.empty() ? 1 : 2));
    EXPECT_EQ(ms, Lines{});
    return;
  }
  // A recode always takes the newest entry, so the entry count is the index expected in the cell.
  EXPECT_EQ(f.Line(2), "400003.0@" + std::to_string(f.Rec().entries.Count()));
  EXPECT_EQ(ms, (Lines{c.message, "       LINE 02 TERM# 01 RESELECT ER# 400003 AS LATE EFFECT."}));
  EXPECT_TRUE(f.Rec().flags.IsSet(GeneralFlag::kLateEffectReselected));
  EXPECT_EQ(f.Rule(c.lateClass == '1' ? "LATE EFFECTS: NATURE OF INJURY(N) CODE" : "LATE EFFECTS: DISEASE CONDITION"), 1);
}

// With a usable injury date the months up to April 2003 decide: March 2001 is 25 months back and
// recodes, June 2002 is 10 and does not. A blank date or the year XXXX hands over to the class
// rules. Upper-line rules need a term whose own duration is not under a year: class 7 with 000
// recodes on an upper 771, class 7 with 305 does not. Class 4 stays unchanged even with 771 on
// both lines.
INSTANTIATE_TEST_SUITE_P(
    Rules, LateEffectTest,
    ::testing::Values(
        LateCase{"injury25MonthsBefore", '1', "000", "", "03152001", "   INJURY DATE VS. DEATH DATE CAUSING RECODE."},
        LateCase{"injury10MonthsBefore", '1', "000", "", "06152002", ""},
        LateCase{"blankInjuryDateGoesToTheClassRules", '1', "771", "", "", "   LEFFL = 1,2,3 AND DURATION = 771."},
        LateCase{"injuryYearXXGoesToTheClassRules", '1', "005", "", "0315XXXX", "   DURATION BETWEEN 001 AND 099."},
        LateCase{"class6With772", '6', "772", "", "", "   LEFFL = 6 AND DURATION = 772."},
        LateCase{"class6OtherwiseNothing", '6', "005", "305", "", ""},
        LateCase{"class8With000", '8', "000", "771", "", ""},
        LateCase{"class8With702", '8', "702", "", "", "   LEFFL = '8' AND DURATION IS 702."},
        LateCase{"class8UnderAYear", '8', "305", "", "", "   LEFFL = '8' AND DURATION < YEAR."},
        LateCase{"class4Never", '4', "771", "771", "", ""},
        LateCase{"class9With999", '9', "999", "", "", "   DURATION IS 999."},
        LateCase{"class2With218", '2', "218", "", "", "   DURATION BETWEEN 212 AND 224."},
        // 212 and 224 are the rule's bounds; 211 is under a year, 225 no late effect.
        LateCase{"class2With212", '2', "212", "", "", "   DURATION BETWEEN 212 AND 224."},
        LateCase{"class9With224", '9', "224", "", "", "   DURATION BETWEEN 212 AND 224."},
        LateCase{"class2With211", '2', "211", "", "", ""},
        LateCase{"class2With225", '2', "225", "", "", ""},
        LateCase{"class2With772", '2', "772", "", "", "   LEFFL = 1,2,3 AND DURATION = 772. NOT VIRAL HEP"},
        LateCase{"upper771", '7', "000", "771", "", "   DURATION ON UPPER LINE = 771"},
        LateCase{"upper703", '3', "000", "703", "", "   LEFFL = 1,2,3 AND DURATION ON UPPER LINE = 703."},
        LateCase{"upper298", '7', "000", "298", "", "   DURATION ON UPPER LINE BETWEEN 212 AND 299."},
        LateCase{"upper299Nothing", '7', "000", "299", "", ""},
        LateCase{"upperUnit1", '7', "000", "105", "", "   DURATION ON UPPER LINE STARTS WITH '1'."},
        LateCase{"upperClass5Nothing", '5', "000", "005", "", ""},
        LateCase{"underAYearNoUpperRules", '7', "305", "771", "", ""}));

TEST(LateEffects, TheAidsFlagAndTheAgeCancelTheRecode) {
  struct Case {
    bool aids;
    int age;
    const char* message;
  };
  // The duration rule matches in every case, so its message comes first, and the AIDS flag or the
  // age cancels the recode afterwards. Ages 0, 200 and 203 cancel, while 1, 150, 199 and 999 do
  // not, which pins the edges on either side.
  for (const Case c : {Case{true, 50, "LATE EFFECT RECODE CANCELLED DUE TO AIDS FLAG"},
                       Case{false, 203, "   LATE EFFECT RECODE CANCELLED - LESS THAN ONE YEAR OLD"},
                       Case{false, 200, "   LATE EFFECT RECODE CANCELLED - LESS THAN ONE YEAR OLD"},
                       Case{false, 0, "   LATE EFFECT RECODE CANCELLED - LESS THAN ONE YEAR OLD"},
                       Case{false, 1, nullptr}, Case{false, 150, nullptr}, Case{false, 199, nullptr},
                       Case{false, 999, nullptr}}) {
    InjuryFixture f;
    f.Term({1, 1, "200002", {}, "I64"});
    f.LateEffect(1, 1, '2');
    f.Duration(1, 1, "005");
    f.Rec().header.ageNumber = c.age;
    if (c.aids) f.Rec().flags.Set(GeneralFlag::kAids);
    f.At(1, 1);
    CheckLateEffect(*f.run.p);
    const Lines ms = f.Messages();
    ASSERT_FALSE(ms.empty());
    if (c.message != nullptr) {
      EXPECT_EQ(ms, (Lines{"   DURATION BETWEEN 001 AND 099.", c.message})) << c.age;
      EXPECT_EQ(f.Line(1), "200002.0@1");
    } else {
      EXPECT_EQ(f.Line(1), "400003.0@2") << c.age;
    }
  }
}

TEST(LateEffects, TheSubanchorRulesOfTheUpperLines) {
  struct Case {
    char lateClass;
    int term;       // of the anchor on line 2
    size_t flag;    // of the term on line 1
    bool recoded;
  };
  for (const Case c : {Case{'2', 1, entry::kLateEffectB, true}, Case{'2', 2, entry::kLateEffectB, false},
                       Case{'5', 1, entry::kLateEffectC, true}, Case{'1', 1, entry::kLateEffectECode, true},
                       Case{'7', 1, entry::kLateEffectA, true}, Case{'8', 1, entry::kLateEffectA, false}}) {
    InjuryFixture f;
    f.Terms({{1, 1, "200001", {c.flag}, "I10"}, {2, 1, "200003", {}, "I50"}});
    if (c.term == 2) f.Term({2, 2, "200002", {}, "I64"});
    f.Duration(1, 1, "000");
    f.Rec().flags.Set(GeneralFlag::kNCodeFound);
    f.LateEffect(2, c.term, c.lateClass);
    // The unknown year keeps the date rule from deciding for class 1, so that the check reaches
    // the subanchor rules.
    if (c.lateClass == '1') f.Injury("0315XXXX");
    f.At(2, c.term);
    CheckLateEffect(*f.run.p);
    EXPECT_EQ(f.Rec().entities.At(2, c.term).Number() == "400003", c.recoded) << c.lateClass << c.term;
  }
}

TEST(LateEffects, UnderOneYear) {
  // The edge lies between 211 and 212, that is 11 and 12 months. Special codes such as 771 and 999
  // count as under a year; 772 and 773 are the exceptions.
  for (const char* d : {"305", "211", "401", "999", "771"}) EXPECT_TRUE(IsUnderOneYear(d)) << d;
  for (const char* d : {"000", "005", "105", "212", "772", "773"}) EXPECT_FALSE(IsUnderOneYear(d)) << d;
}

TEST(LateEffects, MonthsFromInjuryToDeath) {
  struct Case {
    int deathMonth;
    int injuryMonth;
    int injuryYear;
    int months;
  };
  // The result is twelve times the difference in years plus the difference in months: April 2003
  // less March 2001 is 24 + 1 = 25. A month of 99 counts as 0, so 99 against February 2002 gives
  // 12 + 0 - 2 = 10, and April against 99 gives 12 + 4 - 0 = 16.
  for (const Case c : {Case{3, 2, 2002, 13}, Case{3, 4, 2002, 11}, Case{4, 3, 2001, 25}, Case{99, 2, 2002, 10},
                       Case{4, 99, 2002, 16}}) {
    TWorkHeader h;
    h.year = "2003";
    h.deathMonth = c.deathMonth;
    h.injuryMonth = c.injuryMonth;
    h.injuryYear = c.injuryYear;
    EXPECT_EQ(MonthsFromInjuryToDeath(h), c.months) << c.deathMonth << " " << c.injuryMonth;
  }
}

TEST(LateEffects, ReselectionWithoutChecksForTheOutputPhase) {
  InjuryFixture f;
  f.Term({1, 1, "200002", {}, "I64"});
  // Class 4 gets no recode from CheckLateEffect in the table above, so a recode here shows that
  // the class rules are skipped as well as the AIDS check.
  f.LateEffect(1, 1, '4');
  f.Rec().flags.Set(GeneralFlag::kAids);  // no check is made
  // This form reads the work line and work term, not the indexes that the helper At sets.
  f.Rec().workLine = 1;
  f.Rec().workTerm = 1;
  EXPECT_EQ(ReselectWorkTermAsLateEffect(*f.run.p), 1);
  EXPECT_EQ(f.Line(1), "400003.0@2");
  EXPECT_TRUE(f.Rec().flags.IsSet(GeneralFlag::kConvertToLateEffect));
  // The late-effect rules are counted by the checked path, so the count stays 0 here.
  EXPECT_EQ(f.Rule("LATE EFFECTS: DISEASE CONDITION"), 0);
  EXPECT_EQ(f.Messages(), (Lines{"       LINE 01 TERM# 01 RESELECT ER# 400003 AS LATE EFFECT."}));
}

// A late-effect number that the conversion table lacks: the reselection reports reason 6 and
// makes the entry of "999999", which the term then holds, and the line names.
TEST(LateEffects, ALateEffectNumberMissingFromTheTableLeavesTheTermAt999999) {
  InjuryFixture f;
  f.Term({1, 1, "200002", {}, "I64"});
  f.LateEffect(1, 1, '2', "400777");
  f.Duration(1, 1, "005");
  f.At(1, 1);
  CheckLateEffect(*f.run.p);
  EXPECT_EQ(f.Line(1), "999999.0@2");
  EXPECT_EQ(f.Messages(), (Lines{"   DURATION BETWEEN 001 AND 099.",
                                 "*ERROR: TERM(ERN) NOT IN VOREL200 DICTIONARY(CVTERN)",
                                 "       LINE 01 TERM# 01 RESELECT ER# 999999 AS LATE EFFECT."}));
  // The flag says that a reselection was made, not that it found an entry.
  EXPECT_TRUE(f.Rec().flags.IsSet(GeneralFlag::kLateEffectReselected));
}

// ---- E-code position ----------------------------------------------------------------------------

TEST(CheckHypothermiaAlcohol, AnNCodeAloneOnLine1WithoutPartII) {
  InjuryFixture f;
  f.Rec().header.noPart2 = '1';
  f.Terms({{1, 1, "100001", {N}, "S069"}});
  SetNAndEFlags(*f.run.p);
  EXPECT_EQ(CheckHypothermiaAlcohol(*f.run.p), 1);
  TWorkRecord& rec = f.Rec();
  EXPECT_EQ(f.Position(rec.ampersandECodePosition), "1.1");
  EXPECT_EQ(f.Position(rec.firstNEPosition), "10.1");
  // The flags step had given this term status 2; taking the ampersand position puts it back to 0,
  // so its E-code is kept.
  EXPECT_EQ(f.Line(1), "100001.0@1");
  EXPECT_TRUE(rec.flags.IsSet(GeneralFlag::kECodeMove));
  EXPECT_TRUE(rec.echo.IsSet(EchoFlag::kExternalReformat));
  const Lines ms = f.Messages();
  // The flags step has written its own lines before these, so only the last two are compared.
  EXPECT_EQ(Lines(ms.end() - 2, ms.end()),
            (Lines{"PRECEDE E-CODE WITH & ON LINE 01 TERM# 01", "MOVE E-CODE WITH & TO LINE 10 TERM# 01"}));
}

TEST(CheckHypothermiaAlcohol, AnNETermOnLine2IsBothPositions) {
  InjuryFixture f;
  f.Terms({{1, 1, "200001", {}, "I10"}, {2, 1, "100004", {NE}, "T71"}});
  SetNAndEFlags(*f.run.p);
  CheckHypothermiaAlcohol(*f.run.p);
  TWorkRecord& rec = f.Rec();
  EXPECT_EQ(f.Position(rec.ampersandECodePosition), "2.1");
  EXPECT_EQ(f.Position(rec.firstNEPosition), "2.1");
  EXPECT_EQ(f.Line(2), "100004.0@2");
  // Both positions are the same, so there is nothing to move and no second message.
  EXPECT_FALSE(rec.flags.IsSet(GeneralFlag::kECodeMove));
  EXPECT_EQ(f.Messages().back(), "PRECEDE E-CODE WITH & ON LINE 02 TERM# 01");
}

// The positions as the N and E flags step leaves them, the flags it set, and the two positions
// the step makes of them.
struct PositionCase {
  const char* name;
  // Flags and positions are set by hand, so a case can hold a combination without building the
  // terms that would lead to it.
  std::vector<GeneralFlag> flags;
  TGridPosition ampersand;
  TGridPosition firstNE;
  TGridPosition firstNCode;
  TGridPosition keptNCode;
  std::vector<TGridPosition> cells;  // the record's terms (the last one on the last line)
  std::string ampersandAfter;
  std::string firstNEAfter;
  // One line when the ampersand and the first N/E position end up equal, two when the E-code also
  // has to move.
  Lines messages;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class ECodePositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ECodePositionTest, PlacesTheAmpersandAsTheCaseSays) {
  const PositionCase& c = GetParam();
  InjuryFixture f;
  // The terms carry no flags and share one number. They only give the record its lines and term
  // counts, so the hand-set values alone decide the outcome.
  for (const TGridPosition& at : c.cells) f.Term({at.line, at.term, "200001", {}, "I10"});
  TWorkRecord& rec = f.Rec();
  for (GeneralFlag flag : c.flags) rec.flags.Set(flag);
  rec.ampersandECodePosition = c.ampersand;
  rec.firstNEPosition = c.firstNE;
  rec.injury.firstNCode = c.firstNCode;
  rec.injury.keptNCode = c.keptNCode;
  EXPECT_EQ(CheckHypothermiaAlcohol(*f.run.p), 1);
  EXPECT_EQ(f.Position(rec.ampersandECodePosition), c.ampersandAfter);
  EXPECT_EQ(f.Position(rec.firstNEPosition), c.firstNEAfter);
  EXPECT_EQ(f.Messages(), c.messages);
  // The move flag is tied to the second message: it must be on exactly when the case expects that
  // line.
  EXPECT_EQ(rec.flags.IsSet(GeneralFlag::kECodeMove), c.messages.size() == 2);
}

std::string Precede(const char* line, const char* term) {
  return std::string("PRECEDE E-CODE WITH & ON LINE ") + line + " TERM# " + term;
}
std::string Move(const char* line, const char* term) {
  return std::string("MOVE E-CODE WITH & TO LINE ") + line + " TERM# " + term;
}

using G = GeneralFlag;

INSTANTIATE_TEST_SUITE_P(
    Cases, ECodePositionTest,
    ::testing::Values(
        // An N/E code and no E-code: it takes the ampersand; on a Part I line of the first N-code
        // it goes to the N-code's place, from line 10 on it stays.
        PositionCase{"NEOnTheNCodesLine9GoesToTheNCode", {G::kNECodeFound, G::kNCodeFound}, {}, {9, 2}, {9, 1}, {},
                     {{9, 1}, {9, 2}}, "9.2", "9.1", {Precede("09", "02"), Move("09", "01")}},
        PositionCase{"NEOnTheNCodesLine10Stays", {G::kNECodeFound, G::kNCodeFound}, {}, {10, 2}, {10, 1}, {},
                     {{1, 1}, {10, 1}, {10, 2}}, "10.2", "10.2", {Precede("10", "02")}},
        // An N-code alone goes after the record: to line 10 when the last line is below 10, else
        // after the last line's terms.
        PositionCase{"NCodeWithTheLastLine9", {G::kNCodeFound}, {}, {}, {1, 1}, {}, {{1, 1}, {9, 1}}, "1.1", "10.1",
                     {Precede("01", "01"), Move("10", "01")}},
        PositionCase{"NCodeWithTheLastLine10", {G::kNCodeFound}, {}, {}, {1, 1}, {}, {{1, 1}, {10, 1}, {10, 2}}, "1.1",
                     "10.3", {Precede("01", "01"), Move("10", "03")}},
        // An E-code and an N/E code: an ampersand above the first N/E line is adjusted, one on
        // that line is marked where it is.
        PositionCase{"AmpersandAboveTheNELineIsAdjusted", {G::kECodePresent, G::kNECodeFound}, {2, 1}, {3, 1}, {}, {},
                     {{2, 1}, {3, 1}}, "2.1", "2.1", {Precede("02", "01")}},
        PositionCase{"AmpersandOnTheNELineIsMarked", {G::kECodePresent, G::kNECodeFound}, {3, 2}, {3, 1}, {}, {},
                     {{3, 1}, {3, 2}}, "3.2", "3.1", {Precede("03", "02"), Move("03", "01")}},
        PositionCase{"AnEmptyAmpersandTakesTheNEPosition", {G::kECodePresent, G::kNECodeFound}, {}, {3, 1}, {}, {},
                     {{3, 1}}, "3.1", "3.1", {Precede("03", "01")}},
        // From line 10 on: without an N-code the first N/E position follows the ampersand; with
        // one it stays unless the ampersand's Part I line is that of an N-code.
        PositionCase{"PartIINEWithoutAnNCodeFollowsTheAmpersand", {G::kECodePresent, G::kNECodeFound}, {11, 1},
                     {10, 1}, {}, {}, {{10, 1}, {11, 1}}, "11.1", "11.1", {Precede("11", "01")}},
        PositionCase{"PartIINEWithAnNCodeOnLine10Stays", {G::kECodePresent, G::kNECodeFound, G::kNCodeFound}, {10, 2},
                     {10, 1}, {10, 2}, {10, 3}, {{10, 1}, {10, 2}, {10, 3}}, "10.2", "10.1",
                     {Precede("10", "02"), Move("10", "01")}},
        // Adjusting beside an N-code: an ampersand before the N-code on its line keeps its place,
        // one at the N-code's own place goes to the kept N-code, one from line 10 on stays.
        PositionCase{"BesideTheNCodeBeforeIt", {G::kECodePresent, G::kNCodeFound, G::kECodeBesideNCode}, {2, 1}, {},
                     {2, 2}, {3, 1}, {{2, 1}, {2, 2}, {3, 1}}, "2.1", "2.1", {Precede("02", "01")}},
        PositionCase{"BesideTheNCodeAtItsPlace", {G::kECodePresent, G::kNCodeFound, G::kECodeBesideNCode}, {2, 2}, {},
                     {2, 2}, {3, 1}, {{2, 1}, {2, 2}, {3, 1}}, "2.2", "3.1", {Precede("02", "02"), Move("03", "01")}},
        PositionCase{"BesideTheNCodeOnLine9", {G::kECodePresent, G::kNCodeFound, G::kECodeBesideNCode}, {9, 3}, {},
                     {9, 1}, {9, 2}, {{9, 1}, {9, 2}, {9, 3}}, "9.3", "9.2", {Precede("09", "03"), Move("09", "02")}},
        PositionCase{"BesideTheNCodeOnLine10", {G::kECodePresent, G::kNCodeFound, G::kECodeBesideNCode}, {10, 1}, {},
                     {2, 1}, {2, 1}, {{2, 1}, {10, 1}}, "10.1", "10.1", {Precede("10", "01")}},
        // The E-code position indicator keeps the first N/E position an R99 E-code fixed.
        PositionCase{"TheIndicatorKeepsTheNEPosition", {G::kECodePresent, G::kECodePositionIndicator}, {2, 1}, {3, 1},
                     {}, {}, {{2, 1}, {3, 1}}, "2.1", "3.1", {Precede("02", "01"), Move("03", "01")}}),
    [](const ::testing::TestParamInfo<PositionCase>& c) { return std::string(c.param.name); });

TEST(CheckHypothermiaAlcohol, HypothermiaStatusXNothingAndTheAsphyxiaRecode) {
  {
    InjuryFixture f;
    f.Terms({{1, 1, "100004", {NE}, "T68"}});
    // Hypothermia together with an ampersand request makes the step refuse the ampersand. The term
    // therefore keeps the status 2 that the flags step gave it, where an ordinary N/E term would
    // go back to 0.
    f.Rec().flags.Set(GeneralFlag::kHypothermia);
    f.Rec().ampersandRequest = true;
    SetNAndEFlags(*f.run.p);
    CheckHypothermiaAlcohol(*f.run.p);
    EXPECT_EQ(f.Messages().back(), "   DO NOT AMPERSAND HYPOTHERMIA WITH ALCOHOL");
    EXPECT_EQ(f.Line(1), "100004.2@1");
  }
  {
    InjuryFixture f;
    f.Terms({{1, 1, "100004", {NE}, "T71"}});
    // The flags step is left out and its results are set by hand, so the position does point at
    // the term with status X. The step must then do nothing: no message, and the E-code flag stays
    // off.
    SetCellStatus(f.Rec(), 1, 1, 'X');
    f.Rec().flags.Set(GeneralFlag::kNECodeFound);
    f.Rec().firstNEPosition = {1, 1};
    CheckHypothermiaAlcohol(*f.run.p);
    EXPECT_EQ(f.Messages(), Lines{});
    EXPECT_FALSE(f.Rec().flags.IsSet(GeneralFlag::kECodePresent));
  }
  {
    InjuryFixture f;
    f.Terms({{1, 1, "200001", {}, "I10"}});
    CheckHypothermiaAlcohol(*f.run.p);
    EXPECT_FALSE(f.Rec().echo.IsSet(EchoFlag::kExternalReformat));
    // The same record runs a second time, now with the relocation mark and an N-code found. That
    // turns the E-code flag on, but writes no message and leaves the reformat echo off.
    f.Rec().eCodeRelocation = true;
    f.Rec().flags.Set(GeneralFlag::kNCodeFound);
    CheckHypothermiaAlcohol(*f.run.p);
    EXPECT_TRUE(f.Rec().flags.IsSet(GeneralFlag::kECodePresent));
    EXPECT_FALSE(f.Rec().echo.IsSet(EchoFlag::kExternalReformat));
    EXPECT_EQ(f.Messages(), Lines{});
  }
}

TEST(RemoveAlcoholAmpersand, OnlyWithOtherECodesAndWithoutHypothermia) {
  InjuryFixture f;
  f.Terms({{1, 1, "100020", {E}, "T51"}});
  f.Column(1, 1, entry::kCode2, "X450 ");
  SetCellStatus(f.Rec(), 1, 1, '5');
  // One E-code is the alcohol code itself, so there is no other to prefer and the answer is 1. An
  // N-code then supplies the other, hypothermia still blocks the removal, and only with that flag
  // cleared does the status go from 5 to 0.
  f.Rec().eCodeCount = 1;
  EXPECT_EQ(RemoveAlcoholAmpersand(*f.run.p), 1);
  f.Rec().nCodeCount = 1;
  f.Rec().flags.Set(GeneralFlag::kHypothermia);
  EXPECT_EQ(RemoveAlcoholAmpersand(*f.run.p), 1);
  f.Rec().flags.Set(GeneralFlag::kHypothermia, '0');
  EXPECT_EQ(RemoveAlcoholAmpersand(*f.run.p), 0);
  EXPECT_EQ(f.Line(1), "100020.0@1");
  // A single line after three calls shows that the two refusals wrote nothing.
  EXPECT_EQ(f.Messages(), (Lines{"      REMOVE & FROM ALCOHOL, PREFER OTHER AMP"}));
}

// ---- traumatic conditions -----------------------------------------------------------------------

const std::string kHeading = "   CODING CONDITIONS AS TRAUMATIC - PG 137-138";
const std::string kNotApplicable = "     INSTRUCTION NOT APPLICABLE";

TEST(CheckTraumatic, TwoClass0TermsOnTheLastLineAreRecodedLastFirst) {
  InjuryFixture f;
  f.Terms({{1, 1, "300001", {}, "I60"}, {1, 2, "300002", {}, "I61"}});
  f.Traumatic(1, 1, '0', "400001");
  f.Traumatic(1, 2, '0', "400002");
  // Each test below that expects a traumatic recode sets this flag first.
  f.Rec().flags.Set(GeneralFlag::kECodeMove);
  EXPECT_EQ(CheckTraumatic(*f.run.p), 1);
  // The entry indexes show the order of work: term 2 was recoded first and took entry 3, term 1
  // followed with entry 4. Both recodes get status 2.
  EXPECT_EQ(f.Line(1), "400001.2@4 400002.2@3");
  EXPECT_EQ(f.Rule("CONDITIONS RECODED AS TRAUMATIC"), 2);
  EXPECT_EQ(f.Messages(), (Lines{kHeading, TermLine(1, 2, " IN TRAUMATIC TABLE."), TermLine(1, 2, " CONVERTED TO 400002"),
                                 TermLine(1, 1, " IN TRAUMATIC TABLE."), TermLine(1, 1, " CONVERTED TO 400001")}));
}

TEST(CheckTraumatic, IntentionalRejectCodes5And2) {
  {
    InjuryFixture f;
    f.Terms({{1, 1, "300001", {}, "I60"}});
    f.Traumatic(1, 1, '0');
    // Code 5 stops the step right after its heading: the term is in the table but is not even
    // announced.
    f.Rec().intentionalReject = '5';
    CheckTraumatic(*f.run.p);
    EXPECT_EQ(f.Messages(), (Lines{kHeading, kNotApplicable}));
  }
  InjuryFixture f;
  f.Terms({{1, 1, "200001", {}, "I10"}, {2, 1, "300001", {}, "I60"}, {3, 1, "300002", {}, "I61"}});
  f.Traumatic(2, 1, '0', "400001");
  f.Traumatic(3, 1, '0', "400002");
  f.Rec().intentionalReject = '2';
  f.Rec().flags.Set(GeneralFlag::kECodeMove);
  CheckTraumatic(*f.run.p);
  EXPECT_EQ(f.Line(2), "300001.0@2");
  EXPECT_EQ(f.Line(3), "400002.2@4");
  EXPECT_EQ(f.Messages(), (Lines{kHeading, TermLine(3, 1, " IN TRAUMATIC TABLE."), TermLine(3, 1, " CONVERTED TO 400002"),
                                 TermLine(2, 1, " IN TRAUMATIC TABLE."), kNotApplicable}));
}

TEST(CheckTraumatic, APoisoningHeadingTheLowerLineLeavesTheLine) {
  InjuryFixture f;
  f.Terms({{1, 1, "300001", {}, "I60"}, {1, 2, "300002", {}, "I61"}, {2, 1, "300003", {Poison}, "T510"}});
  f.Traumatic(1, 1, '0');
  f.Traumatic(1, 2, '0');
  CheckTraumatic(*f.run.p);
  EXPECT_EQ(f.Line(1), "300001.0@1 300002.0@2");
  EXPECT_EQ(f.Messages(),
            (Lines{kHeading, TermLine(1, 2, " IN TRAUMATIC TABLE."),
                   "     DISEASE/POISON CONDITION REPORTED AS FIRST CONDITION ON LOWER LINE.  INSTRUCTION NA."}));
}

TEST(CheckTraumatic, TheClassRules) {
  struct Case {
    const char* name;
    char traumaticClass;
    std::vector<StepTerm> others;  // beside the term on line 1 term 1
    bool recoded;
    // What the step writes once it has announced the term. A refusal is not always explained: some
    // end with the line for an instruction that does not apply, others with nothing.
    Lines tail;  // after "IN TRAUMATIC TABLE." of line 1 term 1 ("" when recoded)
  };
  // Class 5 needs an injury later on its own line; one on the line below does not help. Class 2 is
  // refused when a poisoning stands before the injury, and class 1 when the injury below is also
  // an asphyxia E-code. Class 4 needs a lower line that begins with a term not flagged as a
  // disease.
  const std::vector<Case> cases = {
      {"class 5 before an injury", '5', {{1, 2, "100001", {N}, "S069"}}, true, {}},
      {"class 5 last on its line", '5', {{2, 1, "100001", {N}, "S069"}}, false, {}},
      {"class 2 with a poisoning before an injury", '2',
       {{1, 2, "100002", {Poison}, "T510"}, {1, 3, "100001", {N}, "S069"}}, false, {kNotApplicable}},
      {"class 1 with an injury below", '1', {{2, 1, "100001", {N}, "S069"}, {3, 1, "200001", {}, "I10"}}, true, {}},
      {"class 1 with an asphyxia injury below", '1',
       {{2, 1, "100001", {N, Asphyxia}, "T71"}, {3, 1, "200001", {}, "I10"}}, false, {kNotApplicable}},
      {"class 4 last Part I line, no lower line", '4', {}, false, {kNotApplicable}},
      {"class 4 with a disease below", '4', {{2, 1, "200001", {Disease}, "I10"}}, false, {}},
      {"class 4 with a non-disease below", '4', {{2, 1, "200002", {}, "I10"}}, true, {}},
  };
  for (const Case& c : cases) {
    InjuryFixture f;
    f.Term({1, 1, "300001", {}, "I60"});
    f.Terms(c.others);
    f.Traumatic(1, 1, c.traumaticClass);
    f.Rec().flags.Set(GeneralFlag::kECodeMove);
    CheckTraumatic(*f.run.p);
    EXPECT_EQ(f.Rec().entities.At(1, 1).Number() == "400001", c.recoded) << c.name;
    const Lines ms = f.Messages();
    auto at = std::find(ms.begin(), ms.end(), TermLine(1, 1, " IN TRAUMATIC TABLE."));
    ASSERT_NE(at, ms.end()) << c.name;
    Lines tail(at + 1, ms.end());
    if (c.recoded)
      EXPECT_EQ(tail, (Lines{TermLine(1, 1, " CONVERTED TO 400001")})) << c.name;
    else
      EXPECT_EQ(tail, c.tail) << c.name;
  }
}

TEST(CheckTraumatic, ARecodeIsFollowedByItsLateEffect) {
  struct Case {
    std::string duration;
    std::string injury;
    bool late;
  };
  // A usable injury date outweighs the duration. With the death set to March 2003, February 2002
  // is 13 months back and makes a late effect although 211 alone does not; April 2002 is 11 months
  // back and makes none. A year of XXXX with the duration 000 leaves no ground for a recode.
  for (const Case& c : {Case{"005", "", true}, Case{"211", "", false}, Case{"211", "02152002", true},
                        Case{"299", "04152002", false}, Case{"000", "0215XXXX", false}}) {
    InjuryFixture f;
    f.Term({1, 1, "300001", {}, "I60"});
    f.Traumatic(1, 1, '0', "400004");
    f.Duration(1, 1, c.duration);
    f.Rec().header.deathMonth = 3;
    if (!c.injury.empty()) f.Injury(c.injury);
    // The traumatic number's entry carries the late-effect number.
    f.Rec().flags.Set(GeneralFlag::kECodeMove);
    f.Rec().workLine = f.Rec().currentLine = 1;
    f.Rec().workTerm = f.Rec().currentTerm = 1;
    // The answer is the index of the new entry: 300001 holds entry 1, so the recode gets entry 2.
    ASSERT_EQ(ReselectRecode(*f.run.p, "400004"), 2);
    // The term has to point at the new entry before the next line, because Column writes through
    // the term's entry index. The number in the cell is not touched, which is why a case without a
    // late effect still reads 300001 but with entry 2.
    f.Rec().entryIndex.Set(1, 1, 2);
    f.Column(1, 1, entry::kLateEffectRecode, "400005");
    EXPECT_EQ(CheckLateEffects(*f.run.p), 1);
    EXPECT_EQ(f.Line(1), c.late ? "400005.2@3" : "300001.0@2") << c.duration << " " << c.injury;
    EXPECT_EQ(f.Rule("LATE EFFECTS: INTENT CERT & TRAUMATIC"), c.late ? 1 : 0);
    if (c.late) {
      EXPECT_EQ(f.Messages().back(), "   LINE 01 TERM# 01  CONVERTED TO 400005 - LATE EFFECTS");
    }
  }
}

TEST(TableLogic, TheOnlyTermOnLine10IsRecodedToItsTraumaticNumber) {
  InstallInstructionSteps();
  InjuryFixture f;
  // The fixture's manner is N, so the second traumatic table flag depends on this exclusion, as
  // the flags test above shows; the class 0 written next sets the first.
  f.Term({10, 1, "300001", {entry::kNatureExternalExclusion}, "I60"});
  f.Traumatic(10, 1, '0');
  f.Rec().flags.Set(GeneralFlag::kECodeMove);
  ApplyTableLogic(*f.run.p);
  // The installed steps are taken out before the first check, so that later tests do not run with
  // them.
  ResetInstructionSteps();
  InstallOutputPhaseSteps({});
  EXPECT_EQ(f.Line(10), "400001.2@2");
  EXPECT_EQ(f.Rec().entities.At(1, 1), TEntityCell{});
  EXPECT_EQ(f.Rec().entryIndex.At(1, 1), 0);
  EXPECT_EQ(f.Rule("CONDITIONS RECODED AS TRAUMATIC"), 1);
  const Lines ms = f.Messages();
  // Other steps of the table logic may write lines of their own, so only the presence of this one
  // is checked.
  EXPECT_NE(std::find(ms.begin(), ms.end(), TermLine(10, 1, " CONVERTED TO 400001")), ms.end());
}

}  // namespace
}  // namespace plox::vorel200
