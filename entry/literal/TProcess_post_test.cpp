// Post rules and certificate flags: MVA, uncoded injury words beside special numbers, 900126,
// 000017 and 000008, the injury part placed at 300, the record count and the flags.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "entry/literal/coded_entity.h"
#include "entry/literal/process_test_support.h"

namespace plox::testing_support {
namespace {

class PostRulesTest : public ProcessTest {
 protected:
  TProcessCoder coder;

  // Part 1 placed as the per-record coding places it, the injury part in EntityText.
  void Start(std::string_view part1, std::string_view injury) {
    work_record.codedEntity = std::string(kCodedEntityWidth, ' ');
    TProcessCoder::PutText(work_record.codedEntity, part1.substr(0, kCodedPart1Width), kCodedEntityWidth + 1, 0);
    coder.EntityText = injury;
  }
  void Run(int mode = kProcessAll, bool recount = false) { coder.ApplyPostRules(mode, recount); }
};

TEST_F(PostRulesTest, CodeTests) {
  EXPECT_TRUE(TProcessCoder::HasNineCode("113872;900126"));
  EXPECT_FALSE(TProcessCoder::HasNineCode("999999"));
  EXPECT_FALSE(TProcessCoder::HasNineCode(">900126"));
  EXPECT_FALSE(TProcessCoder::HasNineCode("9ABCDE"));
  EXPECT_TRUE(TProcessCoder::HasLeadingNineCode("905000;FALL"));
  EXPECT_TRUE(TProcessCoder::HasLeadingNineCode("FALL;905000"));
  EXPECT_FALSE(TProcessCoder::HasLeadingNineCode("1905000"));
  EXPECT_TRUE(TProcessCoder::HasNonCodeChar("905000;FALL"));
  EXPECT_FALSE(TProcessCoder::HasNonCodeChar("905000;905001"));
  EXPECT_FALSE(TProcessCoder::HasNonCodeChar(""));
  EXPECT_TRUE(TProcessCoder::HasUnspecifiedCode("113872/900650"));
  EXPECT_TRUE(TProcessCoder::HasUnspecifiedCode("900126"));
  EXPECT_FALSE(TProcessCoder::HasUnspecifiedCode("900638;900663"));
  EXPECT_TRUE(TProcessCoder::HasUnspecifiedCode("1900639"));  // anywhere in the text
  EXPECT_TRUE(TProcessCoder::HasUnspecifiedCode("900662"));
  EXPECT_FALSE(TProcessCoder::HasUnspecifiedCode("90066"));
}

// The unspecified codes as the test names them, one search for each: the reference of the scan.
bool HoldsAnUnspecifiedCode(std::string_view text) {
  if (text.find("900126") != std::string_view::npos) return true;
  for (int n = 900639; n <= 900662; ++n)
    if (text.find(std::to_string(n)) != std::string_view::npos) return true;
  return false;
}

TEST_F(PostRulesTest, UnspecifiedCodesAsTheSearchesFindThem) {
  std::mt19937 rng(61);
  // Texts of the digits and separators of a coded entity string, each of them holding a number
  // near the unspecified ones now and then.
  const std::string near[] = {"900126", "900639", "900662", "900638", "900663", "900650", "90012", "9006", "900"};
  std::uniform_int_distribution<int> piece(0, 14);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (int k = piece(rng) + 2; k > 0; --k) {
      const int p = piece(rng);
      if (p < 9)
        text += near[p];
      else if (p < 11)
        text += (p == 9 ? ';' : '/');
      else
        text += static_cast<char>('0' + digit(rng));
    }
    ASSERT_EQ(TProcessCoder::HasUnspecifiedCode(text), HoldsAnUnspecifiedCode(text)) << text;
  }
}

TEST_F(PostRulesTest, MvaRule) {
  struct Case {
    const char* part1;
    const char* injury;
    const char* part1After;
    const char* injuryAfter;
  } cases[] = {
      {"113872;MVA", "", "113872;904428", ""},        // uncoded MVA after a code in part 1
      // 904428 is a special number: the words of the injury part then go as well.
      {"113872;MVA", " MVA ", "113872;904428", ""},
      {"MVA;113872", "", "MVA;113872", ""},           // part 1 beginning with MVA
      {"113872 MVA", "", "113872 MVA", ""},           // a blank before MVA
      {"113872", "905000;MVA", "113872", "905000;904428"},
      // Part 1 not all codes: MVA stays a word, which goes beside the special number 905000.
      {"113872;FALL", "905000;MVA", "113872;FALL", "905000;"},
  };
  for (const Case& c : cases) {
    Start(c.part1, c.injury);
    Run();
    EXPECT_EQ(Part1(work_record), c.part1After) << c.part1 << " | " << c.injury;
    EXPECT_EQ(Part2(work_record), c.injuryAfter) << c.part1 << " | " << c.injury;
  }
}

TEST_F(PostRulesTest, MvaReplacementInAFullPartOneStaysWithinTheField) {
  const std::string part1 = std::string(290, '1') + ";MVA;12345";  // 300 characters
  Start(part1, "");
  Run();
  EXPECT_EQ(work_record.codedEntity.Length(), 360u);
  // The replacement pushes part 1 three places on; what passes position 300 gives way to the
  // injury part.
  EXPECT_EQ(work_record.codedEntity.View().substr(0, 300), std::string(290, '1') + ";904428;12");
  EXPECT_EQ(work_record.codedEntity.View().substr(300), std::string(60, ' '));
}

// An uncoded injury term beside a special number goes, and with it the reject when it was the
// certificate's only uncoded term.
TEST_F(PostRulesTest, UncodedInjuryWordsBesideASpecialNumberGo) {
  Start("900126", "905000;FALL OFF LADDER");
  injury_slots[0] = {FixedText<79>("FALL"), FixedText<11>("905000")};
  injury_slots[1] = {FixedText<79>("FALL OFF LADDER"), FixedText<11>("999999")};
  coder.TermsProcessed = 3;
  coder.IncompleteTerms = 1;
  coder.RecordIncomplete = 1;
  coder.Reject = true;
  Run();
  EXPECT_TRUE(injury_slots[1].Empty());
  EXPECT_EQ(coder.TermsProcessed, 2);
  EXPECT_EQ(coder.IncompleteTerms, 0);
  EXPECT_EQ(coder.IncompleteRecords, 0);
  EXPECT_FALSE(work_record.HasFlag(kCertRejected));
  EXPECT_EQ(Part2(work_record), "905000;");  // its separator stays
}

// The strip of the injury part beside a special number: what is not a code goes, a ';' that
// then leads the text or follows another goes with it, and so does a digit just before what goes.
TEST_F(PostRulesTest, TheStripLeavesCodesAndSingleSeparators) {
  struct Case {
    const char* injury;
    const char* after;
  } cases[] = {
      {"WOBBLER;905000", "905000"},             // the ';' left in front goes
      {"905000;WOBBLER;905001", "905000;905001"},  // a ';' after a ';' goes
      {"905000X;905001", "90500;905001"},        // the digit before a character that goes
      {">I0402;WOBBLER", ">I0402;WOBBLER"},      // a prompt answer is left as it is
  };
  for (const Case& c : cases) {
    reset_working_state();
    injury_slots[0] = {FixedText<79>("WOBBLER"), FixedText<11>("999999")};
    Start("900126", c.injury);
    Run();
    EXPECT_EQ(Part2(work_record), c.after) << c.injury;
  }
}

TEST_F(PostRulesTest, ACertificateWithAnotherUncodedTermStaysRejected) {
  Start("900126;QUAXITIS", "905000;FALL OFF LADDER");
  line_groups[0].text = " QUAXITIS ";
  line_groups[0].line_code = 0;
  line_groups[0].slots[0] = {FixedText<79>("QUAXITIS"), FixedText<11>("999999")};
  injury_slots[0] = {FixedText<79>("FALL"), FixedText<11>("905000")};
  injury_slots[1] = {FixedText<79>("FALL OFF LADDER"), FixedText<11>("999999")};
  coder.TermsProcessed = 3;
  coder.IncompleteTerms = 2;
  coder.RecordIncomplete = 1;
  coder.Reject = true;
  Run();
  EXPECT_TRUE(injury_slots[1].Empty());
  EXPECT_EQ(coder.TermsProcessed, 2);
  EXPECT_EQ(coder.IncompleteTerms, 1);
  EXPECT_EQ(coder.IncompleteRecords, 1);
  EXPECT_TRUE(work_record.HasFlag(kCertRejected));
  EXPECT_EQ(Part2(work_record), "905000;");
}

TEST_F(PostRulesTest, TheRecountPassMovesNoCounter) {
  Start("900126", "905000;FALL");
  injury_slots[0] = {FixedText<79>("FALL"), FixedText<11>("999999")};
  coder.TermsProcessed = 1;
  coder.IncompleteTerms = 1;
  coder.RecordIncomplete = 1;
  Run(kProcessAll, true);
  EXPECT_EQ(coder.TermsProcessed, 1);
  EXPECT_EQ(coder.IncompleteTerms, 1);
  EXPECT_EQ(coder.IncompleteRecords, 0);
}

TEST_F(PostRulesTest, UnspecifiedAndAccidentCodesLeaveTheInjuryPart) {
  struct Case {
    const char* part1;
    const char* injury;
    const char* after;
  } cases[] = {
      {"113872;900650", "905000;900126;905001", "905000;;905001"},
      {"113872", "905000;900126;905001", "905000;900126;905001"},  // no unspecified code in part 1
      {"113872", "000008;905000", ";905000"},
      {"113872", "000017;000008;000017", ";;"},
  };
  for (const Case& c : cases) {
    Start(c.part1, c.injury);
    Run();
    EXPECT_EQ(Part2(work_record), c.after) << c.injury;
  }
}

TEST_F(PostRulesTest, TheInjuryPartIsCutToSixtyCharacters) {
  const std::string injury = std::string(69, '1') + "2";
  Start("113872", injury);
  Run();
  EXPECT_EQ(work_record.codedEntity.View().substr(300), injury.substr(0, 60));
  EXPECT_EQ(work_record.codedEntity.Length(), 360u);
}

TEST_F(PostRulesTest, FlagsAfterProcessingInEachMode) {
  for (int mode : {kProcessAll, kProcessRejects, kProcessAdditional}) {
    for (bool reject : {false, true}) {
      work_record.flags = static_cast<int32_t>(0xFFFFFFFFu & ~kCertProcessed);
      coder.Reject = reject;
      Start("113872", "");
      Run(mode);
      const uint32_t f = static_cast<uint32_t>(work_record.flags);
      EXPECT_TRUE(f & kCertProcessed);
      EXPECT_EQ(f & (kCertEdited | kCertWritten10N | (0xFu << 12)), 0u);
      EXPECT_EQ((f & kCertRejected) != 0, reject && mode != kProcessRejects) << mode;
      EXPECT_TRUE(f & kCertContinuedIb);  // other bits stay
    }
  }
}

}  // namespace
}  // namespace plox::testing_support
