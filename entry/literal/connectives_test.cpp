// The connective analysis over positions built from the sample dictionary: how a line is cut at
// its connectives, which keys the positions get, which part of a line moves into a line group of
// its own, and that no split passes the limits of the tables.
#include "entry/literal/connectives.h"

#include <gtest/gtest.h>

#include <string>

#include "entry/literal/connective_test_support.h"
#include "entry/literal/line_join.h"

namespace plox {
namespace {

using testing_support::LineTest;
using testing_support::MakeTokens;
using testing_support::Words;

class ConnectivesTest : public LineTest {
 protected:
  void Analyse(position_list& p) {
    int32_t n = count_tokens(p.tokens);
    analyse_connectives(p, n, 0);
    EXPECT_EQ(n, count_tokens(p.tokens));
  }
};

TEST_F(ConnectivesTest, CutsALineAtItsConnectives) {
  struct Case {
    const char* tokens;
    const char* positions;  // key:words in creation order
    const char* groups;     // key:text of the groups in use
  } cases[] = {
      // Two conditions joined by AND: the step is 5 in the AND pass.
      {"PNEUMONIA AND SEPSIS", "10:PNEUMONIA | 15:SEPSIS", "20:PNEUMONIA AND SEPSIS"},
      // WITH after a codable head: the rest follows 10 further on.
      {"PNEUMONIA WITH SEPSIS", "10:PNEUMONIA | 20:SEPSIS", "20:PNEUMONIA WITH SEPSIS"},
      // A comma between two sites and conditions is cut with step 1.
      {"LUNG CANCER COMMA BREAST CANCER", "10:LUNG CANCER | 11:BREAST CANCER", "20:LUNG CANCER COMMA BREAST CANCER"},
      // A comma between two sites without a condition goes.
      {"LUNG COMMA BREAST", "10:LUNG BREAST", "20:LUNG COMMA BREAST"},
      // Qualifiers on both sides share the condition.
      {"ACUTE AND CHRONIC RENAL FAILURE", "10:ACUTE RENAL FAILURE | 15:CHRONIC RENAL FAILURE",
       "20:ACUTE AND CHRONIC RENAL FAILURE"},
      // Modifiers on both sides: each to its own part, the rest (the AND too) to both.
      {"CONGESTIVE AND HYPERTENSIVE HEART FAILURE",
       "10:CONGESTIVE HEART FAILURE | 15:AND HYPERTENSIVE HEART FAILURE",
       "20:CONGESTIVE AND HYPERTENSIVE HEART FAILURE"},
      // A modifier before AND takes the condition after it.
      {"HYPERTENSIVE AND HEART FAILURE", "10:HYPERTENSIVE FAILURE | 15:HEART FAILURE",
       "20:HYPERTENSIVE AND HEART FAILURE"},
      // Due to: the cause moves into a line group coded after the line (key + 10).
      {"PNEUMONIA DUE2 SEPSIS", "10:PNEUMONIA", "20:PNEUMONIA DUE2 | 30:SEPSIS"},
      // Resulting in: the consequence moves before the line (key - 10).
      {"PNEUMONIA DUE1 SEPSIS", "10:PNEUMONIA", "20:PNEUMONIA DUE1 | 10:SEPSIS"},
      // Due to between words that are not conditions: only the connective goes.
      {"LUNG DUE2 HEART", "10:LUNG HEART", "20:LUNG DUE2 HEART"},
      // A detached phrase in the middle becomes AND and a position of its own.
      {"PNEUMONIA STATUS_POST:2 SEPSIS", "10:PNEUMONIA | 9:STATUS POST | 11:SEPSIS", "20:PNEUMONIA STATUS_POST:2 SEPSIS"},
      // PRIMARY in parentheses after a site.
      {"LUNG CANCER ( PRIMARY )", "10:LUNG CANCER PRIMARY", "20:LUNG CANCER ( PRIMARY )"},
      // A condition in parentheses after a condition: a position of its own, after it.
      {"PNEUMONIA ( SEPSIS )", "10:PNEUMONIA | 11:SEPSIS", "20:PNEUMONIA ( SEPSIS )"},
      // A leading OR goes; a metastasis marker with TO between sites: a new position.
      {"OR M CARCINOMA LUNG TO LIVER", "10:M CARCINOMA LUNG | 10:M CARCINOMA TO LIVER", "20:OR M CARCINOMA LUNG TO LIVER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    Clean();
    position_list& p = StartLine(c.tokens);
    Analyse(p);
    EXPECT_EQ(Positions(), c.positions);
    EXPECT_EQ(Groups(), c.groups);
  }
}

TEST_F(ConnectivesTest, DueToCountsGroupsWhetherItSplitsOrNot) {
  StartLine("LUNG DUE2 HEART DUE2 PNEUMONIA DUE2 SEPSIS");
  Analyse(*position_at(0));
  // The first two due-to connectives have no condition before them: deleted, counted. The third
  // splits into the group at the counter.
  EXPECT_EQ(line_group_count, 3);
  EXPECT_EQ(Groups(), "20:LUNG DUE2 HEART DUE2 PNEUMONIA DUE2 | 30:SEPSIS");
  EXPECT_EQ(line_groups[3].text.View(), "SEPSIS");
  // The group written last is part of the sort.
  line_groups[3].order_key = 5;
  sort_line_groups();
  EXPECT_EQ(line_groups[0].text.View(), "SEPSIS");
}

TEST_F(ConnectivesTest, LeadingToPutsTheSecondConditionFirst) {
  // "PNEUMONIA LEADING TO SEPSIS": the group split off takes key 10 and sorts before the line.
  StartLine("PNEUMONIA DUE1 SEPSIS");
  Analyse(*position_at(0));
  sort_line_groups();
  EXPECT_EQ(line_groups[0].text.View(), "SEPSIS");
  EXPECT_EQ(line_groups[0].order_key, 10);
  EXPECT_EQ(line_groups[1].order_key, 20);
}

TEST_F(ConnectivesTest, LineLetterAfterDueToOrdersTheLineAgainstTheLineNamed) {
  line_groups[0].text = "SEPSIS";
  line_groups[0].line_code = 0;
  line_groups[0].order_key = 20;
  position_list& p = StartLine("PNEUMONIA DUE2 1", 1, 1);
  Analyse(p);
  EXPECT_EQ(Words(p.tokens), "PNEUMONIA");
  // Pneumonia due to line Ia: coded before it.
  EXPECT_EQ(line_groups[1].order_key, 10);
}

TEST_F(ConnectivesTest, NoSplitPassesTheTables) {
  // Twelve positions in use: the AND cannot split, the words stay in the position.
  position_list& p = StartLine("PNEUMONIA AND SEPSIS");
  while (position_count < kPositionCount) ASSERT_EQ(new_position(), 1);
  Analyse(p);
  EXPECT_EQ(Words(p.tokens), "PNEUMONIA SEPSIS");
  EXPECT_EQ(position_count, kPositionCount);

  // The injury description has four slots: no fifth position.
  Clean();
  position_list& q = StartLine("PNEUMONIA AND SEPSIS");
  position_capacity = kInjurySlotCount;
  while (position_count < kInjurySlotCount) ASSERT_EQ(new_position(), 1);
  Analyse(q);
  EXPECT_EQ(Words(q.tokens), "PNEUMONIA SEPSIS");
  EXPECT_EQ(position_count, kInjurySlotCount);

  // The last line group is in use: a due-to keeps its words, the counter stays in the table.
  Clean();
  position_list& r = StartLine("PNEUMONIA DUE2 SEPSIS", 3, kLineGroupCount - 1);
  Analyse(r);
  EXPECT_EQ(Words(r.tokens), "PNEUMONIA SEPSIS");
  EXPECT_EQ(line_group_count, kLineGroupCount - 1);
  EXPECT_EQ(Groups(), "80:PNEUMONIA DUE2 SEPSIS");

  // A metastasis that would open a line group keeps its words as well.
  Clean();
  position_list& s = StartLine("M CARCINOMA FROM LUNG", 3, kLineGroupCount - 1);
  Analyse(s);
  EXPECT_EQ(Words(s.tokens), "M CARCINOMA LUNG");
  EXPECT_EQ(line_group_count, kLineGroupCount - 1);
}

TEST_F(ConnectivesTest, LineLetterNeedsRoomInTheArray) {
  // 99 tokens: the two tokens of "( A )" do not fit, nothing moves past the array.
  std::string text = "PNEUMONIA";
  for (int i = 1; i < 97; ++i) text += " SEVERE";
  text += " DUE2 A";
  position_list& p = StartLine(text);
  int32_t n = count_tokens(p.tokens);
  ASSERT_EQ(n, 99);
  analyse_connectives(p, n, 0);
  EXPECT_LE(n, kTokenCount);
  EXPECT_EQ(n, count_tokens(p.tokens));
}

TEST(ConnectiveServices, ContinuationFlags) {
  work_record = CertRecord{};
  work_record.flags = static_cast<int32_t>(kCertContinuedIc | kCertContinuedPartII);
  EXPECT_FALSE(continuation_flag(1));
  EXPECT_TRUE(continuation_flag(2));
  EXPECT_FALSE(continuation_flag(3));
  EXPECT_TRUE(continuation_flag(4));
  work_record.flags = -1;
  EXPECT_FALSE(continuation_flag(0));
  EXPECT_FALSE(continuation_flag(5));
  work_record = CertRecord{};
}

TEST(ConnectiveServices, ValidDate) {
  const CalendarDate today{2024, 6, 15};
  struct Case {
    const char* text;
    int valid;
  } cases[] = {
      {"02/29/2000", 1}, {"02/29/1900", 0}, {"02/30/2004", 0}, {"99/99/1999", 1}, {"99/12/1999", 0},
      {"13/01/2000", 0}, {"04/31/2001", 0}, {"12/31/2023", 1}, {"06/15/2024", 1}, {"06/16/2024", 0},
      {"07/01/2024", 0}, {"06/99/2024", 1}, {"99/99/2024", 1}, {"01/01/2025", 0}, {"01/01/20000", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_date(c.text, today), c.valid) << c.text;
  const CalendarDate now = today_date();
  EXPECT_EQ(valid_date("01/01/" + std::to_string(now.year + 1)), 0);
  EXPECT_EQ(valid_date("01/01/2000"), 1);
}

}  // namespace
}  // namespace plox
