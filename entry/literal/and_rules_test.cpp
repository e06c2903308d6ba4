// The AND, metastasis and poisoning rules on positions built from the sample dictionary.
#include "entry/literal/and_rules.h"

#include <gtest/gtest.h>

#include "entry/literal/connective_test_support.h"

namespace plox {
namespace {

using testing_support::LineTest;
using testing_support::MakeTokens;
using testing_support::Words;

class AndRulesTest : public LineTest {};

int IndexOf(const TokenArray& t, std::string_view word) { return token_index_of_word(t, count_tokens(t), word); }

TEST_F(AndRulesTest, AndSharesWordsByCategory) {
  struct Case {
    const char* tokens;
    const char* connective;
    const char* positions;
  } cases[] = {
      // R0: AND FROM in a metastasis: the AND goes.
      {"M CARCINOMA AND FROM LUNG", "AND", "10:M CARCINOMA FROM LUNG"},
      // R1: a category-3 word heads both parts.
      {"CHRONIC:3 PNEUMONIA:9 AND SEPSIS:9", "AND", "10:CHRONIC PNEUMONIA | 11:CHRONIC SEPSIS"},
      // R3: sizes on both sides, the site and the condition shared at the head.
      {"LARGE:4 AND SMALL BOWEL OBSTRUCTION", "AND", "10:BOWEL OBSTRUCTION LARGE | 11:BOWEL OBSTRUCTION SMALL"},
      // R4: two sites, one condition.
      {"LUNG AND LIVER CANCER", "AND", "10:LUNG CANCER | 11:LIVER CANCER"},
      // R5: category 6 on both sides, the neoplasm on one.
      {"BENIGN:6 AND MALIGNANT:6 CARCINOMA", "AND", "10:CARCINOMA BENIGN | 11:CARCINOMA MALIGNANT"},
      // R7: substances taken together: each with POISONING.
      {"HEROIN AND ALCOHOL MIXED", "AND", "10:HEROIN POISONING | 11:ALCOHOL POISONING"},
      // R8: two substances, one condition.
      {"HEROIN AND ALCOHOL TOXICITY", "AND", "10:HEROIN TOXICITY | 11:ALCOHOL TOXICITY"},
      // R10: one substance, two poisoning words.
      {"HEROIN OVERDOSE AND TOXICITY", "AND", "10:HEROIN OVERDOSE | 11:HEROIN TOXICITY"},
      // R9 (b): the primary site of a metastasis follows the neoplasm.
      {"CARCINOMA AND M FROM BREAST", "AND", "10:CARCINOMA | 11:M FROM CARCINOMA BREAST"},
      // R9 (c): two conditions; AND2 puts the second before the first.
      {"PNEUMONIA AND SEPSIS", "AND", "10:PNEUMONIA | 11:SEPSIS"},
      {"PNEUMONIA AND2 SEPSIS", "AND2", "10:PNEUMONIA | 9:SEPSIS"},
      // R9 (d) with DISEASE as the head word: nothing happens, the AND stays.
      {"HYPERTENSIVE AND HEART DISEASE", "AND", "10:HYPERTENSIVE AND HEART DISEASE"},
      // R9 (e): no condition: the connective goes.
      {"LUNG AND HEART", "AND", "10:LUNG HEART"},
      {"LUNG COMMA BREAST", "COMMA", "10:LUNG BREAST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    Clean();
    position_list& p = StartLine(c.tokens);
    int32_t n = count_tokens(p.tokens);
    resolve_and(p.tokens, n, 0, IndexOf(p.tokens, c.connective));
    EXPECT_EQ(n, count_tokens(p.tokens));
    EXPECT_EQ(Positions(), c.positions);
  }
}

TEST_F(AndRulesTest, ASplitWithoutRoomKeepsEveryWord) {
  // R1 moves the category-3 word out before it splits; without a free position it stays.
  position_list& p = StartLine("CHRONIC:3 PNEUMONIA:9 AND SEPSIS:9");
  while (position_count < kPositionCount) ASSERT_EQ(new_position(), 1);
  int32_t n = count_tokens(p.tokens);
  resolve_and(p.tokens, n, 0, 2);
  EXPECT_EQ(Words(p.tokens), "CHRONIC PNEUMONIA AND SEPSIS");
  EXPECT_EQ(n, 4);
}

TEST_F(AndRulesTest, MetastasisGoesToAPositionOrALineGroup) {
  struct Case {
    const char* tokens;
    int split;
    const char* positions;
    const char* groups;
  } cases[] = {
      // A1: TO before FROM: the primary site with the neoplasm in a new position.
      {"CARCINOMA M TO LIVER FROM LUNG", 1, "10:CARCINOMA | 10:M TO LIVER FROM CARCINOMA LUNG",
       "20:CARCINOMA M TO LIVER FROM LUNG"},
      // A2: FROM before TO: the rest in a line group coded after the line.
      {"CARCINOMA M FROM LUNG TO LIVER", 1, "10:CARCINOMA", "20:CARCINOMA M FROM LUNG TO LIVER | 30:M LUNG TO LIVER"},
      // A3: the neoplasm after the marker: the primary becomes the cause.
      {"M CARCINOMA TO LIVER FROM LUNG", 1, "10:M CARCINOMA TO LIVER",
       "20:M CARCINOMA TO LIVER FROM LUNG | 30:CARCINOMA LUNG"},
      // B: FROM without TO.
      {"M CARCINOMA FROM LUNG", 1, "10:M CARCINOMA", "20:M CARCINOMA FROM LUNG | 30:CARCINOMA LUNG"},
      // B moving nothing: no split.
      {"LUNG M FROM", 0, "10:LUNG M FROM", "20:LUNG M FROM"},
      // C1: sites on both sides of TO.
      {"M CARCINOMA LUNG TO LIVER", 1, "10:M CARCINOMA LUNG | 10:M CARCINOMA TO LIVER", "20:M CARCINOMA LUNG TO LIVER"},
      // C3: the marker after the neoplasm.
      {"CARCINOMA M TO BONE", 1, "10:CARCINOMA | 10:M TO BONE", "20:CARCINOMA M TO BONE"},
      // Neither FROM nor TO.
      {"M CARCINOMA", 0, "10:M CARCINOMA", "20:M CARCINOMA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    Clean();
    position_list& p = StartLine(c.tokens);
    int32_t n = count_tokens(p.tokens);
    EXPECT_EQ(resolve_metastasis(p.tokens, n, 0), c.split);
    EXPECT_EQ(n, count_tokens(p.tokens));
    EXPECT_EQ(Positions(), c.positions);
    EXPECT_EQ(Groups(), c.groups);
  }
}

TEST_F(AndRulesTest, MetastasisToASiteMarksTheSecondarySite) {
  // C2: no site before TO, the marker before the neoplasm: the site after TO becomes class 11
  // (until a connective), nothing splits.
  position_list& p = StartLine("M CARCINOMA TO LIVER COMMA LUNG");
  int32_t n = count_tokens(p.tokens);
  EXPECT_EQ(resolve_metastasis(p.tokens, n, 0), 0);
  EXPECT_EQ(p.tokens[3].category, 11);
  EXPECT_EQ(p.tokens[5].category, 5);
  EXPECT_EQ(position_count, 1);
}

TEST_F(AndRulesTest, PoisoningPhraseAddsItsWords) {
  struct Case {
    const char* tokens;
    int found;
    const char* text;
    const char* ern;
  } cases[] = {
      {"HEROIN INJECTED", 1, "HEROIN INGESTION ", "130003"},
      {"HEROIN INJECTED OVERDOSE", 1, "HEROIN OVERDOSE INGESTION ", "130004"},
      {"ALCOHOL INJECTED", 0, "UNTOUCHED", "000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    const TokenArray t = MakeTokens(c.tokens);
    FixedText<kPhraseWidth> text("UNTOUCHED");
    FixedText<6> ern("000000");
    std::string attribute = "0";
    EXPECT_EQ(lookup_poisoning_phrase(t, text, ern, &attribute), c.found);
    EXPECT_EQ(text.View(), c.text);
    EXPECT_EQ(ern.View(), c.ern);
    EXPECT_EQ(attribute, c.found != 0 ? "6" : "0");
  }
}

}  // namespace
}  // namespace plox
