// The malignant cancers and the histological cancer steps.
#include <gtest/gtest.h>

#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/instructions_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::StepFixture;
using testing_support::StepTerm;
using Lines = std::vector<std::string>;

// A row for either cancer test. Only the lines named in `grid` are checked, so a change on a line
// that is left out goes unnoticed.
struct CancerCase {
  const char* name;
  std::vector<StepTerm> terms;
  std::vector<std::pair<int, std::string>> grid;
  Lines messages;  // after the opening line
  long rule;
  // Read by the histological test alone. It has to be the position of the row's anchor, which is
  // 10/1 in FirstAnchorAfterPartOne.
  TGridPosition firstAnchor{1, 1};
};

void PrintTo(const CancerCase& c, std::ostream* os) { *os << c.name; }

// Shared by both suites. The result becomes part of the test's name, so rows need unique names
// within a suite, made of letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<CancerCase>& c) { return c.param.name; }

// Line and term are text and must come with both digits, as in "01". The malignant rows pass the
// table number as the tail; the histological line ends without one.
std::string AnchorLine(const char* line, const char* term, const char* ern, const char* tail = "") {
  return std::string("   LINE ") + line + " TERM# " + term + " ENTITY REFERENCE NO.: " + ern + " IS ANCHOR CODE" + tail;
}

// ---- malignant cancers ------------------------------------------------------------------------

constexpr size_t MA = entry::kMalignantAnchor;

// The sample anchor records (MCATIN.W99.txt): 094300 table 1 then table 3 (094302); 140000 table
// 2 announcing a missing record; 140100 table 4; 140300 table 5; 140500 table 1; 140700 table 9
// then table 1 (140702); 140800 nine records of table 2; 140900 table 6. Subanchors
// (MCSTIN.W99.txt): 094200 table 1, 094220 table 3, 140200 table 4, 140400 table 5, 140600
// tables 1 and 3, 140900 table 6.
class MalignantCancersTest : public ::testing::TestWithParam<CancerCase> {};

TEST_P(MalignantCancersTest, ConvertsAsTheCaseSays) {
  const CancerCase& c = GetParam();
  StepFixture f;
  f.SampleTables({"MCATIN.W99", "MCSTIN.W99"});
  // Holds one pair for each number that the rows convert to, 140200 included, which is also a term
  // already on the record in the brain tumour row.
  f.Results({{"094302", "C798"},
             {"140200", "C719"},
             {"140301", "C793"},
             {"140501", "C794"},
             {"140702", "C795"},
             {"140901", "C796"}});
  f.Terms(c.terms);
  f.Ready();
  // The value is 1 for the rows with a table error too; there the error shows in the messages.
  EXPECT_EQ(CheckMalignantCancers(*f.run.p), 1);
  for (const auto& [line, cells] : c.grid) EXPECT_EQ(f.Line(line), cells) << "line " << line;
  Lines expected = {"   MALIGNANT CANCERS POSSIBLE"};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  EXPECT_EQ(f.Messages(), expected);
  // BrainTumourTakesTheCancerOnAnEarlierLine converts its anchor and still expects 0, so a
  // conversion message does not by itself mean a count under this rule.
  EXPECT_EQ(f.Rule("CANCER CONVERTED SECONDARY"), c.rule);
}

const std::string kNoSubanchor = "     NO SUBANCHOR FOUND";
// One text for three causes: no record for the anchor, an announced record that is absent, and a
// chain that would go past the ninth record.
const std::string kTableError = "   ERROR IN MALIGNANT CANCER ANCHOR TABLE";

// Each of the nine records names table 2, and 094200 is in table 1, so each record adds two lines.
// With the error at the end that makes 19 lines.
Lines NineRecordsWithoutSubanchor() {
  Lines lines;
  for (int i = 0; i < 9; ++i) {
    lines.push_back(AnchorLine("01", "01", "140800", " IN TAB.: 02"));
    lines.push_back(kNoSubanchor);
  }
  lines.push_back(kTableError);
  return lines;
}

