#include "entry/literal/word_rules.h"

#include <gtest/gtest.h>

#include "entry/literal/engine_state.h"
#include "entry/literal/literal_test_support.h"
#include "entry/literal/token_list_test_support.h"

namespace plox {
namespace {

using testing_support::Render;
using testing_support::TestList;

// Rule texts of a small dictionary of our own, one or two per code.
class WordRulesTest : public testing_support::DictionaryTest {
 protected:
  WordRulesTest() {
    rows->SetRows(DictTable::RULEDATA, {
                                           {"CARDIAC101", "HEART 5"},   {"THREE101", "A B C"},
                                           {"ARREST102", "7"},          {"BAD102", "SEVEN"},
                                           {"SIZE103", "8 4"},          {"MULTIPLE103", "8 4"},
                                           {"SIZE104", "8 2"},          {"X108", "Y 3"},
                                           {"MID112", "5 MIDDLE 2 16"}, {"AFTER115", "LEFT RIGHT 5"},
                                           {"NONE202", "FOO BAR 3"},    {"ONE203", "FOO BAR 3"},
                                           {"PAIR204", "FOO 3 BAR 4"},  {"REP205", "NEWWORD FOO BAR 6"},
                                           {"DIS207", "DISEASED 9"},    {"OLD208", "FOO NEWER 4"},
                                           {"SUB209", "SUBST 2"},       {"DEL210", "FOO BAR REPL 6"},
                                           {"ANY211", "FOO 6"},         {"ATT301", "8 64"},
                                           {"DUE302", "FOO 3 32"},      {"SECOND303", "3 6 128"},
                                           {"DROP401", "BY"},           {"NEXT402", "OF FROM NEWWORD 4 2"},
                                           {"NEXT404", "OF 4"},
                                       });
    rows->SetRows(DictTable::DICT, {});
    open_dictionary_tables();
    work_record.Clear();
  }
  ~WordRulesTest() override { work_record.Clear(); }
};

TEST_F(WordRulesTest, EachRuleOnASmallList) {
  struct Case {
    const char* tokens;
    int position;
    int code;
    const char* expected;
  } cases[] = {
      // 101: word and category when no condition stands around; a text of three words does nothing.
      {"CARDIAC/5 ARREST/2", 0, 101, "HEART/5 ARREST/2"},
      {"CARDIAC/5 FAILURE/7", 0, 101, "CARDIAC/5 FAILURE/7"},
      {"THREE/2", 0, 101, "THREE/2"},
      // 102: the category beside a condition; a number that does not read counts 0.
      {"ARREST/2 FAILURE/7", 0, 102, "ARREST/7 FAILURE/7"},
      {"ARREST/2", 0, 102, "ARREST/2"},
      {"BAD/2 FAILURE/7", 0, 102, "BAD/0 FAILURE/7"},
      // 103 and 104: beside a category, or not; 103 never applies to MULTIPLE.
      {"SIZE/2 CANCER/8", 0, 103, "SIZE/4 CANCER/8"},
      {"MULTIPLE/2 CANCER/8", 0, 103, "MULTIPLE/2 CANCER/8"},
      {"SIZE/4 HEART/5", 0, 104, "SIZE/2 HEART/5"},
      {"SIZE/4 CANCER/8", 0, 104, "SIZE/4 CANCER/8"},
      // 107: alone among conditions it is one.
      {"X/2 HEART/5", 0, 107, "X/7 HEART/5"},
      {"X/2 FAILURE/7", 0, 107, "X/2 FAILURE/7"},
      // 108: no condition in the words that follow up to the first connective.
      {"X/2 HEART/5 AND/0 FAILURE/7", 0, 108, "Y/3 HEART/5 AND/0 FAILURE/7"},
      {"X/2 FAILURE/7", 0, 108, "X/2 FAILURE/7"},
      // 109: the negation takes the classified words after it; NOT ACTIVE takes a PRIMARY before.
      {"NO/2 PNEUMONIA/7 AND/0 SEPSIS/7", 0, 109, "AND/0 SEPSIS/7"},
      {"NO/2 ACUTE/1 PNEUMONIA/7", 0, 109, ""},
      {"NO/2 SEIZURE/7", 0, 109, "NO/2 SEIZURE/7"},
      {"PRIMARY/2 NOT/2 ACTIVE/2 CANCER/8", 1, 109, "CANCER/8"},
      // 110: SEMCOL in front after an injury word, unless a site or a substance comes first.
      {"FALL/7/8 FRACTURE/7", 1, 110, "FALL/7/8 SEMCOL/0 FRACTURE/7"},
      {"FALL/7/8 HIP/5 FRACTURE/7", 2, 110, "FALL/7/8 HIP/5 FRACTURE/7"},
      {"COCAINE/2/2 FALL/7/8 FRACTURE/7", 2, 110, "COCAINE/2/2 FALL/7/8 FRACTURE/7"},
      {"FALL/7/8 SEMCOL/0 FRACTURE/7", 2, 110, "FALL/7/8 SEMCOL/0 FRACTURE/7"},
      {"FALL/7/8 FRACTURE/7", 0, 110, "FALL/7/8 FRACTURE/7"},
      // 111, 113, 114.
      {"X/2 BY/0 Y/7", 0, 111, "X/2 Y/7"},
      {"X/7 Y/7", 0, 113, "X/7 AND/0 Y/7"},
      {"X/7 Y/7", 1, 113, "X/7 Y/7 SEMCOL/0"},
      {"X/7 AND/0 Y/7", 0, 113, "X/7 AND/0 Y/7"},
      {"X/2/1 AGE/2", 0, 114, "X/2 AGE/2"},
      // 112: between two words of a category.
      {"HEART/5 MID/2 LUNG/5", 1, 112, "HEART/5 MIDDLE/2/16 LUNG/5"},
      {"HEART/5 MID/2", 1, 112, "HEART/5 MID/2"},
      // 115: after one of the words.
      {"LEFT/2 AFTER/2", 1, 115, "LEFT/2 AFTER/5"},
      {"UP/2 AFTER/2", 1, 115, "UP/2 AFTER/2"},
      // 116: one COMMA in front of the first token that bears the rule.
      {"X/7 Y/7/0/116 Z/7/0/116", 1, 116, "X/7 COMMA/0 Y/7 Z/7"},
      {"X/7 Y/7/0/116 Z/7/0/116", 2, 116, "X/7 Y/7 Z/7"},
      {"WITH/0 Y/7/0/116", 1, 116, "WITH/0 Y/7"},
      // 118: after an injury word the word may not be left out.
      {"FALL/7/8 X/2/1", 1, 118, "FALL/7/8 X/2"},
      // 202, 203, 204, 205, 207-211.
      {"NONE/2", 0, 202, "NONE/3"},
      {"NONE/2 FOO/2", 0, 202, "NONE/2 FOO/2"},
      {"ONE/2 BAR/2", 0, 203, "ONE/3 BAR/2"},
      {"PAIR/2 BAR/2", 0, 204, "PAIR/4 BAR/2"},
      {"PAIR/2 BAR/2 FOO/2", 0, 204, "PAIR/3 BAR/2 FOO/2"},
      {"REP/2 BAR/2", 0, 205, "NEWWORD/6 BAR/2"},
      {"DIS/2 FAILURE/7", 0, 207, "DISEASED/9 FAILURE/7"},
      {"OLD/2", 0, 208, "NEWER/4"},
      {"OLD/2 FOO/2", 0, 208, "OLD/2 FOO/2"},
      {"SUB/2 COCAINE/2/2", 0, 209, "SUBST/2 COCAINE/2/2"},
      {"DEL/2 BAR/2 X/7 BAR/2", 0, 210, "REPL/6 X/7"},
      {"ANY/2 FOO/7", 0, 211, "ANY/6 FOO/7"},
      // 301-303.
      {"ATT/2 HEART/5", 0, 301, "ATT/2/64 HEART/5"},
      {"DUE/2 FOO/2", 0, 302, "DUE/3/32 FOO/2"},
      {"DUE/2 FOO/2 DUE2/0", 0, 302, "DUE/2 FOO/2 DUE2/0"},
      {"X/2/8 SECOND/2", 1, 303, "X/2/8 SECOND/6/128"},
      {"X/2/8 Y/2 SECOND/2", 2, 303, "X/2/8 Y/2 SECOND/2"},
      // 401, 402, 404.
      {"DROP/2 BY/0 X/7", 0, 401, "DROP/2 X/7"},
      {"NEXT/2 FROM/0 X/7", 0, 402, "NEWWORD/4/2 X/7"},
      {"NEXT/2 X/7", 0, 404, "NEXT/4 X/7"},
      {"NEXT/2 OF/0", 0, 404, "NEXT/2 OF/0"},
      // 801: the metastasis marker.
      {"CANCER/8 LUNG/5 MET/2 X/7", 2, 801, "CANCER/8 MIS/8/4 TO/2/1 LUNG/5 X/7"},
      {"MET/2 OF/0 LIVER/5 CANCER/8", 0, 801, "M/2/4 LIVER/5 CANCER/8"},
      {"MET/2 LIVER/5 CANCER/8", 0, 801, "MIS/8/4 LIVER/5 CANCER/8"},
      {"CANCER/8 AND/0 MET/2", 2, 801, "CANCER/8 AND/0 MIS/8/4"},
      {"INVOLVING/2 CANCER/8", 0, 801, "WITH/0/1 CANCER/8"},
      {"LUNG/5 MET/2", 1, 801, "LUNG/5 MET/2"},
      // A code that is not known, a missing rule text, a position outside the list.
      {"X/2 FAILURE/7", 0, 999, "X/2 FAILURE/7"},
      {"NOTHING/2 FAILURE/7", 0, 101, "NOTHING/2 FAILURE/7"},
      {"X/2 Y/7", 5, 113, "X/2 Y/7"},
      {"X/2 Y/7", -1, 113, "X/2 Y/7"},
  };
  for (const Case& c : cases) {
    TestList t(c.tokens);
    apply_word_rule(t.list, c.position, c.code);
    EXPECT_EQ(Render(t.list), c.expected) << c.code << " on " << c.tokens;
    EXPECT_EQ(count_tokens(t.tokens), t.count) << c.code << " on " << c.tokens;
  }
}

TEST_F(WordRulesTest, Rule117ReadsTheExternalAnswerFlag) {
  TestList t("X/2");
  apply_word_rule(t.list, 0, 117);
  EXPECT_EQ(Render(t.list), "X/2");
  work_record.SetFlag(kCertExternalAnswer, true);
  apply_word_rule(t.list, 0, 117);
  EXPECT_EQ(Render(t.list), "X/2/1");
}

TEST_F(WordRulesTest, BothRulesOfAToken) {
  // The second rule is the rule2 of whatever token stands at the position after the first.
  TestList both("X/2/0/107/111 BY/0 FAILURE/7");
  apply_word_rules(both.list, 0);
  EXPECT_EQ(Render(both.list), "X/2 FAILURE/7");  // 107 does not fire beside FAILURE; 111 does
  TestList second("X/2/0/0/111 BY/0");
  apply_word_rules(second.list, 0);
  EXPECT_EQ(Render(second.list), "X/2 BY/0");  // only rule2: no rule
  TestList replaced("NO/2/0/109/111 PNEUMONIA/7 WITH/0/0/0/113 Z/7");
  apply_word_rules(replaced.list, 0);  // 109 deletes NO and PNEUMONIA; then WITH's rule2 113 runs
  EXPECT_EQ(Render(replaced.list), "WITH/0 AND/0 Z/7");
}

TEST_F(WordRulesTest, RuleTextIsReadAsPlainWords) {
  TokenArray words;
  int32_t n = 0;
  EXPECT_EQ(load_rule_text(words, 112, "MID", n), 1);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(words[1].word.View(), "MIDDLE");
  EXPECT_EQ(load_rule_text(words, 112, "NOWHERE", n), 0);
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace plox
