// One record per family through the record conversion, with this library's steps installed and
// the sample tables: the flags that the entries set run the step, and the grid is taken as the
// step leaves it (the output phase moves and drops terms afterwards).
#include <gtest/gtest.h>

#include <algorithm>

#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/Asphyxia.h"
#include "converter/instructions/InstallSteps.h"
#include "converter/pass2/InstructionSteps.h"
#include "converter/pass2/convert_record_harness.h"

namespace plox::vorel200 {
namespace {

using testing_support::ConvertRecordHarness;
using testing_support::Pass2In;

// The entity grid as the step under test left it.
TGrid<TEntityCell>& GridAfterStep() {
  // The grid is a function-local static because StepThenTakeGrid serves as a plain step value with
  // a fixed signature and can carry no state of its own. The test body reads it after the
  // conversion has ended, so it outlives each case and SetUp has to clear it.
  static TGrid<TEntityCell> grid;
  return grid;
}

// The step, then a copy of the grid it left.
template <Pass200Step Step>
int StepThenTakeGrid(TPass200& p) {
  // The step runs before the copy is taken, and its own answer goes back unchanged, so that the
  // conversion carries on as it would with the bare step.
  const int result = Step(p);
  GridAfterStep() = p.rec.entities;
  return result;
}

// One row of the table. `places` and `erns` run in parallel: `places[i]` is the line and term of
// `erns[i]`, so both need the same length. `name` serves twice, as the test's name, which allows
// letters, digits and underscores, and as the name that the harness would log for the default
// step.
struct FamilyCase {
  const char* name;
  InstructionStep slot;
  Pass200Step step;
  std::vector<std::pair<int, int>> places;
  std::vector<const char*> erns;
  // Must hold at least one line, because the test looks for the first one to find where the step
  // begins.
  std::vector<std::string> messages;  // the step's, from its opening line
  // A cell's text is the six-digit number followed by its status: "1501001" is 150100 with status
  // 1.
  std::vector<std::pair<TGridPosition, std::string>> cells;
  std::pair<std::string_view, long> rule;
};

// Makes googletest name the case in its output instead of dumping the struct's bytes.
void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }

class FamilyRecords : public ::testing::TestWithParam<FamilyCase> {
 protected:
  void SetUp() override {
    InstallInstructionSteps();
    // The wrapper goes in after the library's own steps, so that it is what stands in the slot
    // when the conversion runs.
    InstallInstructionStep(GetParam().slot, GetParam().step);
    GridAfterStep().Fill(TEntityCell{});
  }
  // The installed steps outlive the test object, so they are taken out again for the tests that
  // follow.
  void TearDown() override { ResetInstructionSteps(); }
};

TEST_P(FamilyRecords, ReachTheirStepThroughTheRecordConversion) {
  const FamilyCase& c = GetParam();
  ConvertRecordHarness h;
  Pass2In record;
  for (size_t i = 0; i < c.places.size(); ++i) record.Term(c.places[i].first, c.places[i].second, c.erns[i]);
  h.Convert(record);
  const std::vector<std::string> all = h.Messages();
  // Other steps write to the same message list, so the comparison starts at the opening line and
  // covers as many lines as the case names. The search must succeed before the iterator is used,
  // hence the ASSERT below it.
  const auto opening = std::find(all.begin(), all.end(), c.messages.front());
  ASSERT_NE(opening, all.end()) << h.Describe();
  const std::vector<std::string> step(opening, std::min(all.end(), opening + static_cast<long>(c.messages.size())));
  EXPECT_EQ(step, c.messages);
  for (const auto& [at, cell] : c.cells)
    EXPECT_EQ(GridAfterStep().At(at.line, at.term).text.View(), cell) << at.line << "/" << at.term;
  EXPECT_EQ(h.Rule(c.rule.first), c.rule.second);
  // The harness logs its default steps by name; a count of 0 shows that the installed step took
  // the slot instead of running beside the default.
  EXPECT_EQ(std::count(h.steps.begin(), h.steps.end(), std::string(c.name)), 0) << "the default step ran";
  EXPECT_FALSE(GridAfterStep().At(1, 1).Empty()) << "the step did not run";
}

INSTANTIATE_TEST_SUITE_P(
    Families, FamilyRecords,
    ::testing::Values(
        FamilyCase{"CheckIntentOfCertifier",
                   InstructionStep::kCheckIntentOfCertifier,
                   StepThenTakeGrid<CheckIntentOfCertifier>,
                   {{1, 1}, {2, 1}},
                   {"173101", "174101"},
                   {"   INTENT OF CERTIFIER TABLE POSSIBLE",
                    "   LINE 01 TERM# 01 ENTITY REFERENCE NO.: 173101 IS ANCHOR CODE IN TAB.: 01",
                    "   LINE 01 TERM# 01 CONVERTED TO 173201"},
                   {{{1, 1}, "1732010"}, {{2, 1}, "1741010"}},
                   {"INTENT OF CERTIFIER CONVERSION", 1}},
        FamilyCase{"CheckInfectiousParasitic",
                   InstructionStep::kCheckInfectiousParasitic,
                   StepThenTakeGrid<CheckInfectiousParasitic>,
                   {{1, 1}, {2, 1}},
                   {"150000", "150100"},
                   {"   CHECKING INFECTIOUS & PARASITIC DISEASES",
                    "   LINE 01 TERM# 01 ENTITY REFERENCE NO.: 150000 IS ANCHOR CODE",
                    "   LINE 02 TERM# 01 ENTITY REFERENCE NO.: 150100 IS SUBANCHOR", "   ANCHOR CODE CONVERTED TO 150200",
                    "   END OF INFECTIOUS & PARASITIC CHECK"},
                   {{{1, 1}, "1502000"}, {{2, 1}, "1501001"}},
                   {"INFECTIOUS & PARASITIC RECODE", 1}},
        FamilyCase{"CheckRelatingModifying",
                   InstructionStep::kCheckRelatingModifying,
                   StepThenTakeGrid<CheckRelatingModifying>,
                   {{1, 1}, {1, 2}},
                   {"130000", "130100"},
                   {"   RELATING & MODIFYING TABLE POSSIBLE",
                    "   LINE 01 TERM# 01 ENTITY REFERENCE NO.: 130000 IS ANCHOR CODE",
                    "   LINE 01 TERM# 01 CONVERTED TO 130001"},
                   {{{1, 1}, "1300010"}},
                   {"RELATING & MODIFYING RULES", 1}},
        FamilyCase{"CheckMalignantCancers",
                   InstructionStep::kCheckMalignantCancers,
                   StepThenTakeGrid<CheckMalignantCancers>,
                   {{1, 1}, {1, 2}},
                   {"140500", "140600"},
                   {"   MALIGNANT CANCERS POSSIBLE",
                    "   LINE 01 TERM# 01 ENTITY REFERENCE NO.: 140500 IS ANCHOR CODE IN TAB.: 01",
                    "   LINE 01 TERM# 01 CONVERTED TO 140501"},
                   {{{1, 1}, "1405013"}},
                   {"CANCER CONVERTED SECONDARY", 1}},
        FamilyCase{"CheckHistologicalCancer",
                   InstructionStep::kCheckHistologicalCancer,
                   StepThenTakeGrid<CheckHistologicalCancer>,
                   {{1, 1}, {2, 1}},
                   {"160000", "160100"},
                   {"   HISTIOLOGICAL CANCER TABLE POSSIBLE--DUE TO",
                    "   LINE 01 TERM# 01 ENTITY REFERENCE NO.: 160000 IS ANCHOR CODE",
                    "   LINE 01 TERM# 01 CONVERTED TO 160200"},
                   {{{1, 1}, "1602000"}, {{2, 1}, "1601001"}},
                   {"HISTIOLOGICAL CANCER", 1}},
        FamilyCase{"CheckCancerLists",
                   InstructionStep::kCheckCancerLists,
                   StepThenTakeGrid<CheckCancerLists>,
                   {{1, 1}, {1, 2}},
                   {"600062", "600065"},
                   {"   CANCERS ARE INVOLVED ON THIS RECORD", "   LIST12 ON RECORD", "   LIST12 WITH LIST 22 ON RECORD",
                    "     LINE 01 TERM# 02 ENTITY REFERENCE NO.: 600065 IS SUBANCHOR CODE FROM LIST 22",
                    "     TERM# 02 ON LINE 01 CONVERTED TO SECONDARY CODE ", "   LIST12 IN PART I"},
                   {{{1, 1}, "6000620"}, {{1, 2}, "6000653"}},
                   {"CA: NON-MET/RULED 2NDARY/MORPH TYPE 1991", 1}},
        FamilyCase{"CheckAsphyxia",
                   InstructionStep::kCheckAsphyxia,
                   StepThenTakeGrid<CheckAsphyxia>,
                   {{1, 1}, {2, 1}},
                   {"093880", "905410"},
                   {"   ASPHYXIA, ETC. TABLES POSSIBLE",
                    "   LINE 01 TERM# 01 LINE REFERENCE NO.: 093880 IS ANCHOR CODE IN TAB.: 06",
                    "   LINE 01 TERM# 01 CONVERTED TO 905410", "      PRECEDE E-CODE WITH &",
                    "      RELOCATE &E-CODE TO LINE 01"},
                   {{{1, 1}, "9054102"}, {{2, 1}, "9054105"}},
                   {"ASPIRATION/ASPHYXIA RECODE", 1}}),
    [](const ::testing::TestParamInfo<FamilyCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace plox::vorel200