// In SecondRecordFindsTheSubanchor the first record asks for table 1, but 094220 is in table 3, so
// the search fails; the second record asks for table 3 and gives 094302 as entry 3. Statuses
// depend on the table: table 5 sets its subanchor to 1, and 140600, in tables 1 and 3, gives the
// anchor 3 where 094200, in table 1 alone, gives 0. Table number 9 is no error here: nothing is
// found and the next record is tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalignantCancersTest,
    ::testing::Values(
        CancerCase{"SecondRecordFindsTheSubanchor",
                   {{1, 1, "094300", {MA}}, {2, 1, "094220"}},
                   {{1, "094302.0@3"}, {2, "094220.0@2"}},
                   {AnchorLine("01", "01", "094300", " IN TAB.: 01"), kNoSubanchor,
                    AnchorLine("01", "01", "094300", " IN TAB.: 03"), "   LINE 01 TERM# 01 CONVERTED TO 094302"},
                   1},
        CancerCase{"AnnouncedRecordMissing",
                   {{1, 1, "140000", {MA}}, {1, 2, "094200"}},
                   {{1, "140000.0@1 094200.0@2"}},
                   {AnchorLine("01", "01", "140000", " IN TAB.: 02"), kNoSubanchor, kTableError},
                   0},
        CancerCase{"BrainTumourTakesTheCancerOnAnEarlierLine",
                   {{1, 1, "140200", {}, "C719"}, {2, 1, "140100", {MA}, "D432"}},
                   {{1, "140200.1@1"}, {2, "140200.0@3"}},
                   {AnchorLine("02", "01", "140100", " IN TAB.: 04"), "   LINE 02 TERM# 01 CONVERTED TO 140200"},
                   0},
        CancerCase{"TableFiveDeletesTheSubanchor",
                   {{1, 1, "140300", {MA}}, {1, 2, "140400"}},
                   {{1, "140301.0@3 140400.1@2"}},
                   {AnchorLine("01", "01", "140300", " IN TAB.: 05"), "   LINE 01 TERM# 01 CONVERTED TO 140301"},
                   1},
        CancerCase{"TableOneWithTableThreeMarksTheAnchor",
                   {{1, 1, "140500", {MA}}, {1, 2, "140600"}},
                   {{1, "140501.3@3 140600.0@2"}},
                   {AnchorLine("01", "01", "140500", " IN TAB.: 01"), "   LINE 01 TERM# 01 CONVERTED TO 140501"},
                   1},
        CancerCase{"AnchorIsItsOwnSubanchor",
                   {{1, 1, "140900", {MA}}, {1, 2, "106000"}},
                   {{1, "140901.0@3 106000.0@2"}},
                   {AnchorLine("01", "01", "140900", " IN TAB.: 06"), "   LINE 01 TERM# 01 CONVERTED TO 140901"},
                   1},
        CancerCase{"TableOutOfRangeFindsNoSubanchor",
                   {{1, 1, "140700", {MA}}, {1, 2, "094200"}},
                   {{1, "140702.0@3 094200.0@2"}},
                   {AnchorLine("01", "01", "140700", " IN TAB.: 09"), kNoSubanchor,
                    AnchorLine("01", "01", "140700", " IN TAB.: 01"), "   LINE 01 TERM# 01 CONVERTED TO 140702"},
                   1},
        CancerCase{"ChainEndsAfterTheNinthRecord",
                   {{1, 1, "140800", {MA}}, {1, 2, "094200"}},
                   {{1, "140800.0@1 094200.0@2"}},
                   NineRecordsWithoutSubanchor(),
                   0},
        CancerCase{"AnchorWithoutRecord",
                   {{1, 1, "106000", {MA}}, {1, 2, "094200"}},
                   {{1, "106000.0@1 094200.0@2"}},
                   {kTableError},
                   0}),
    CaseName);

