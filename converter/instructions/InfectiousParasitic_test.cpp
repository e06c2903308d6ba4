/*
 * Runs the infectious and parasitic step directly on small records and compares the two grid
 * lines, the messages and the rule count that it leaves. The table covers where a subanchor may
 * stand, the synonym look-up, the ways a search ends and the further recodes. Two separate tests
 * cover what the table does not: a further subanchor on the anchor's own line, and an anchor line
 * without room. The entry flags set on the terms steer the step, while the sample tables decide
 * which pairs convert.
 */
#include <gtest/gtest.h>

#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/instructions_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::StepFixture;
using testing_support::StepTerm;
using Lines = std::vector<std::string>;

// The step finds its terms by these flags and not by their numbers: 106000, which carries neither,
// ends a search for subanchors.
constexpr size_t A = entry::kInfectiousAnchor;
constexpr size_t S = entry::kInfectiousSubanchor;

// The sample pairs: 110200 with 120000 gives 120100, with 120001 120101; 120002 is a synonym of
// 120000; 120004 pairs with nothing and has no synonym.
struct IpCase {
  const char* name;
  std::vector<StepTerm> terms;
  // Each term reads number.status@entry index. Entries are numbered in the order of `terms`, and a
  // recode makes the next one: with three terms, "120101.0@4" is the recode's new entry.
  Lines grid;  // lines 1 and 2
  // Just the lines between the opening and the closing message, which the test adds itself.
  Lines messages;
  long rules;
};

void PrintTo(const IpCase& c, std::ostream* os) { *os << c.name; }

class InfectiousParasiticTest : public ::testing::TestWithParam<IpCase> {};

TEST_P(InfectiousParasiticTest, ConvertsAsTheCaseSays) {
  const IpCase& c = GetParam();
  StepFixture f;
  f.SampleTables({"IPTABLE.W99", "IPSYNS.W99"});
  // The step reselects each recode through the conversion table, so both numbers that the sample
  // pairs yield need an entry there.
  f.Results({{"120100", "A021"}, {"120101", "A022"}});
  f.Terms(c.terms);
  f.Ready();
  EXPECT_EQ(CheckInfectiousParasitic(*f.run.p), 1);
  EXPECT_EQ((Lines{f.Line(1), f.Line(2)}), c.grid);
  Lines expected = {"   CHECKING INFECTIOUS & PARASITIC DISEASES"};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  expected.push_back("   END OF INFECTIOUS & PARASITIC CHECK");
  EXPECT_EQ(f.Messages(), expected);
  EXPECT_EQ(f.Rule("INFECTIOUS & PARASITIC RECODE"), c.rules);
}

const std::string kAnchor1 = "   LINE 01 TERM# 01 ENTITY REFERENCE NO.: 110200 IS ANCHOR CODE";

// TwoFurtherSubanchorsAfterTheAnchor, traced: seven terms take entries 1 to 7 and the anchor's
// recode is entry 8. 120001 gives 120101, put at term 2 as entry 9; 120002 goes through its
// synonym to 120100, put at term 3 as entry 10. 108748 and 106000 end up at terms 4 and 5. In
// LastLineEndsTheScan the second anchor is not even announced, because the first one without a
// subanchor on the last line ends the whole scan.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfectiousParasiticTest,
    ::testing::Values(
        IpCase{"SameLineBeforeNextLine",
               {{1, 1, "110200", {A}}, {1, 2, "120001", {S}}, {2, 1, "120000", {S}}},
               {"120101.0@4 120001.1@2", "120000.0@3"},
               {kAnchor1, "   LINE 01 TERM# 02 ENTITY REFERENCE NO.: 120001 IS SUBANCHOR",
                "   ANCHOR CODE CONVERTED TO 120101"},
               1},
        IpCase{"LastLineEndsTheScan",
               {{1, 1, "110200", {A}}, {1, 2, "110200", {A}}},
               {"110200.0@1 110200.0@2", ""},
               {kAnchor1},
               0},
        IpCase{"SubanchorNotFirstOnNextLine",
               {{1, 1, "110200", {A}}, {2, 1, "106000"}, {2, 2, "120000", {S}}},
               {"110200.0@1", "106000.0@2 120000.0@3"},
               {kAnchor1, "   SUBANCHOR NOT 1ST CODE ON NEXT LINE"},
               0},
        IpCase{"ThroughTheSubanchorsSynonym",
               {{1, 1, "110200", {A}}, {2, 1, "120002", {S}}},
               {"120100.0@3", "120002.1@2"},
               {kAnchor1, "   LINE 02 TERM# 01 ENTITY REFERENCE NO.: 120002 IS SUBANCHOR",
                "   ANCHOR CODE CONVERTED TO 120100"},
               1},
        IpCase{"PairWithoutSynonymWritesNothingMore",
               {{1, 1, "110200", {A}}, {2, 1, "120004", {S}}},
               {"110200.0@1", "120004.0@2"},
               {kAnchor1, "   LINE 02 TERM# 01 ENTITY REFERENCE NO.: 120004 IS SUBANCHOR"},
               0},
        IpCase{"TwoFurtherSubanchorsAfterTheAnchor",
               {{1, 1, "110200", {A}},
                {1, 2, "108748"},
                {1, 3, "106000"},
                {2, 1, "120000", {S}},
                {2, 2, "120001", {S}},
                {2, 3, "120002", {S}},
                {2, 4, "106000"}},
               {"120100.0@8 120101.0@9 120100.0@10 108748.0@2 106000.0@3",
                "120000.1@4 120001.1@5 120002.1@6 106000.0@7"},
               {kAnchor1, "   LINE 02 TERM# 01 ENTITY REFERENCE NO.: 120000 IS SUBANCHOR",
                "   ANCHOR CODE CONVERTED TO 120100", "   LINE 02 TERM# 02 ENTITY REFERENCE NO.: 120001 IS SUBANCHOR",
                "   ADDITIONAL ANCHOR RECODE = 120101",
                "   LINE 02 TERM# 03 ENTITY REFERENCE NO.: 120002 IS SUBANCHOR",
                "   ADDITIONAL ANCHOR RECODE = 120100", "   NO OTHER SUBANCHOR ON NEXT LINE"},
               3},
        IpCase{"NoAnchorOnlyOpensAndCloses",
               {{1, 1, "120000", {S}}, {1, 2, "106000"}},
               {"120000.0@1 106000.0@2", ""},
               {},
               0}),
    [](const ::testing::TestParamInfo<IpCase>& c) { return std::string(c.param.name); });

