// One record per family through the record conversion, with this library's steps installed and
// the sample tables: the flags that the entries set run the step, and what it leaves reaches the
// grid and the message lines.
#include <gtest/gtest.h>

#include "converter/instructions/InstallSteps.h"
#include "converter/pass2/InstructionSteps.h"
#include "converter/pass2/convert_record_harness.h"

namespace plox::vorel200 {
namespace {

using testing_support::ConvertRecordHarness;
using testing_support::Pass2In;

class FamilyRecords : public ::testing::Test {
 protected:
  void SetUp() override { InstallInstructionSteps(); }
  void TearDown() override { ResetInstructionSteps(); }

  // The messages of the family's step, from its opening line to the line before the next step's.
  std::vector<std::string> StepMessages(const ConvertRecordHarness& h, std::string_view opening, size_t count) {
    const std::vector<std::string> all = h.Messages();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == opening) return {all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(std::min(all.size(), i + count))};
    ADD_FAILURE() << "no " << opening << "\n" << h.Describe();
    return {};
  }
};

TEST_F(FamilyRecords, InfectiousAndParasitic) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "150000").Term(2, 1, "150100"));
  EXPECT_EQ(StepMessages(h, "   CHECKING INFECTIOUS & PARASITIC DISEASES", 5),
            (std::vector<std::string>{"   CHECKING INFECTIOUS & PARASITIC DISEASES",
                                      "   LINE 01 TERM# 01 ENTITY REFERENCE NO.: 150000 IS ANCHOR CODE",
                                      "   LINE 02 TERM# 01 ENTITY REFERENCE NO.: 150100 IS SUBANCHOR",
                                      "   ANCHOR CODE CONVERTED TO 150200", "   END OF INFECTIOUS & PARASITIC CHECK"}));
  EXPECT_EQ(h.Cell(1, 1), "1502000");
  EXPECT_EQ(h.Cell(2, 1), "1501001");
  EXPECT_EQ(h.Rec().entries.At(h.Index(1, 1)).codeSlots[1].View(), "A410 ");
  EXPECT_EQ(h.Rule("INFECTIOUS & PARASITIC RECODE"), 1);
}

TEST_F(FamilyRecords, RelatingAndModifying) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "130000").Term(1, 2, "130100"));
  EXPECT_EQ(StepMessages(h, "   RELATING & MODIFYING TABLE POSSIBLE", 3),
            (std::vector<std::string>{"   RELATING & MODIFYING TABLE POSSIBLE",
                                      "   LINE 01 TERM# 01 ENTITY REFERENCE NO.: 130000 IS ANCHOR CODE",
                                      "   LINE 01 TERM# 01 CONVERTED TO 130001"}));
  EXPECT_EQ(h.Cell(1, 1), "1300010");
  EXPECT_EQ(h.Rule("RELATING & MODIFYING RULES"), 1);
}

TEST_F(FamilyRecords, MalignantCancers) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "140500").Term(1, 2, "140600"));
  EXPECT_EQ(StepMessages(h, "   MALIGNANT CANCERS POSSIBLE", 3),
            (std::vector<std::string>{"   MALIGNANT CANCERS POSSIBLE",
                                      "   LINE 01 TERM# 01 ENTITY REFERENCE NO.: 140500 IS ANCHOR CODE IN TAB.: 01",
                                      "   LINE 01 TERM# 01 CONVERTED TO 140501"}));
  EXPECT_EQ(h.Cell(1, 1), "1405013");
  EXPECT_EQ(h.Rule("CANCER CONVERTED SECONDARY"), 1);
}

TEST_F(FamilyRecords, HistologicalCancer) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "160000").Term(2, 1, "160100"));
  EXPECT_EQ(StepMessages(h, "   HISTIOLOGICAL CANCER TABLE POSSIBLE--DUE TO", 3),
            (std::vector<std::string>{"   HISTIOLOGICAL CANCER TABLE POSSIBLE--DUE TO",
                                      "   LINE 01 TERM# 01 ENTITY REFERENCE NO.: 160000 IS ANCHOR CODE",
                                      "   LINE 01 TERM# 01 CONVERTED TO 160200"}));
  EXPECT_EQ(h.Cell(1, 1), "1602000");
  EXPECT_EQ(h.Cell(2, 1), "1601001");
}

TEST_F(FamilyRecords, CancerLists) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "600062").Term(1, 2, "600065"));
  EXPECT_EQ(StepMessages(h, "   CANCERS ARE INVOLVED ON THIS RECORD", 6),
            (std::vector<std::string>{"   CANCERS ARE INVOLVED ON THIS RECORD", "   LIST12 ON RECORD",
                                      "   LIST12 WITH LIST 22 ON RECORD",
                                      "     LINE 01 TERM# 02 ENTITY REFERENCE NO.: 600065 IS SUBANCHOR CODE FROM LIST 22",
                                      "     TERM# 02 ON LINE 01 CONVERTED TO SECONDARY CODE ",
                                      "   LIST12 IN PART I"}));
  EXPECT_EQ(h.Cell(1, 1), "6000620");
  EXPECT_EQ(h.Cell(1, 2), "6000653");
  const auto& steps = h.steps;
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "CheckCancerLists"), 0) << "the installed step runs, not the default";
}

}  // namespace
}  // namespace plox::vorel200