// ---- histological cancer ----------------------------------------------------------------------

constexpr size_t HA = entry::kHistologicalAnchor;
// The histological rows mark the subanchor too, while the malignant rows mark the anchor alone.
// The flag does not make a pair by itself: 094210 has it and the record stays unchanged.
constexpr size_t HS = entry::kHistologicalSubanchor;

// The sample pairs (HISTCAN.W99.txt): 094300 with 094200 gives 094201, with 094220 094221;
// 130108 is a synonym of 094200 (HISTSYN.W99.txt).
class HistologicalCancerTest : public ::testing::TestWithParam<CancerCase> {};

TEST_P(HistologicalCancerTest, ConvertsAsTheCaseSays) {
  const CancerCase& c = GetParam();
  StepFixture f;
  f.SampleTables({"HISTCAN.W99", "HISTSYN.W99"});
  f.Results({{"094201", "C340"}, {"094221", "C180"}});
  f.Terms(c.terms);
  // Must agree with the term that carries HA in the row. It is set before Ready, so it is in place
  // when the step runs.
  f.run.p->rec.firstHistologicalAnchor = c.firstAnchor;
  f.Ready();
  EXPECT_EQ(CheckHistologicalCancer(*f.run.p), 1);
  for (const auto& [line, cells] : c.grid) EXPECT_EQ(f.Line(line), cells) << "line " << line;
  Lines expected = {"   HISTIOLOGICAL CANCER TABLE POSSIBLE--DUE TO"};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  EXPECT_EQ(f.Messages(), expected);
  EXPECT_EQ(f.Rule("HISTIOLOGICAL CANCER"), c.rule);
}

const std::string kHistAnchor = AnchorLine("01", "01", "094300");

INSTANTIATE_TEST_SUITE_P(
    Cases, HistologicalCancerTest,
    ::testing::Values(
        CancerCase{"DirectPair",
                   {{1, 1, "094300", {HA}}, {2, 1, "094200", {HS}}},
                   {{1, "094201.0@3"}, {2, "094200.1@2"}},
                   {kHistAnchor, "   LINE 01 TERM# 01 CONVERTED TO 094201"},
                   1},
        CancerCase{"PairThroughTheSubanchorsSynonym",
                   {{1, 1, "094300", {HA}}, {2, 1, "130108", {HS}}},
                   {{1, "094201.0@3"}, {2, "130108.1@2"}},
                   {kHistAnchor, "   LINE 01 TERM# 01 CONVERTED TO 094201"},
                   1},
        CancerCase{"AbsentPairWritesNothing",
                   {{1, 1, "094300", {HA}}, {2, 1, "094210", {HS}}},
                   {{1, "094300.0@1"}, {2, "094210.0@2"}},
                   {kHistAnchor},
                   0},
        CancerCase{"SubanchorAtPositionTwoIsNotConsidered",
                   {{1, 1, "094300", {HA}}, {2, 1, "106000"}, {2, 2, "094200", {HS}}},
                   {{1, "094300.0@1"}, {2, "106000.0@2 094200.0@3"}},
                   {kHistAnchor},
                   0},
        CancerCase{"AnchorOnTheLastPartOneLine",
                   {{1, 1, "094300", {HA}}, {10, 1, "094200", {HS}}},
                   {{1, "094300.0@1"}, {10, "094200.0@2"}},
                   {kHistAnchor},
                   0},
        CancerCase{"FirstAnchorAfterPartOne",
                   {{1, 1, "106000"}, {10, 1, "094300", {HA}}, {11, 1, "094220", {HS}}},
                   {{10, "094221.0@4"}, {11, "094220.1@3"}},
                   {AnchorLine("10", "01", "094300"), "   LINE 10 TERM# 01 CONVERTED TO 094221"},
                   1,
                   {10, 1}}),
    CaseName);

}  // namespace
}  // namespace plox::vorel200