// A same-line further subanchor moves right with the terms behind the anchor, and the scan goes
// on after the recodes.
TEST(InfectiousParasiticSteps, FurtherSubanchorOnTheAnchorsLineMovesWithIt) {
  StepFixture f;
  f.SampleTables({"IPTABLE.W99", "IPSYNS.W99"});
  f.Results({{"120100", "A021"}, {"120101", "A022"}});
  f.Terms({{1, 1, "110200", {A}}, {1, 2, "120000", {S}}, {1, 3, "120001", {S}}, {1, 4, "106000"}});
  f.Ready();
  CheckInfectiousParasitic(*f.run.p);
  // The subanchor 120001 is found at term 3. Inserting 120101 at term 2 pushes it to term 4, and
  // the search position moves along, so the next term read is 106000 at term 5. Without that shift
  // the search would meet 120001 again at term 4 and recode it a second time.
  EXPECT_EQ(f.Line(1), "120100.0@5 120101.0@6 120000.1@2 120001.1@3 106000.0@4");
  const Lines messages = f.Messages();
  ASSERT_GE(messages.size(), 7u);
  // The message is written before the insertion, so it names term 3 although the subanchor ends at
  // term 4.
  EXPECT_EQ(messages[4], "   LINE 01 TERM# 03 ENTITY REFERENCE NO.: 120001 IS SUBANCHOR");
  EXPECT_EQ(messages[5], "   ADDITIONAL ANCHOR RECODE = 120101");
  EXPECT_EQ(messages[6], "   NO OTHER SUBANCHOR ON NEXT LINE");
}

// An anchor line that holds 12 terms takes no further recode, and the further subanchor keeps its
// status.
TEST(InfectiousParasiticSteps, FullAnchorLineStopsBeforeTheLookUp) {
  StepFixture f;
  f.SampleTables({"IPTABLE.W99", "IPSYNS.W99"});
  f.Results({{"120100", "A021"}, {"120101", "A022"}});
  std::vector<StepTerm> terms = {{1, 1, "110200", {A}}, {1, 2, "120000", {S}}, {1, 3, "120001", {S}}};
  for (int t = 4; t <= 12; ++t) terms.push_back({1, t, "106000"});
  f.Terms(terms);
  f.Ready();
  CheckInfectiousParasitic(*f.run.p);
  // The anchor is recoded in place and needs no room, so the rule still counts once; only the
  // insertion for 120001 is refused.
  EXPECT_EQ(f.run.p->rec.TermsOn(1), 12);
  EXPECT_EQ(f.run.p->rec.entities.At(1, 3).text.View(), "1200010");
  EXPECT_EQ(f.run.p->rec.entities.At(1, 1).Number(), "120100");
  EXPECT_EQ(f.Rule("INFECTIOUS & PARASITIC RECODE"), 1);
  const Lines messages = f.Messages();
  // The subanchor is announced before the room is checked, and that exit writes no message, so the
  // closing line comes next.
  EXPECT_EQ(messages[4], "   LINE 01 TERM# 03 ENTITY REFERENCE NO.: 120001 IS SUBANCHOR");
  EXPECT_EQ(messages[5], "   END OF INFECTIOUS & PARASITIC CHECK");
}

}  // namespace
}  // namespace plox::vorel200
