// Cause-line joining, line references, the interval modifier of a line group and the order of the
// line groups. The token stage is stood in for by the words of each line classified by DICT.
#include "entry/literal/line_join.h"

#include <gtest/gtest.h>

#include <string>

#include "entry/literal/WORDUTIL.h"
#include "entry/literal/connective_test_support.h"

namespace plox {
namespace {

using testing_support::LineTest;
using testing_support::MakeTokens;
using testing_support::Words;

class LineJoinTest : public LineTest {
 protected:
  struct Joined {
    std::string text;
    int line = 0;
    int attached = 0;
  };
  static Joined Join(std::array<std::string_view, kCauseLineCount> lines, int line) {
    Joined j;
    j.line = line;
    j.attached = join_cause_lines(lines, j.line, j.text);
    return j;
  }
};

TEST_F(LineJoinTest, LineEndsOpen) {
  struct Case {
    const char* tokens;
    int open;
  } cases[] = {
      {"ACUTE MYOCARDIAL", 1},               // no condition: runs on
      {"PNEUMONIA", 0},
      {"PNEUMONIA AND", 1},                  // ends in a connective
      {"PNEUMONIA WITH PROBABLY:2", 1},      // PROBABLY after WITH
      {"PNEUMONIA WITH SEVERE PROBABLY:2", 0},
      {"CARCINOMA FROM LUNG", 0},            // FROM a site
      {">SA:2 ACUTE", 0},                    // an external-cause answer
      {"SEVERE ( ACUTE )", 0},               // ends in ")"
  };
  for (const Case& c : cases) {
    const TokenArray t = MakeTokens(c.tokens);
    EXPECT_EQ(line_ends_open(t, count_tokens(t)), c.open) << c.tokens;
  }
}

TEST_F(LineJoinTest, LineStartsContinued) {
  struct Case {
    const char* tokens;
    int line;
    int continued;
  } cases[] = {
      {"DUE1 ATHEROSCLEROSIS", 1, 1},        // begins with a connective
      {"ATHEROSCLEROSIS", 1, 0},
      {"SEVERE", 1, 1},                      // no condition
      {"SEVERE", 0, 0},                      // ... but line Ia continues nothing
      {">SA:2 DUE1", 1, 0},                  // an external-cause answer
      {"ACUTE DUE1 SEVERE", 1, 0},           // a qualifier first
      {"LUNG AND HEART FAILURE", 1, 0},      // sites on both sides of the connective
      {"SEVERE AND PNEUMONIA", 1, 0},        // a modifier before the connective
      {"IN BED:2 IN WITH SEVERE", 1, 0},     // IN ... IN before the connective
      {"AT:2 BED:2 IN WITH SEVERE", 1, 1},
      {"LUNG WITH BLOW:2", 1, 1},
      {"LUNG WITH BLOW:2:8", 1, 0},          // an injury word (attribute bit 3)
  };
  for (const Case& c : cases) {
    const TokenArray t = MakeTokens(c.tokens);
    EXPECT_EQ(line_starts_continued(t, count_tokens(t), c.line), c.continued) << c.tokens;
  }
  // The operator marked the line as continued.
  work_record.flags = static_cast<int32_t>(kCertContinuedIb);
  const TokenArray t = MakeTokens("ATHEROSCLEROSIS");
  EXPECT_EQ(line_starts_continued(t, 1, 1), 1);
}

TEST_F(LineJoinTest, TwoContinuedLinesBecomeOneTerm) {
  line_groups[1].text = "INFARCTION";
  line_groups[1].line_code = 1;
  line_groups[1].order_key = 40;
  const Joined j = Join({"ACUTE MYOCARDIAL", "INFARCTION", "", "", ""}, 1);
  EXPECT_EQ(j.line, 0);
  EXPECT_EQ(j.text, "ACUTE MYOCARDIAL INFARCTION");
  EXPECT_EQ(j.attached, 0);
  EXPECT_TRUE(line_groups[1].IsFree());  // the group of the appended line is cleared
  EXPECT_EQ(line_groups[1].line_code, -1);

  // Coded as one term.
  FixedText<kPhraseWidth> phrase(j.text);
  FixedText<6> ern;
  std::string attribute;
  LookupTerm(phrase, ern, attribute);
  EXPECT_EQ(ern.View(), "113872");

  // Line Ia itself gives the same text.
  EXPECT_EQ(Join({"ACUTE MYOCARDIAL", "INFARCTION", "", "", ""}, 0).text, "ACUTE MYOCARDIAL INFARCTION");
}

TEST_F(LineJoinTest, JoinsLinesAsTheirWordsSay) {
  struct Case {
    std::array<std::string_view, kCauseLineCount> lines;
    int line;
    int flags;
    const char* text;
    int to;
    int attached;
  } cases[] = {
      // A line beginning with a connective continues the line above...
      {{"PNEUMONIA", "DUE1 ATHEROSCLEROSIS", "", "", ""}, 1, 0, "PNEUMONIA DUE1 ATHEROSCLEROSIS", 0, 0},
      // ... with AND when the operator marked it as continued.
      {{"PNEUMONIA", "DUE1 ATHEROSCLEROSIS", "", "", ""}, 1, kCertContinuedIb, "PNEUMONIA AND DUE1 ATHEROSCLEROSIS", 0,
       0},
      // Lines that stand alone are coded alone.
      {{"PNEUMONIA", "SEPSIS", "DEMENTIA", "", ""}, 2, 0, "DEMENTIA", 2, 0},
      // An external-cause answer neither continues nor runs on.
      {{"PNEUMONIA", ">SA:2 DUE1", "SEPSIS", "", ""}, 1, 0, ">SA:2 DUE1", 1, 0},
      // Part II that begins with a due-to continues Part I: attached once, result 1.
      {{"", "", "", "PNEUMONIA", "DUE2 SEPSIS"}, 4, 0, "PNEUMONIA DUE2 SEPSIS", 3, 1},
      // Part II on its own.
      {{"PNEUMONIA", "", "", "", "SEPSIS"}, 4, 0, "SEPSIS", 4, 0},
  };
  for (const Case& c : cases) {
    work_record.flags = c.flags;
    const Joined j = Join(c.lines, c.line);
    EXPECT_EQ(j.text, c.text) << c.text;
    EXPECT_EQ(j.line, c.to) << c.text;
    EXPECT_EQ(j.attached, c.attached) << c.text;
  }
}

TEST_F(LineJoinTest, JoinedTextsStayWithinTheirWidth) {
  const std::string ia = "ACUTE " + std::string(300, 'M') + ":5";
  const std::string ib = "INFARCTION " + std::string(300, 'I');
  const Joined j = Join({ia, ib, "", "", ""}, 1);
  EXPECT_EQ(j.line, 0);
  EXPECT_EQ(j.text.size(), kJoinedLineWidth);
  std::string d = "ABC";
  join_texts(d, " ", "DEF", 6);
  EXPECT_EQ(d, "ABC D");
}

TEST_F(LineJoinTest, LineReferences) {
  // Without a due-to connective the reference reads as AND.
  position_list& p = StartLine("PNEUMONIA ( A )", 1, 1);
  int32_t n = count_tokens(p.tokens);
  resolve_line_reference(p.tokens, n, 1);
  EXPECT_EQ(Words(p.tokens), "PNEUMONIA AND");
  EXPECT_EQ(n, 2);

  // "... DUE TO (A)" on line Ib: the words up to the connective before the reference stay in a
  // group of their own; the reference orders the line after line Ia.
  Clean();
  line_groups[0].text = "SEPSIS";
  line_groups[0].line_code = 0;
  line_groups[0].order_key = 20;
  position_list& q = StartLine("SEPSIS AND PNEUMONIA DUE1 ( A )", 1, 1);
  n = count_tokens(q.tokens);
  resolve_line_reference(q.tokens, n, 4);
  EXPECT_EQ(Words(q.tokens), "AND PNEUMONIA DUE1");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(line_group_count, 2);
  EXPECT_EQ(line_groups[2].text.View(), "SEPSIS ;");
  EXPECT_EQ(line_groups[2].line_code, 1);
  EXPECT_EQ(line_groups[1].order_key, 30);

  // DUE2 with no group of the line named: before that line's step.
  Clean();
  position_list& r = StartLine("PNEUMONIA DUE2 ( C )", 1, 0);
  n = count_tokens(r.tokens);
  resolve_line_reference(r.tokens, n, 2);
  EXPECT_EQ(Words(r.tokens), "PNEUMONIA DUE2");
  EXPECT_EQ(line_groups[0].order_key, 50);

  // Part II: the reference and the due-to words go, nothing else changes.
  Clean();
  position_list& s = StartLine("PNEUMONIA DUE1 ( B )", 9, 4);
  n = count_tokens(s.tokens);
  resolve_line_reference(s.tokens, n, 2);
  EXPECT_EQ(Words(s.tokens), "PNEUMONIA");
  EXPECT_EQ(line_groups[4].order_key, 200);

  // Not a line letter: nothing happens.
  Clean();
  position_list& u = StartLine("PNEUMONIA ( SEPSIS )");
  n = count_tokens(u.tokens);
  resolve_line_reference(u.tokens, n, 1);
  EXPECT_EQ(Words(u.tokens), "PNEUMONIA ( SEPSIS )");
}

TEST_F(LineJoinTest, SortingTheGroupsCoversTheGroupAddedLast) {
  const int keys[] = {20, 30, 20, 10};
  const char* texts[] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) {
    line_groups[static_cast<size_t>(i)].text = texts[i];
    line_groups[static_cast<size_t>(i)].order_key = keys[i];
  }
  line_group_count = 3;
  sort_line_groups();
  std::string order;
  for (int i = 0; i < 4; ++i) order += line_groups[static_cast<size_t>(i)].text.View();
  EXPECT_EQ(order, "DACB");  // equal keys keep their order

