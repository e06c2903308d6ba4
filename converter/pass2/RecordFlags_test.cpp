#include "converter/pass2/RecordFlags.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "converter/pass2/convert_record_harness.h"

namespace plox::vorel200 {
namespace {

using testing_support::ConvertRecordHarness;
using testing_support::Pass2In;

TEST(RecordFlags, TheFireFlagKeepsTheFirstFireCode) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "600083").Term(1, 2, "600084"));
  EXPECT_TRUE(h.Rec().flags.IsSet(GeneralFlag::kFire));
  EXPECT_EQ(h.Rec().firstFireCode.Str(), "X01");
  EXPECT_TRUE(h.Rec().flags.IsSet(GeneralFlag::kECodePresent));
  EXPECT_TRUE(h.Rec().flags.IsSet(GeneralFlag::kECodeWithoutSurgery));
  EXPECT_TRUE(h.Rec().flags.IsSet(GeneralFlag::kEntriesMade));
}

TEST(RecordFlags, APostOperativeNumberOnAPartOneLineIsCountedAndOnPartTwoFlagged) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "093870").Term(2, 1, "097683").Term(10, 1, "000200"));
  EXPECT_EQ(h.Rec().postOperativeCount, 1);
  EXPECT_TRUE(h.Rec().flags.IsSet(GeneralFlag::kPostOperativePart2));
  int lines = 0;
  for (const std::string& m : h.Messages()) lines += m.find("INDICATES POSTOPERATIVE") != std::string::npos ? 1 : 0;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(h.HasMessage("LINE 02 TERM# 01 ENTITY REFERENCE NO. INDICATES POSTOPERATIVE CODES WILL BE USED"));
  EXPECT_TRUE(h.HasMessage("*ERROR: POST OPERATIVE CODES-PART II")) << "the output phase rejects it with reason 3";
}

// A cancer term: its cancer entry, list flags and counts, by the record's primary-site flag.
struct CancerCase {
  std::string name;
  std::string ern;
  int line;
  char primaryUnknown;
  // Holds the characters that the conversion is expected to leave in the status of the term's
  // entity cell.
  std::vector<CancerFlag> flags;  // exactly these are set
  char status;
  // True when a message with the text of reject reason 12 must appear; false also demands that
  // none does.
  bool reason12;
};

TEST(RecordFlags, CancerTermsByListAndPrimarySite) {
  const std::vector<CancerCase> cases = {
      {"list 00 sets no cancer flag", "600060", 1, '0', {}, '0', false},
      {"list 11", "600061", 1, '0', {CancerFlag::kCancerOnRecord, CancerFlag::kList11}, '0', false},
      {"list 12 on line 2", "600062", 2, '0',
       {CancerFlag::kCancerOnRecord, CancerFlag::kList12, CancerFlag::kList12Part1}, '0', false},
      {"list 12 with the .6 mark on line 11", "600063", 11, '0',
       {CancerFlag::kCancerOnRecord, CancerFlag::kList12_6, CancerFlag::kList12_6Part2}, '0', false},
      {"list 17 on line 10", "600064", 10, '0',
       {CancerFlag::kCancerOnRecord, CancerFlag::kList17, CancerFlag::kList17Part2}, '0', false},
      {"list 22 with the primary site unknown", "600065", 1, '1', {}, '3', false},
      {"list 11 with the primary site unknown", "600061", 1, '1', {}, '0', true},
      {"list 17 with the primary site unknown", "600064", 1, '1', {}, '0', true},
      // Lists 13 and 23 are among the secondary lists of a site unknown, 14 is not.
      {"list 23 with the primary site unknown", "600067", 1, '1', {}, '3', false},
      {"list 13 with the primary site unknown", "600069", 1, '1', {}, '3', false},
      {"list 14 with the primary site unknown", "600068", 1, '1', {}, '0', false},
      {"list 23", "600067", 1, '0', {CancerFlag::kCancerOnRecord, CancerFlag::kList23}, '0', false},
      {"list 14", "600068", 1, '0', {CancerFlag::kCancerOnRecord}, '0', false},
  };
  // A new harness for each case keeps the flags of one record out of the next.
  for (const CancerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConvertRecordHarness h;
    // The second term brings the record to two terms, so the table logic takes the steps for many
    // terms; the steps for one term hold no cancer checks.
    h.Convert(Pass2In().Set("primaryUnknown", std::string(1, c.primaryUnknown)).Term(c.line, 1, c.ern).Term(c.line, 2, "093870"));
    const TWorkRecord& rec = h.Rec();
    // The entry and its index are expected in each case, also where the list sets no flag, because
    // the entry records the table hit and not the list.
    EXPECT_EQ(rec.cancerEntries.Count(), 1);
    EXPECT_EQ(rec.cancerIndex.At(c.line, 1), 1);
    EXPECT_EQ(rec.cancerEntries.At(1).View().substr(0, 6), c.ern);
    // Goes through the whole range of flags, so a flag set without being listed fails as well as a
    // listed one that is missing.
    for (size_t f = 0; f < kCancerFlagCount; ++f) {
      const auto flag = static_cast<CancerFlag>(f);
      const bool expected = std::find(c.flags.begin(), c.flags.end(), flag) != c.flags.end();
      EXPECT_EQ(rec.cancerFlags.IsSet(flag), expected) << "cancer flag " << f;
    }
    EXPECT_EQ(rec.entities.At(c.line, 1).Status(), c.status);
    bool reason12 = false;
    for (const std::string& m : h.Messages()) reason12 = reason12 || m.find(RejectReasonText(12)) != std::string::npos;
    EXPECT_EQ(reason12, c.reason12);
  }
}

