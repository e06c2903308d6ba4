/*
 * Runs the relating and modifying step over small hand-built records and checks the cells,
 * messages and rule counters it leaves. The parameterised test takes one row at a time: it loads
 * the sample tables, lays out the terms, sets the first anchor, calls the step and compares. A
 * separate test at the end covers a connector on the next line and the clearing of held marks.
 * Expected cells read as number, status and entry index, so 130001.0@5 is number 130001 with
 * status '0' and entry 5. Terms take entries from 1 in the order given, and a recode takes the
 * next free one.
 */
#include <gtest/gtest.h>

#include <array>

#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/instructions_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::StepFixture;
using testing_support::StepTerm;
using Lines = std::vector<std::string>;

// Flags a case puts on its terms. The step takes a term as an anchor by A and as a pairing
// candidate by S, not by its number: 130600 stands without S in the calculus case, so it supplies
// the exception code but is no partner.
constexpr size_t A = entry::kRelatingAnchor;
constexpr size_t S = entry::kRelatingSubanchor;
// Matters with the anchors 082452 and 082453, whether they stand in the cell or are reached as a
// synonym: a candidate with this flag is then refused before the pair table is searched for them.
constexpr size_t Excluded = entry::kNatureExternalExclusion;

// The sample pairs of 130000 (RMTABLE.W99.txt): 130100 gives 130001, 130200 130002 (code K720),
// 130300 130003 (K720), 130400 130004 (K721); 130500 action C, 130700 action E, 130900 X,
// 131000 H; 082453 with 130100 gives 130011. Synonyms: 130020 of 130000, 131100 of 082453.
// RMCALC holds 130600 (I10), RMEDEMA 130800 (R600).
struct RmCase {
  // Becomes the suffix of the GoogleTest name, so it must be unique and hold letters, digits or
  // underscores only.
  const char* name;
  std::vector<StepTerm> terms;
  TGridPosition firstAnchor;
  // Line number and the cells expected on it. Lines left out are not compared.
  std::vector<std::pair<int, std::string>> grid;
  Lines messages;                // after the opening line
  std::array<long, 3> rules{};  // RULES, EXCEPTION, TEMPORARY RECODE NOT USED
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure instead
// of the raw bytes.
void PrintTo(const RmCase& c, std::ostream* os) { *os << c.name; }

class RelatingModifyingTest : public ::testing::TestWithParam<RmCase> {};

TEST_P(RelatingModifyingTest, ConvertsAsTheCaseSays) {
  const RmCase& c = GetParam();
  StepFixture f;
  f.SampleTables({"RMTABLE.W99", "RMSYNS.W99", "RMCALC.W99", "RMEDEMA.W99"});
  // The codes decide whether an upper recode agrees with the provisional lower one. 130002 and
  // 130003 share K720 and so agree; 130004 has K721 and conflicts with 130002.
  f.Results({{"130001", "K701"},
             {"130002", "K720"},
             {"130003", "K720"},
             {"130004", "K721"},
             {"130009", "K709"},
             {"130011", "K711"}});
  f.Terms(c.terms);
  f.run.p->rec.firstRelatingAnchor = c.firstAnchor;
  f.Ready();
  // The step returns 1 whatever it converted, so the outcome is judged by the checks below.
  EXPECT_EQ(CheckRelatingModifying(*f.run.p), 1);
  for (const auto& [line, cells] : c.grid) EXPECT_EQ(f.Line(line), cells) << "line " << line;
  // The opening line is written before the scan, so it is expected even when nothing converts. The
  // whole list is compared, so an extra, missing or reordered message fails the case.
  Lines expected = {"   RELATING & MODIFYING TABLE POSSIBLE"};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  EXPECT_EQ(f.Messages(), expected);
  // The order must match RmCase::rules. All three counters are checked in each case, so a rule
  // counted by mistake shows up too.
  EXPECT_EQ((std::array<long, 3>{f.Rule("RELATING & MODIFYING RULES"), f.Rule("RELATING & MODIFYING EXCEPTION"),
                                 f.Rule("TEMPORARY R&M RECODE NOT USED")}),
            c.rules);
}

// The line written for an anchor the scan reaches. It comes before the connector test, so a held
// anchor has it as well. Line and term are passed as two digits.
std::string AnchorLine(const char* line, const char* term, const char* ern = "130000") {
  return std::string("   LINE ") + line + " TERM# " + term + " ENTITY REFERENCE NO.: " + ern + " IS ANCHOR CODE";
}
// Written when the anchor's own line, the lower line and the upper line all gave no recode. An
// upper pair with action C or E ends the anchor earlier, so that case expects no such line.
const std::string kNoSubanchor = "     NO SUBANCHOR ON UPPER OR LOWER LINE";

// In the first case the anchor at 1,1 turns the connector at 1,2 to 'U' and is skipped. The anchor
// at 1,3 finds it already 'U', is not held, and pairs with 130100. In the case with a shared code
// slot, 130200 below gives 130002 as entry 4, then 130300 above gives 130003 as entry 5; both
// carry K720, so the upper one is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelatingModifyingTest,
    ::testing::Values(
        RmCase{"ConnectorHoldsTheAnchorBeforeIt",
               {{1, 1, "130000", {A}}, {1, 2, "094024"}, {1, 3, "130000", {A}}, {1, 4, "130100", {S}}},
               {1, 1},
               {{1, "130000.0@1 094024.0@2 130001.0@5 130100.0@4"}},
               {AnchorLine("01", "01"), AnchorLine("01", "03"), "   LINE 01 TERM# 03 CONVERTED TO 130001"},
               {1, 0, 0}},
        RmCase{"PositionOnePairsPastPositionTwo",
               {{1, 1, "130100", {S}}, {1, 2, "131200", {S}}, {1, 3, "130000", {A}}},
               {1, 3},
               {{1, "130100.0@1 131200.0@2 130001.0@4"}},
               {AnchorLine("01", "03"), "   LINE 01 TERM# 03 CONVERTED TO 130001"},
               {1, 0, 0}},
        RmCase{"PrecedingStopSendsToTheFollowingTerm",
               {{1, 1, "130100", {S}}, {1, 2, "999999"}, {1, 3, "130000", {A}}, {1, 4, "130200", {S}}},
               {1, 3},
               {{1, "130100.0@1 999999.0@2 130002.0@5 130200.0@4"}},
               {AnchorLine("01", "03"), "   LINE 01 TERM# 03 CONVERTED TO 130002"},
               {1, 0, 0}},
        // A 9-code before the anchor is passed over on a line of three terms (the following
        // term pairs), and sends a line of two terms to the lower line.
        RmCase{"PrecedingNineCodePassedOverOnALineOfThree",
               {{1, 1, "900276"}, {1, 2, "130000", {A}}, {1, 3, "130100", {S}}},
               {1, 2},
               {{1, "900276.0@1 130001.0@4 130100.0@3"}},
               {AnchorLine("01", "02"), "   LINE 01 TERM# 02 CONVERTED TO 130001"},
               {1, 0, 0}},
        RmCase{"PrecedingNineCodePassedOverOnALineOfFour",
               {{1, 1, "130100", {S}}, {1, 2, "900276"}, {1, 3, "130000", {A}}, {1, 4, "131200"}},
               {1, 3},
               {{1, "130100.0@1 900276.0@2 130001.0@5 131200.0@4"}},
               {AnchorLine("01", "03"), "   LINE 01 TERM# 03 CONVERTED TO 130001"},
               {1, 0, 0}},
        RmCase{"PrecedingNineCodeOnALineOfTwoGoesToTheLowerLine",
               {{1, 1, "900276"}, {1, 2, "130000", {A}}, {2, 1, "130200", {S}}},
               {1, 2},
               {{1, "900276.0@1 130002.0@4"}, {2, "130200.0@3"}},
               {AnchorLine("01", "02"), "   LINE 01 TERM# 02 CONVERTED TO 130002"},
               {1, 0, 0}},
        RmCase{"UpperRecodeSharingCodeSlot1WithTheLower",
               {{1, 1, "130300", {S}}, {2, 1, "130000", {A}}, {3, 1, "130200", {S}}},
               {2, 1},
               {{1, "130300.0@1"}, {2, "130003.0@5"}, {3, "130200.0@3"}},
               {AnchorLine("02", "01"), "   LINE 02 TERM# 01 CONVERTED TO 130003"},
               {1, 0, 0}},
        RmCase{"UpperRecodeWithAnotherCodeLeavesTheAnchor",
               {{1, 1, "130400", {S}}, {2, 1, "130000", {A}}, {3, 1, "130200", {S}}},
               {2, 1},
               {{2, "130000.0@2"}},
               {AnchorLine("02", "01"), "     NO SUBANCHOR IN APPROPRIATE LOCATION"},
               {0, 0, 1}},
        RmCase{"LowerRecodeWithoutUpperLine",
               {{1, 1, "130000", {A}}, {2, 1, "130200", {S}}},
               {1, 1},
               {{1, "130002.0@3"}, {2, "130200.0@2"}},
               {AnchorLine("01", "01"), "   LINE 01 TERM# 01 CONVERTED TO 130002"},
               {1, 0, 0}},
        RmCase{"UpperActionCEndsTheAnchorWithoutException",
               {{1, 1, "130500", {S}}, {2, 1, "130000", {A}}, {3, 1, "130200", {S}}},
               {2, 1},
               {{2, "130000.0@2"}},
               {AnchorLine("02", "01")},
               {0, 0, 0}},
        RmCase{"CalculusExceptionCancelsTheSameLinePair",
               {{1, 1, "130600", {}, "I10"}, {1, 2, "130000", {A}}, {1, 3, "130500", {S}}},
               {1, 2},
               {{1, "130600.0@1 130000.0@2 130500.0@3"}},
               {AnchorLine("01", "02"), kNoSubanchor},
               {0, 1, 0}},
        RmCase{"EdemaExceptionCancelsTheSameLinePair",
               {{1, 1, "130800", {}, "R600"}, {1, 2, "130000", {A}}, {1, 3, "130700", {S}}},
               {1, 2},
               {{1, "130800.0@1 130000.0@2 130700.0@3"}},
               {AnchorLine("01", "02"), kNoSubanchor},
               {0, 1, 0}},
        RmCase{"ActionXConvertsOnTheSameLine",
               {{1, 1, "130000", {A}}, {1, 2, "130900", {S}}},
               {1, 1},
               {{1, "130009.0@3 130900.0@2"}},
               {AnchorLine("01", "01"), "   LINE 01 TERM# 01 CONVERTED TO 130009"},
               {1, 0, 0}},
        RmCase{"ActionXIsIgnoredOnTheLowerLine",
               {{1, 1, "130000", {A}}, {2, 1, "130900", {S}}},
               {1, 1},
               {{1, "130000.0@1"}},
               {AnchorLine("01", "01"), kNoSubanchor},
               {0, 0, 0}},
        RmCase{"ActionHOnTheUpperLineCountsAnException",
               {{1, 1, "131000", {S}}, {2, 1, "130000", {A}}},
               {2, 1},
               {{2, "130000.0@2"}},
               {AnchorLine("02", "01"), kNoSubanchor},
               {0, 1, 0}},
        RmCase{"ExcludingAnchorNeverPairs",
               {{1, 1, "082453", {A}}, {1, 2, "130100", {S, Excluded}}},
               {1, 1},
               {{1, "082453.0@1 130100.0@2"}},
               {AnchorLine("01", "01", "082453"), kNoSubanchor},
               {0, 0, 0}},
        RmCase{"ExcludingAnchorNeverPairsThroughASynonym",
               {{1, 1, "131100", {A}}, {1, 2, "130100", {S, Excluded}}},
               {1, 1},
               {{1, "131100.0@1 130100.0@2"}},
               {AnchorLine("01", "01", "131100"), kNoSubanchor},
               {0, 0, 0}},
        RmCase{"SynonymOfAnExcludingAnchorPairsWithoutTheExclusion",
               {{1, 1, "131100", {A}}, {1, 2, "130100", {S}}},
               {1, 1},
               {{1, "130011.0@3 130100.0@2"}},
               {AnchorLine("01", "01", "131100"), "   LINE 01 TERM# 01 CONVERTED TO 130011"},
               {1, 0, 0}},
        RmCase{"AnchorsSynonymPairs",
               {{1, 1, "130020", {A}}, {1, 2, "130100", {S}}},
               {1, 1},
               {{1, "130001.0@3 130100.0@2"}},
               {AnchorLine("01", "01", "130020"), "   LINE 01 TERM# 01 CONVERTED TO 130001"},
               {1, 0, 0}},
        RmCase{"PartTwoInASecondRun",
               {{9, 1, "130100", {S}}, {9, 2, "130000", {A}}, {10, 1, "130000", {A}}, {10, 2, "130100", {S}}},
               {9, 2},
               {{9, "130100.0@1 130001.0@5"}, {10, "130001.0@6 130100.0@4"}},
               {AnchorLine("09", "02"), "   LINE 09 TERM# 02 CONVERTED TO 130001", AnchorLine("10", "01"),
                "   LINE 10 TERM# 01 CONVERTED TO 130001"},
               {2, 0, 0}},
        RmCase{"LeadingNineCodeOpensTheUpperLineOnTheFirstLine",
               {{1, 1, "130300", {S}}, {2, 1, "900276"}, {2, 2, "130000", {A}}},
               {2, 2},
               {{2, "900276.0@2 130003.0@4"}},
               {AnchorLine("02", "02"), "   LINE 02 TERM# 02 CONVERTED TO 130003"},
               {1, 0, 0}},
        RmCase{"LeadingNineCodeOnALaterLineDoesNot",
               {{1, 1, "130300", {S}}, {2, 1, "900276"}, {2, 2, "130000", {A}}},
               {1, 1},
               {{2, "900276.0@2 130000.0@3"}},
               {AnchorLine("02", "02"), kNoSubanchor},
               {0, 0, 0}}),
    [](const ::testing::TestParamInfo<RmCase>& c) { return std::string(c.param.name); });

