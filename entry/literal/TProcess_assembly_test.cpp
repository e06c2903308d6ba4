// Assembly of the coded text from the term slots: repeated codes, uncoded words, separators,
// the Part II mark, modifiers, 900276 once, the withdrawal of the unspecified cancers, the
// ">I" rule and the order of long injury pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/literal/process_test_support.h"

namespace plox::testing_support {
namespace {

struct Slot {
  std::string term;
  std::string ern;
};

class AssemblyTest : public ProcessTest {
 protected:
  TProcessCoder coder;

  static void Line(int group, int code, std::vector<Slot> slots, std::string_view modifier = {}) {
    line_group& g = line_groups[static_cast<size_t>(group)];
    g.text = " LINE " + std::to_string(group) + " ";
    g.line_code = code;
    g.order_key = code * 20 + 20;
    g.modifier = modifier;
    for (size_t i = 0; i < slots.size(); ++i) {
      g.slots[i].term = slots[i].term;
      g.slots[i].ern = slots[i].ern;
    }
  }
  static void Injury(std::vector<Slot> slots) {
    for (size_t i = 0; i < slots.size(); ++i) {
      injury_slots[i].term = slots[i].term;
      injury_slots[i].ern = slots[i].ern;
    }
  }
  std::string Cause(int mode = kProcessAll, bool recount = false) {
    coder.AssembleCauseCodes(mode, recount);
    return coder.EntityText.Str();
  }
  std::string InjuryPart(int mode = kProcessAll, bool recount = false) {
    coder.AssembleInjuryCodes(mode, recount);
    return coder.EntityText.Str();
  }
};

TEST_F(AssemblyTest, RepeatedCodesWithinALineAppearOnceAndCountOnce) {
  Line(0, 0, {{"A", "113872"}, {"A", "113872"}, {"B", "093870"}});
  EXPECT_EQ(Cause(), "113872;093870");
  EXPECT_EQ(coder.TermsProcessed, 2);
  EXPECT_EQ(coder.IncompleteTerms, 0);
  EXPECT_FALSE(coder.Reject);
}

TEST_F(AssemblyTest, AnUncodedTermPutsItsWordsInAndRejectsOnlyInModeZero) {
  for (int mode : {kProcessAll, kProcessRejects, kProcessAdditional}) {
    coder.RecordIncomplete = 0;
    coder.IncompleteTerms = 0;
    Line(0, 0, {{"FALL OFF LADDER", "999999"}});
    EXPECT_EQ(Cause(mode), "FALL OFF LADDER") << mode;
    EXPECT_EQ(coder.IncompleteTerms, 1) << mode;
    EXPECT_EQ(coder.RecordIncomplete, 1) << mode;
    EXPECT_EQ(coder.Reject, mode == kProcessAll) << mode;
  }
  // The recount pass changes no counter.
  coder.TermsProcessed = coder.IncompleteTerms = 0;
  Cause(kProcessAll, true);
  EXPECT_EQ(coder.TermsProcessed, 0);
  EXPECT_EQ(coder.IncompleteTerms, 0);
  EXPECT_TRUE(coder.Reject);
}

TEST_F(AssemblyTest, SeparatorsBetweenLinesAndThePartTwoMark) {
  Line(0, 0, {{"a", "000001"}, {"b", "000002"}});
  Line(1, 1, {{"c", "000003"}, {"d", "000004"}});
  Line(9, 9, {{"e", "000005"}});
  EXPECT_EQ(Cause(), "000001;000002/000003;000004*000005");
  // The shadow is the text as the last clean-up pass left it, before the separators at the end go.
  EXPECT_EQ(coder.EntityShadow, "000001;000002/000003;000004*000005///");

  reset_working_state();
  Line(0, 0, {{"a", "000001"}});
  Line(2, 2, {{"c", "000003"}});
  EXPECT_EQ(Cause(), "000001//000003");
  EXPECT_EQ(coder.EntityShadow, "000001//000003*///");
}

TEST_F(AssemblyTest, ModifiersFollowTheOnlyTermOrTheTermAfter108748) {
  Line(0, 0, {{"A", "093870"}}, "403");
  EXPECT_EQ(Cause(), "093870&403");

  reset_working_state();
  Line(0, 0, {{"HYPERTENSION", "108748"}, {"B", "102310"}}, "772");
  EXPECT_EQ(Cause(), "108748;102310&772");

  reset_working_state();
  Line(0, 0, {{"HYPERTENSION", "108748"}, {"102310&772", "102310"}}, "772");
  EXPECT_EQ(Cause(), "108748;102310");  // the term carries its own &772

  reset_working_state();
  Line(0, 0, {{"A", "093870"}, {"B", "102310"}}, "403");  // two terms not opened by 108748
  EXPECT_EQ(Cause(), "093870;102310");

  reset_working_state();
  Line(0, 0, {{"HYPERTENSION", "108748"}, {"B", "102310"}, {"C", "093870"}}, "772");  // a third term
  EXPECT_EQ(Cause(), "108748;102310;093870");

  reset_working_state();
  Line(0, 0, {{"A", "093870"}}, "403");
  Line(1, 0, {{"B", "102310"}}, "403");  // shared line code: no modifier
  EXPECT_EQ(Cause(), "093870/102310");
}

TEST_F(AssemblyTest, ACodeWithAModifierIsCodedInPartOneButNotInTheInjuryPart) {
  Line(0, 0, {{"108748&772", "999999"}});
  EXPECT_EQ(Cause(), "108748&772");
  EXPECT_EQ(coder.IncompleteTerms, 0);
  Injury({{"108748&772", "999999"}});
  EXPECT_EQ(InjuryPart(), "108748&772");
  EXPECT_EQ(coder.IncompleteTerms, 1);
}

TEST_F(AssemblyTest, Number900276IsWrittenOnceOverBothParts) {
  Line(0, 0, {{"PENDING", "900276"}});
  Line(1, 1, {{"X", "093870"}, {"PENDING", "900276"}});
  Injury({{"PENDING", "900276"}, {"FALL", "905000"}});
  EXPECT_EQ(Cause(), "900276/093870");
  EXPECT_EQ(InjuryPart(), "905000");
  EXPECT_EQ(coder.TermsProcessed, 5);
}

TEST_F(AssemblyTest, ASiteSpecificTermWithdrawsTheUnspecifiedCancers) {
  Line(0, 0, {{"CANCER", "094009"}});
  Line(1, 1, {{"LUNG CANCER", "094200"}});  // BBD attribute 5
  EXPECT_EQ(Cause(), "?/094200");
  EXPECT_EQ(line_groups[0].slots[0].ern, "?");

  reset_working_state();
  Line(0, 0, {{"CANCER", "094009"}});
  Line(1, 1, {{"PNEUMONIA", "093870"}});
  EXPECT_EQ(Cause(), "094009/093870");
}

TEST_F(AssemblyTest, ClassIAnswersAfterASpecialNumberBecomeUncoded) {
  // Characters 5-6 of the answer are "04". In part 1 every such special number becomes uncoded.
  Line(0, 0, {{">I1204", "905200"}});
  EXPECT_EQ(Cause(), ">I1204");
  EXPECT_EQ(coder.SpecialCount, 1);
  EXPECT_EQ(coder.IncompleteTerms, 1);
  // In the injury part only after another special number of the certificate.
  coder.SpecialCount = 0;
  Injury({{">I1204", "905200"}});
  EXPECT_EQ(InjuryPart(), "905200");
  reset_working_state();
  coder.SpecialCount = 0;
  Injury({{"FALL", "905000"}, {">I1204", "905200"}});
  EXPECT_EQ(InjuryPart(), "905000;>I1204");
}

TEST_F(AssemblyTest, LongInjuryPiecesMoveBackSoThatMoreFit) {
  const std::string a(20, 'A'), b(20, 'B'), c(20, 'C'), d(20, 'D');
  Injury({{a, "999999"}, {b, "999999"}, {c, "999999"}, {d, "999999"}});
  EXPECT_EQ(InjuryPart(), a + ";" + c + ";" + d + ";" + b);
  EXPECT_EQ(injury_slots[3].term, b);
}

TEST_F(AssemblyTest, EachUncodedTermIsListedUnderItsCertificate) {
  TestFolder dir;
  const auto path = dir.path() / "BATCH01.DBF";
  coder.BuildListingHeading(path, "01/02/03");
  ASSERT_TRUE(coder.CreateListing(path));
  work_record.certNumber = "000123";
  work_record.injuryDescription = "FELL OFF A WOBBLER";
  Line(0, 0, {{"QUAX", "999999"}, {"PNEUMONIA", "093870"}, {"SNIRK", "EXTERN"}});
  Injury({{"WOBBLER", "999999"}});
  Cause();
  InjuryPart();
  ASSERT_TRUE(coder.CloseListing());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(TProcessCoder::ListingPath(path), bytes));
  EXPECT_EQ(bytes,
            "\r\n\r\nCertificate: 000123\r\n\r\n"
            "   0101    LINE 0 \r\n          QUAX\r\n"
            "   0103    LINE 0 \r\n          SNIRK\r\n"
            "   INJ01  FELL OFF A WOBBLER\r\n          WOBBLER\r\n");
}

// A phrase that the token stage cannot process (here every look-up of a word fails) is one
// uncoded term: its line's text stays in the coded text, it is counted once and listed once,
// however often the token stage met it while the certificate was coded.
TEST_F(AssemblyTest, APhraseTheTokenStageCannotProcessIsOneUncodedTerm) {
  close_dictionary_tables();
  set_dictionary_row_source(std::make_shared<UnreadableWordTable>());
  for (DictTable t : kDictTables)
    if (t != DictTable::DICT) open_table(t);
  TestFolder dir;
  const auto path = dir.path() / "BATCH01.DBF";
  coder.BuildListingHeading(path, "01/02/03");
  ASSERT_TRUE(coder.CreateListing(path));
  const CertRecord out = Code(coder, MakeCertificate("000007", {"ACUTE MYOCARDIAL INFARCTION", "FLIBBER GASTITIS"}));
  ASSERT_TRUE(coder.CloseListing());

  EXPECT_EQ(Part1(out), "113872/FLIBBER GASTITIS");  // the first line is found whole, in BBD
  EXPECT_EQ(coder.TermsProcessed, 2);
  EXPECT_EQ(coder.IncompleteTerms, 1);
  EXPECT_EQ(coder.IncompleteRecords, 1);
  EXPECT_TRUE(out.HasFlag(kCertRejected));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(TProcessCoder::ListingPath(path), bytes));
  EXPECT_EQ(bytes,
            "\r\n\r\nCertificate: 000007\r\n\r\n"
            "   0201    FLIBBER GASTITIS \r\n          FLIBBER GASTITIS\r\n");
}

}  // namespace
}  // namespace plox::testing_support
