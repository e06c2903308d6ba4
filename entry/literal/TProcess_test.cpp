// Per-certificate coding: the date text, line preparation, the choice between the unjoined and
// the joined pass, the line group table, whole-line look-ups, the injury description and the
// external-cause step.
#include "entry/literal/TProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entry/literal/connective_test_support.h"
#include "entry/literal/process_test_support.h"

namespace plox::testing_support {
namespace {

class CodingTest : public ProcessTest {
 protected:
  TProcessCoder coder;

  // The line groups in use as "index:code:key:text" (text trimmed), separated by " | ".
  static std::string Table() {
    std::string out;
    for (int i = 0; i < kLineGroupCount; ++i) {
      const line_group& g = line_groups[static_cast<size_t>(i)];
      if (g.IsFree()) continue;
      if (!out.empty()) out += " | ";
      out += std::to_string(i) + ":" + std::to_string(g.line_code) + ":" + std::to_string(g.order_key) + ":" +
             trim_right(trim_left(g.text.View()));
    }
    return out;
  }
  static void Group(int index, std::string_view text, int code, int key) {
    line_group& g = line_groups[static_cast<size_t>(index)];
    g.text = text;
    g.line_code = code;
    g.order_key = key;
    g.slots[0].term = text;
    g.slots[0].ern = "000001";
  }
};

TEST_F(CodingTest, DeathDateTextTakesTheHeaderYearAndNinetyNineForWhatIsNotAMonthOrDay) {
  struct Case {
    const char* date;
    const char* padded;
    const char* text;
  } cases[] = {
      {"05/14/2001", "05/14/2001", "05/14/2003"},  // the data year, not the year of death
      {"13/45/2001", "13/45/2001", "99/99/2003"},
      {"", "          ", "99/99/2003"},
      {"1/2", "1/2       ", "01/99/2003"},  // characters 4-5 are blank
      {"AB/CD/2001", "AB/CD/2001", "99/99/2003"},
      {"12/31", "12/31     ", "12/31/2003"},
  };
  for (const Case& c : cases) {
    CertRecord r = MakeCertificate("000001", {"PNEUMONIA"});
    r.dateOfDeath = c.date;
    const CertRecord out = Code(coder, r);
    EXPECT_EQ(out.dateOfDeath, c.padded) << c.date;
    EXPECT_EQ(death_date_text, c.text) << c.date;
  }
}

TEST_F(CodingTest, LinePreparation) {
  PreparedLine line;
  TProcessCoder::PadLine("  PNEUMONIA  ", line);
  EXPECT_EQ(line, " PNEUMONIA ");
  TProcessCoder::PadLine("   ", line);
  EXPECT_EQ(line, "   ");  // nothing to frame: copied as it is
  TProcessCoder::PadLine(std::string(300, 'X'), line);
  EXPECT_EQ(line.Length(), kPreparedLineWidth);

  TProcessCoder::PrepareLine("HEART VS. LUNG ETC. ETC.", line);
  EXPECT_EQ(line, " HEART VS LUNG ETC ETC ");

  FixedText<kInjuryTextWidth> injury;
  TProcessCoder::PrepareInjury("AS ABOVE", injury);
  EXPECT_EQ(injury, "  ");
  TProcessCoder::PrepareInjury("FELL UNKNOWN FOUND IN POOL HOME", injury);
  EXPECT_EQ(injury, " FELL   HOME ");

  // Replacing again and again: a result that would pass the maximum stops the loop.
  std::string text = "A.B.C";
  TProcessCoder::ReplaceAll(text, ".", 10, "");
  EXPECT_EQ(text, "ABC");
  text = "A.B";
  TProcessCoder::ReplaceAll(text, ".", 3, "--");
  EXPECT_EQ(text, "A.B");

  FixedText<10> field("ABCDEFGHIJ");
  TProcessCoder::PutText(field, "XYZ", 6, 3);
  EXPECT_EQ(field.View(), "ABCXY");  // written below the length, byte length - 1 is NUL
}

TEST_F(CodingTest, PartTwoNoneKnownCodesAsAnEmptyPartTwo) {
  const CertRecord out = Code(coder, MakeCertificate("000001", {"PNEUMONIA", "", "", "", "NONE KNOWN"}));
  EXPECT_EQ(Part1(out), "093870");
}

TEST_F(CodingTest, TheJoinedPassRunsOnlyWhenTheLinesJoinOrTermsStayUncoded) {
  TraceCapture trace;
  auto count = [&](const std::string& key) {
    const std::vector<std::string> keys = trace.Keys();
    return std::count(keys.begin(), keys.end(), key);
  };
  // All coded, nothing to join: one pass.
  Code(coder, MakeCertificate("000001", {"ACUTE MYOCARDIAL INFARCTION", "PNEUMONIA"}));
  EXPECT_EQ(count("ACUTEMYOCARDIALINFARCTION"), 1);

  // An uncoded term: the joined pass runs, and the unjoined pass again as the one kept.
  const CertRecord out = Code(coder, MakeCertificate("000002", {"ACUTE MYOCARDIAL INFARCTION", "QUAXITIS"}));
  EXPECT_EQ(count("ACUTEMYOCARDIALINFARCTION"), 1 + 3);
  EXPECT_EQ(Part1(out), "113872/QUAXITIS");
}

TEST_F(CodingTest, ALineMarkedAsContinuingIsCodedJoinedOnly) {
  CertRecord r = MakeCertificate("000001", {"PNEUMONIA", "SEPSIS", "QUAXITIS"});
  const std::string unjoined = Part1(Code(coder, r));
  EXPECT_EQ(unjoined, "093870/110200/QUAXITIS");
  r.flags = kCertContinuedIc;  // line Ic continues line Ib
  const CertRecord out = Code(coder, r);
  EXPECT_EQ(Part1(out), "093870/110200;QUAXITIS");
  EXPECT_EQ(Table(), "0:0:20:PNEUMONIA | 1:1:40:SEPSIS  AND  QUAXITIS");
}

TEST_F(CodingTest, WholeLineLookUpUpToSeventyTwoCharacters) {
  // A line of 72 characters (74 with the blanks that frame it) is looked up whole: slot 0 holds
  // the line as it stands.
  const std::string words72 = "ACUTE" + std::string(46, ' ') + "MYOCARDIAL INFARCTION";
  ASSERT_EQ(words72.size(), 72u);
  Code(coder, MakeCertificate("000001", {words72}));
  EXPECT_EQ(line_groups[0].slots[0].term, " " + words72 + " ");
  EXPECT_EQ(line_groups[0].slots[0].ern, "113872");
  EXPECT_TRUE(line_groups[0].slots[1].Empty());

  // One more blank: the line goes through the positions, whose term is the dictionary's.
  const std::string words73 = "ACUTE" + std::string(47, ' ') + "MYOCARDIAL INFARCTION";
  Code(coder, MakeCertificate("000002", {words73}));
  EXPECT_EQ(line_groups[0].slots[0].term, "ACUTE MYOCARDIAL INFARCTION");
  EXPECT_EQ(line_groups[0].slots[0].ern, "113872");
}

TEST_F(CodingTest, ALineOfDigitsHasAGroupWithoutTerms) {
  const CertRecord out = Code(coder, MakeCertificate("000001", {"12 34"}));
  EXPECT_EQ(Table(), "0:0:20:12 34");
  for (const term_slot& s : line_groups[0].slots) EXPECT_TRUE(s.Empty());
  EXPECT_EQ(Part1(out), "");
  EXPECT_FALSE(out.HasFlag(kCertRejected));
}

TEST_F(CodingTest, AnInjuryDescriptionOfRemovedPhrasesCodesNothing) {
  const CertRecord out = Code(coder, MakeCertificate("000001", {"HEAD INJURY"}, "AS ABOVE"));
  EXPECT_EQ(coder.InjuryText, "  ");
  for (const term_slot& s : injury_slots) EXPECT_TRUE(s.Empty()) << s.ern.Str();
  EXPECT_EQ(Part2(out), "");
  EXPECT_EQ(coder.TermsProcessed, 1);  // HEAD INJURY alone
  // Nothing is left for the error prompt of the rejects and additional-information runs.
  LineNotes notes;
  EXPECT_FALSE(coder.FindErrorLines(notes));
}

TEST_F(CodingTest, TheExternalCauseStepRespectsTheSwitchAndTheSuspensionOfOneCertificate) {
  const CertRecord injury = MakeCertificate("000001", {"HEAD INJURY"}, "FELL FROM LADDER");
  EXPECT_EQ(Part2(Code(coder, injury)), "905001;905201");

  external_processing_off = true;
  const std::string off = Part2(Code(coder, injury));
  EXPECT_EQ(off.find("905201"), std::string::npos) << off;
  external_processing_off = false;

  // A prompt answer in the certificate suspends the pass for it alone.
  CertRecord answered = injury;
  answered.lines[1].text = ">SA";
  const std::string suspended = Part2(Code(coder, answered));
  EXPECT_EQ(suspended.find("905201"), std::string::npos) << suspended;
  EXPECT_FALSE(external_cause_suspended);
  EXPECT_EQ(Part2(Code(coder, injury)), "905001;905201");
}

// The pass reads its texts through the token stage and looks its terms up through the position
// look-up: GUN SHOT is a gunshot only after the token stage's phrase rules.
TEST_F(CodingTest, TheExternalCausePassWorksThroughTheEngineStages) {
  const CertRecord out = Code(coder, MakeCertificate("000001", {"HEAD INJURY"}, "GUN SHOT", "HOME"));
  EXPECT_EQ(Part1(out), "905030");
  EXPECT_EQ(Part2(out), "905200");
  EXPECT_EQ(injury_slots[0].term, ">I0401");
  EXPECT_EQ(out.placeOfInjury, "HOME");
}

TEST_F(CodingTest, LinkWordsAtTheEndsOfAnUnjoinedLineMarkItsTokens) {
  TokenArray t = MakeTokens("PNEUMONIA SEPSIS");
  TProcessCoder::MarkLinkWords("  LEADING TO PNEUMONIA SEPSIS AND ", 2, t);
  EXPECT_EQ(t[0].word, "!PNEUMONIA");
  EXPECT_EQ(t[1].word, "!SEPSIS");
  t = MakeTokens("PNEUMONIA SEPSIS");
  TProcessCoder::MarkLinkWords("CAUSES PNEUMONIA SEPSIS", 2, t);
  EXPECT_EQ(t[0].word, "PNEUMONIA");
  EXPECT_EQ(t[1].word, "SEPSIS");
}

TEST_F(CodingTest, LineGroupTableOperations) {
  // Keys are set from the places of the used groups before a line's own groups go.
  Group(0, "A", 0, 20);
  Group(2, "B", 1, 999);
  Group(3, "C", 1, 999);
  line_groups[3].modifier = "403";
  TProcessCoder::ClearGroupsOfLine(1);
  EXPECT_EQ(Table(), "0:0:20:A");
  EXPECT_EQ(line_groups[3].modifier, "403");  // kept with the freed group
  EXPECT_EQ(line_groups[3].order_key, kFreeOrderKey);

  // The key of a line follows the furthest key of the line above.
  reset_working_state();
  Group(0, "A", 0, 20);
  Group(1, "A2", 0, 30);
  EXPECT_EQ(TProcessCoder::GroupOrderKey(0), 20);
  EXPECT_EQ(TProcessCoder::GroupOrderKey(1), 40);
  Group(1, "A2", 0, 45);
  EXPECT_EQ(TProcessCoder::GroupOrderKey(1), 55);
  EXPECT_EQ(TProcessCoder::GroupOrderKey(3), 80);

  // Compaction keeps the order of the used groups.
  reset_working_state();
  Group(1, "A", 0, 20);
  Group(4, "B", 1, 40);
  Group(11, "C", 9, 200);
  TProcessCoder::CompactLineGroups();
  EXPECT_EQ(Table(), "0:0:20:A | 1:1:40:B | 2:9:200:C");
  for (int i = 3; i < kLineGroupCount; ++i) {
    EXPECT_EQ(line_groups[static_cast<size_t>(i)].line_code, -1);
    EXPECT_TRUE(line_groups[static_cast<size_t>(i)].slots[0].Empty());
  }

  // Placement: each group goes to the index of its line (or of its key), pushing up what is there.
  line_group_count = 2;
  TProcessCoder::PlaceLineGroups();
  EXPECT_EQ(Table(), "0:0:20:A | 1:1:40:B | 9:9:200:C");
  reset_working_state();
  Group(0, "B", 1, 40);
  Group(1, "A", 0, 20);
  Group(2, "D", 3, 80);
  line_group_count = 2;
  TProcessCoder::PlaceLineGroups();
  // From the last group down: D goes to 3, A (line 0) stays at 1, then B takes index 1 and
  // pushes A up into the free index 2. Placement does not sort; the line's sort comes before it.
  EXPECT_EQ(Table(), "1:1:40:B | 2:0:20:A | 3:3:80:D");
  // A group whose key lies off its line's step goes by its key: 110 / 20 - 1 = 4.
  reset_working_state();
  Group(0, "S", 0, 110);
  line_group_count = 0;
  TProcessCoder::PlaceLineGroups();
  EXPECT_EQ(Table(), "4:0:110:S");
  reset_working_state();
  Group(0, "X", 0, 20);
  Group(1, "S", 2, 110);
  line_group_count = 1;
  TProcessCoder::PlaceLineGroups();
  EXPECT_EQ(Table(), "0:0:20:X | 4:2:110:S");
}

TEST_F(CodingTest, PlacementWithoutRoomUpToItsBoundLeavesTheGroupInPlace) {
  for (int i = 1; i <= 9; ++i) Group(i, "G" + std::to_string(i), i, i * 20 + 20);
  Group(0, "P", 9, 200);
  line_group_count = 0;
  TProcessCoder::PlaceLineGroups();
  // Target 9 is used and 10 and 11 are free: the groups from 9 on move up.
  EXPECT_EQ(line_groups[9].text, "P");
  EXPECT_EQ(line_groups[10].text, "G9");

  reset_working_state();
  for (int i = 0; i <= 9; ++i) Group(i, "G" + std::to_string(i), i, i * 20 + 20);
  Group(10, "Q", 2, 60);
  line_group_count = 10;
  TProcessCoder::PlaceLineGroups();
  // Target 2: no free index up to 9, so nothing is pushed out and no group is lost.
  int used = 0;
  for (const line_group& g : line_groups) used += g.IsFree() ? 0 : 1;
  EXPECT_EQ(used, 11);
  EXPECT_EQ(line_groups[10].text, "Q");
}

TEST_F(CodingTest, CountIncompleteTermsLeavesOutTheLastTwoGroupsAndSlots) {
  line_groups[0].slots[0].ern = "999999";
  line_groups[0].slots[9].ern = "EXTERN";
  line_groups[0].slots[10].ern = "999999";
  line_groups[9].slots[0].ern = "999999";
  line_groups[10].slots[0].ern = "999999";
  line_groups[1].slots[0].ern = "113872";
  EXPECT_EQ(TProcessCoder::CountIncompleteTerms(), 3);
}

}  // namespace
}  // namespace plox::testing_support