  // A counter past the table is held to it.
  line_group_count = 40;
  sort_line_groups();
  EXPECT_TRUE(line_groups[4].IsFree());
}

TEST_F(LineJoinTest, IntervalModifier) {
  StageLinks links = testing_support::SimpleStageLinks();
  links.interval_code = [](std::string_view text) { return std::string(text == "2 WEEKS" ? "302" : "999"); };
  set_stage_links(links);
  for (int i : {1, 2}) {
    line_groups[static_cast<size_t>(i)].text = "X";
    line_groups[static_cast<size_t>(i)].line_code = 1;
  }
  apply_interval_modifier("2 WEEKS", 1, 1);
  EXPECT_EQ(line_groups[1].modifier.View(), "302");
  EXPECT_TRUE(line_groups[2].modifier.Empty());  // only the first group of the line
  apply_interval_modifier("SOMETIME", 1, 1);     // codes as 999: kept
  EXPECT_EQ(line_groups[1].modifier.View(), "302");
  apply_interval_modifier("CHRONIC", 1, 1);
  EXPECT_EQ(line_groups[1].modifier.View(), "703");
  apply_interval_modifier("2 WEEKS", 1, 1);      // 703 stays
  EXPECT_EQ(line_groups[1].modifier.View(), "703");
  line_groups[1].modifier = "772";
  apply_interval_modifier("2 WEEKS", 1, 1);
  EXPECT_EQ(line_groups[1].modifier.View(), "772");
  line_groups[1].modifier.Clear();
  apply_interval_modifier("CHRONIC", 1, 0);      // without the switch CHRONIC is read as text
  EXPECT_TRUE(line_groups[1].modifier.Empty());
}

}  // namespace
}  // namespace plox