TEST(RecordFlags, TheCancerEntryHoldsCodesListAndFlagBits) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "600065").Term(1, 2, "600063"));
  const std::string first = h.Rec().cancerEntries.At(1).Str();
  ASSERT_EQ(first.size(), kCancerEntryLength);
  // Ten characters cover the first two of the eight code columns, each code padded to five: "C189
  // " and "C785 ".
  EXPECT_EQ(first.substr(cancer::kCodes, 10), "C189 C785 ");
  EXPECT_EQ(first.substr(cancer::kList, 2), "22");
  // The four flag words of 16 take columns 49 to 112, so the eight flags of word 5 start at 113
  // and end the entry of 121 characters.
  EXPECT_EQ(first.substr(cancer::kFlags + 64, 8), "10000000");
  EXPECT_EQ(h.Rec().cancerCounts.list22, 1);
  // The .6 mark on the record belongs to the second term, which is of list 12, and must not count
  // toward list 22.
  EXPECT_EQ(h.Rec().cancerCounts.list22_6, 0);
  EXPECT_EQ(h.Rec().cancerEntries.At(2).At(cancer::kSixMark), '1');
}

TEST(RecordFlags, RheumaticHeartDiseaseListsAndTheTableRecord) {
  {
    ConvertRecordHarness h;  // list 04 without a table number
    h.Convert(Pass2In().Term(1, 1, "600070").Term(1, 2, "093870"));
    EXPECT_TRUE(h.Rec().rhdFlags.IsSet(RhdFlag::kList04));
    EXPECT_TRUE(h.Rec().rhdFlags.IsSet(RhdFlag::kList04Part1));
    EXPECT_FALSE(h.Rec().rhdFlags.IsSet(RhdFlag::kTablePossible));
    EXPECT_EQ(h.Rec().rhdLookUpCount, 0);
    // The step depends on kTablePossible, so without a table number it must not be among the steps
    // run.
    EXPECT_EQ(std::find(h.steps.begin(), h.steps.end(), "CheckRheumaticHeartDisease"), h.steps.end());
  }
  {
    ConvertRecordHarness h;  // table 1: list 03 and the codes 079322 079319
    h.Convert(Pass2In().Term(10, 1, "600071").Term(1, 1, "093870"));
    const TWorkRecord& rec = h.Rec();
    EXPECT_TRUE(rec.rhdFlags.IsSet(RhdFlag::kList03));
    EXPECT_FALSE(rec.rhdFlags.IsSet(RhdFlag::kList03Part1)) << "line 10";
    EXPECT_TRUE(rec.rhdFlags.IsSet(RhdFlag::kTablePossible));
    EXPECT_EQ(rec.rhdLookUpCount, 1);
    EXPECT_EQ(rec.rhdRecord.found, '1');
    // One character for each list: only the first is on for this table record.
    EXPECT_EQ(rec.rhdRecord.lists.Str(), "100000000000");
    EXPECT_EQ(rec.rhdRecord.codes[0].Str(), "079322");
    // The record gives two codes; the third place keeps six zeros.
    EXPECT_EQ(rec.rhdRecord.codes[2].Str(), "000000");
    EXPECT_NE(std::find(h.steps.begin(), h.steps.end(), "CheckRheumaticHeartDisease"), h.steps.end());
  }
}

TEST(RecordFlags, TheDrugTherapyClassTakesTheLatestAndKeepsBothFlags) {
  ConvertRecordHarness h;
  ASSERT_TRUE(h.p->use2K8) << "the class is a column of CVTERN.2K8";
  h.Convert(Pass2In().Term(1, 1, "600090").Term(1, 2, "600091"));
  // The class is a single character that the later term overwrites, while each term's own flag
  // stays set beside it.
  EXPECT_EQ(h.Rec().flags.Get(GeneralFlag::kDrugTherapyClass), '3');
  EXPECT_TRUE(h.Rec().flags.IsSet(GeneralFlag::kDrugTherapy2));
  EXPECT_TRUE(h.Rec().flags.IsSet(GeneralFlag::kDrugTherapy3));
  EXPECT_NE(std::find(h.steps.begin(), h.steps.end(), "CheckDrugTherapy"), h.steps.end());
}

TEST(RecordFlags, NewEntryFlagsOfPoisonSurgeryAndAccident) {
  ConvertRecordHarness h;
  h.Convert(Pass2In().Term(1, 1, "600081").Term(1, 2, "600082"));
  const TWorkRecord& rec = h.Rec();
  EXPECT_TRUE(rec.flags.IsSet(GeneralFlag::kPoison));
  EXPECT_EQ(rec.surgeryCount, 1);
  EXPECT_EQ(h.Rule("SURGERY: REPORTED ON INPUT RECORD"), 1);
  EXPECT_TRUE(rec.flags.IsSet(GeneralFlag::kECodePresent)) << "the poison E-code has no surgery flag";
}

}  // namespace
}  // namespace plox::vorel200
