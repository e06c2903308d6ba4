// Per-certificate coding: the date text, line preparation, the choice between the unjoined and
// the joined pass, the line group table, whole-line look-ups, the injury description and the
// external-cause step.
#include "entry/literal/TProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entry/literal/cause_line.h"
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

// The year is the header's data year read as a number, right-aligned in four places (more digits
// are cut at the text's ten characters).
TEST_F(CodingTest, DeathDateTextWritesTheDataYearInFourPlaces) {
  struct Case {
    const char* year;
    const char* text;
  } cases[] = {
      {"2003", "05/14/2003"}, {"9999", "05/14/9999"}, {"5", "05/14/   5"},   {"10", "05/14/  10"},
      {"0", "05/14/   0"},    {"", "05/14/   0"},     {"-7", "05/14/  -7"},  {"10000", "05/14/1000"},
      {"12345", "05/14/1234"}, {" 42", "05/14/  42"},  {"X1", "05/14/   0"},
  };
  for (const Case& c : cases) {
    current_header_copy.dataYear = c.year;
    CertRecord r = MakeCertificate("000001", {"PNEUMONIA"});
    r.dateOfDeath = "05/14/2001";
    Code(coder, r);
    EXPECT_EQ(death_date_text, c.text) << c.year;
  }
  current_header_copy.dataYear = "2003";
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

// When both passes leave as many terms uncoded, the joined pass is kept where lines join (Ib
// begins with AND), the unjoined pass where neither Ib nor Ic joins (here Part II joins line Id
// in the joined pass).
TEST_F(CodingTest, ThePassChoiceAtATie) {
  struct Case {
    CertRecord cert;
    bool linesJoin;
    const char* part1;
  } cases[] = {
      {MakeCertificate("000001", {"PNEUMONIA", "AND QUAXITIS"}), true, "093870;QUAXITIS"},
      {MakeCertificate("000002", {"PNEUMONIA", "", "", "SEPSIS", "DUE TO QUAXITIS"}), false, "093870///110200*QUAXITIS"},
  };
  for (const Case& c : cases) {
    work_record = c.cert;
    PreparedLines lines;
    for (size_t i = 0; i < lines.size(); ++i) TProcessCoder::PrepareLine(c.cert.lines[i].text.View(), lines[i]);
    EXPECT_EQ(coder.LinesJoin(lines), c.linesJoin) << c.part1;
    IntervalBuffers intervals;
    const int unjoined = coder.CodeCauseLines(lines, intervals, 1, false);
    const std::string unjoinedText = (coder.AssembleCauseCodes(kProcessAll, true), coder.EntityText.Str());
    const int joined = coder.CodeCauseLines(lines, intervals, 2, false);
    const std::string joinedText = (coder.AssembleCauseCodes(kProcessAll, true), coder.EntityText.Str());
    EXPECT_EQ(unjoined, joined) << c.part1;  // a tie
    EXPECT_NE(unjoinedText, joinedText) << c.part1;
    EXPECT_EQ(Part1(Code(coder, c.cert)), c.part1);
  }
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

// A due-to split places the new group at a step of half the key's distance from the line's
// key step (10 for a key on the step): a group split off a group of key 30 gets 35, one split off
// 35 gets 42.
TEST_F(CodingTest, DueToSplitsOfGroupsOffTheKeyStep) {
  const CertRecord out = Code(coder, MakeCertificate("000001", {"PNEUMONIA DUE TO SEPSIS DUE TO HYPERTENSION DUE TO STROKE"}));
  EXPECT_EQ(Table(),
            "0:0:20:PNEUMONIA DUE TO SEPSIS DUE TO HYPERTENSION DUE TO STROKE | 1:0:30:SEPSIS DUE2 | "
            "2:0:35:HYPERTENSION DUE2 | 3:0:42:STROKE");
  EXPECT_EQ(Part1(out), "093870/110200/108748/107502");
}

// An interval field reading CHRONIC gives the line the chronic modifier.
TEST_F(CodingTest, AChronicIntervalGivesTheChronicModifier) {
  CertRecord r = MakeCertificate("000001", {"PNEUMONIA"});
  r.lines[0].duration = "CHRONIC";
  EXPECT_EQ(Part1(Code(coder, r)), "093870&703");
}

// A position of many optional words whose condition is one token of several words (PULMONARY
// DISEASE): a search of thousands of candidates finds the term without the optional words, and
// PREVIOUS, a word of the unit class 772, gives the modifier.
TEST_F(CodingTest, ALongSearchFindsATermEndingInAWordOfSeveralWords) {
  const CertRecord r = MakeCertificate(
      "000001", {"SEVERE ACUTE LEFT UPPER RIGHT CONGESTIVE PREVIOUS CHRONIC OBSTRUCTIVE PULMONARY DISEASE"});
  const CertRecord coded = Code(coder, r);
  EXPECT_EQ(Part1(coded), "110500&772");
  EXPECT_FALSE(coded.HasFlag(kCertRejected));
}

// Every certificate is standardized as the run's first one: what the token stage kept from the
// last line of the certificate before is gone.
TEST_F(CodingTest, CodingACertificateStartsItsStandardizationAfresh) {
  Code(coder, MakeCertificate("000001", {"FEVER STREP"}));
  EXPECT_EQ(first_category3_index, 1);  // carried from line to line within a certificate
  found_date_text = "01/02/2003";
  Code(coder, MakeCertificate("000002", {}));  // no line to standardize
  EXPECT_EQ(first_category3_index, 0);
  EXPECT_TRUE(found_date_text.Empty());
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

// A group placed at its line's index pushes the groups from there up into the first free index,
// sought no further than index 9 for the lines of Part I (targets 0-8) and 11 for Part II.
TEST_F(CodingTest, PlacementSeeksRoomUpToItsBound) {
  struct Case {
    int code;      // of the group at index 0 to be placed
    int lastUsed;  // groups 1 .. lastUsed stand where their lines put them
    const char* table;
  } cases[] = {
      // Index 9 is the last one sought for target 2: the groups from 2 move up into it.
      {2, 8, "1:1:40:G1 | 2:2:60:Q | 3:2:60:G2 | 4:3:80:G3 | 5:4:100:G4 | 6:5:120:G5 | 7:6:140:G6 | 8:7:160:G7 | "
             "9:8:180:G8"},
      // Index 10 is past it: nothing is pushed out, and the group stays where it is.
      {2, 9, "0:2:60:Q | 1:1:40:G1 | 2:2:60:G2 | 3:3:80:G3 | 4:4:100:G4 | 5:5:120:G5 | 6:6:140:G6 | 7:7:160:G7 | "
             "8:8:180:G8 | 9:9:200:G9"},
      // Target 9 seeks up to index 11.
      {9, 10, "1:1:40:G1 | 2:2:60:G2 | 3:3:80:G3 | 4:4:100:G4 | 5:5:120:G5 | 6:6:140:G6 | 7:7:160:G7 | 8:8:180:G8 | "
              "9:9:200:Q | 10:9:200:G9 | 11:10:220:G10"},
  };
  for (const Case& c : cases) {
    reset_working_state();
    Group(0, "Q", c.code, c.code * 20 + 20);
    for (int i = 1; i <= c.lastUsed; ++i) Group(i, "G" + std::to_string(i), i, i * 20 + 20);
    line_group_count = c.lastUsed;
    TProcessCoder::PlaceLineGroups();
    EXPECT_EQ(Table(), c.table) << c.code << " " << c.lastUsed;
  }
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