// The held connector goes back to '0' also on a record with Part II lines, and a connector at the
// head of the next line holds the line's last anchor.
TEST(RelatingModifyingSteps, ConnectorOnTheNextLineIsHeldAndCleared) {
  // The anchor at 1,2 is the last term of its line, so the connector at 2,1 counts as its
  // neighbour and holds it, although 130100 beside it would pair.
  StepFixture f;
  f.SampleTables({"RMTABLE.W99", "RMSYNS.W99", "RMCALC.W99", "RMEDEMA.W99"});
  f.Results({{"130001", "K701"}});
  f.Terms({{1, 1, "130100", {S}}, {1, 2, "130000", {A}}, {2, 1, "094024"}, {10, 1, "094024"}});
  // No anchor stands next to this connector, so the scan would not mark it. The preset 'U' shows
  // that the clearing also reaches the Part II lines.
  f.run.p->rec.entities.Mutable(10, 1)->SetStatus('U');
  f.run.p->rec.firstRelatingAnchor = {1, 2};
  f.Ready();
  CheckRelatingModifying(*f.run.p);
  // The anchor keeps its number and entry 2; a conversion would have shown 130001 with entry 5.
  EXPECT_EQ(f.Line(1), "130100.0@1 130000.0@2");
  // Marked 'U' during the scan and put back to '0' by ClearHeld.
  EXPECT_EQ(f.Line(2), "094024.0@3");
  EXPECT_EQ(f.Line(10), "094024.0@4");
  // The opening line and the anchor line: a held anchor gets neither a conversion line nor a
  // no-subanchor line.
  EXPECT_EQ(f.Messages().size(), 2u);
}

}  // namespace
}  // namespace plox::vorel200