namespace plox::testing_support {
namespace {

// In an injury description the due-to and secondary-to connectives list injuries: each side is
// coded as a term of its own.
TEST_F(CodingTest, InjuryConnectivesListTheInjuries) {
  external_processing_off = true;
  for (const char* injury : {"HEAD INJURY DUE TO FALL", "HEAD INJURY SECONDARY TO (FALL)", "HEAD INJURY FROM FALL"}) {
    reset_working_state();
    work_record = MakeCertificate("000001", {});
    PreparedLine text;
    TProcessCoder::PrepareLine(injury, text);
    coder.CodeInjuryText(text.View());
    EXPECT_EQ(injury_slots[0].ern, "905030") << injury;
    EXPECT_EQ(injury_slots[1].ern, "905000") << injury;
    EXPECT_TRUE(injury_slots[2].term.Empty()) << injury;
  }
}

TEST_F(CodingTest, AnInjuryDescriptionOfMoreConditionsThanSlotsKeepsEveryWord) {
  work_record = MakeCertificate("000001", {});
  coder.CodeInjuryText(" FALL AND HIP FRACTURE AND GUNSHOT WOUND AND HEAD INJURY AND DROWNING ");
  EXPECT_EQ(position_capacity, kPositionCount);  // back for the cause lines
  std::string terms;
  for (const term_slot& s : injury_slots) terms += s.term.Str() + "|";
  for (const char* word : {"FALL", "HIP", "FRACTURE", "GUNSHOT", "WOUND", "HEAD", "INJURY", "DROWNING"})
    EXPECT_NE(terms.find(word), std::string::npos) << word << " in " << terms;
}

}  // namespace
}  // namespace plox::testing_support
