#include "entry/literal/EXTCLASS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/literal/literal_test_support.h"

namespace plox {
namespace {

// Eighteen digits with weight w at letter index i (A = 0).
std::string Weights(std::initializer_list<std::pair<char, int>> weights) {
  std::string s(18, '0');
  for (auto [letter, w] : weights) s[static_cast<size_t>(letter - 'A')] = static_cast<char>('0' + w);
  return s;
}

struct W {
  const char* word;
  int32_t category = 7;
  uint32_t attributes = 0;
};

TokenArray Tokens(std::initializer_list<W> words) {
  TokenArray t;
  clear_tokens(t);
  size_t i = 0;
  for (const W& w : words) {
    t[i].word = w.word;
    t[i].category = w.category;
    t[i].attributes = w.attributes;
    ++i;
  }
  return t;
}

class ExtClassTest : public testing_support::DictionaryTest {
 protected:
  ExtClassTest() {
    drown_seen = false;
    auto x = [](const char* word, const std::string& weights) {
      return std::vector<std::string>{std::string(word) + "#X", weights, "0", "0", "0", "0"};
    };
    auto i = [](const char* word, const char* cls) {
      return std::vector<std::string>{std::string(word) + "#I", word, cls, "0", "0", "0"};
    };
    rows->SetRows(DictTable::THESAUR, {
                                          x("SHOT", Weights({{'I', 7}})),
                                          x("GUN", Weights({{'I', 9}})),
                                          x("BULLET", Weights({{'I', 2}})),
                                          x("SLIPPED", Weights({{'O', 2}})),
                                          x("TUMBLED", Weights({{'O', 2}})),
                                          x("TRIPPED", Weights({{'O', 1}})),
                                          x("LAKE", Weights({{'O', 2}, {'K', 1}})),
                                          x("HOT", Weights({{'F', 3}, {'I', 3}})),
                                          x("BURN", Weights({{'F', 2}, {'I', 2}})),
                                          x("CRUSHED", Weights({{'C', 5}})),
                                          x("PRESS", Weights({{'C', 5}})),
                                          x("CORD", Weights({{'L', 5}})),
                                          x("NECK", Weights({{'L', 5}})),
                                          i("CAR", "1"),
                                          i("VAN", "2"),
                                          i("TRAIN", "23"),
                                          i("BUS", "28"),
                                          i("HORSE", "3"),
                                      });
    rows->SetRows(DictTable::RULEDATA, {
                                           {"GUN@I11999", "0009"},
                                           {"GUN@I21999", "9"},
                                           {"SLIPPED@O11999", "0000009"},
                                           {"TUMBLED@O11999", "0000009"},
                                           {"LAKE@K11999", "009"},
                                           {"LAKE@K21999", "3"},  // no value passes 3
                                           {"LAKE@K31999", "9"},
                                           {"CRUSHED@C11999", "09"},
                                           {"CORD@L11999", "9"},
                                           // the second half continues the first: value 100 at its end
                                           {"CORD@L21999", std::string(99, '0')},
                                           {"CORD@L22999", "9"},
                                           {"NECK@L11999", "9"},
                                           {"NECK@L21999", std::string(99, '0')},
                                           {"NECK@L22999", "9"},
                                           {"PRESS@C21999", std::string(99, '0')},
                                           {"PRESS@C22999", "99999"},  // only the 100th value counts
                                           {"STAB@M11999", "9"},
                                       });
    open_dictionary_tables();
  }
  ~ExtClassTest() override { drown_seen = false; }
};

TEST_F(ExtClassTest, LetterNeedsTwoSupportingWordsOrSubCodeRows) {
  struct Case {
    const char* name;
    TokenArray tokens;
    bool drown;
    char letter;
    const char* candidates;
  } cases[] = {
      // One word (sum 7) without sub-code rows for I: no letter.
      {"single word, no rows", Tokens({{"SHOT"}}), false, ' ', "I"},
      // One word with two sub-code rows: support 1 + 2 hits.
      {"single word with rows", Tokens({{"GUN"}}), false, 'I', "I"},
      {"two words weigh 2 each", Tokens({{"SLIPPED"}, {"TUMBLED"}}), false, 'O', "O"},
      {"a sum of 3 is no candidate", Tokens({{"SLIPPED"}, {"TRIPPED"}}), false, 'O', ""},
      {"the same word twice counts once", Tokens({{"BULLET"}, {"BULLET"}}), false, ' ', ""},
      {"equal sums: the first letter wins", Tokens({{"HOT"}, {"BURN"}}), false, 'F', "FI"},
      {"no weight at all", Tokens({{"HEAD"}, {"INJURY"}}), false, ' ', "$"},
      {"O becomes K after a drowning", Tokens({{"SLIPPED"}, {"TUMBLED"}}), true, 'K', "O"},
      {"words after the end mark do not count", Tokens({}), false, ' ', "$"},
  };
  for (Case& c : cases) {
    drown_seen = c.drown;
    ExternalCode candidates("junk");
    EXPECT_EQ(external_cause_letter(c.tokens, 0, candidates), c.letter) << c.name;
    EXPECT_EQ(candidates.View(), c.candidates) << c.name;
    ExternalCode untouched("keep");
    EXPECT_EQ(external_cause_letter(c.tokens, 1, untouched), c.letter) << c.name;
    EXPECT_EQ(untouched.View(), "keep") << c.name;
  }
}

TEST_F(ExtClassTest, RuleDigitsJoinTheTwoHalves) {
  Token cord;
  cord.word = "CORD";
  RuleDigitText digits;
  EXPECT_EQ(rule_digits(cord, 'L', 2, digits), 1);
  EXPECT_EQ(digits.View(), std::string(99, '0') + "9");
  EXPECT_EQ(rule_digits(cord, 'L', 1, digits), 1);
  EXPECT_EQ(digits.View(), "9");
  digits = "stale";
  EXPECT_EQ(rule_digits(cord, 'L', 3, digits), 0);
  EXPECT_TRUE(digits.Empty());
  Token press;  // half 2 alone is no rule
  press.word = "PRESS";
  EXPECT_EQ(rule_digits(press, 'C', 1, digits), 0);
}

TEST_F(ExtClassTest, SubCodesAndTheirPrintedForms) {
  struct Case {
    const char* name;
    TokenArray tokens;
    char letter;
    const char* code;
    int hits;
  } cases[] = {
      {"two positions", Tokens({{"GUN"}}), 'I', ">I0401", 2},
      // K: 3, no value above 3 in position 2, 9
      {"a position without a value prints 99", Tokens({{"LAKE"}}), 'K', ">K039901", 3},
      // C starts its second position at 100 (SS) unless a value is found
      {"C keeps SS in its second position", Tokens({{"CRUSHED"}}), 'C', ">C02SS99999999", 1},
      // PRESS weighs the 100th value of C's second position: 100 again, SS
      {"the 100th value prints SS", Tokens({{"CRUSHED"}, {"PRESS"}}), 'C', ">C02SS99999999", 2},
      // L prints 99 for 100 in its second position
      {"L prints 99 for the value 100", Tokens({{"CORD"}, {"NECK"}}), 'L', ">L0199", 4},
      {"a repeated word weighs once", Tokens({{"CORD"}, {"CORD"}}), 'L', ">L0199", 2},
      {"no positions", Tokens({{"GUN"}}), 'S', ">S", 0},
  };
  for (Case& c : cases) {
    ExternalCode code;
    int hits = 0;
    build_sub_codes(c.tokens, c.letter, &code, hits);
    EXPECT_EQ(code.View(), c.code) << c.name;
    EXPECT_EQ(hits, c.hits) << c.name;
  }
  // The hits add to the caller's count.
  int hits = 10;
  build_sub_codes(Tokens({{"GUN"}}), 'I', nullptr, hits);
  EXPECT_EQ(hits, 12);
}

TEST_F(ExtClassTest, FinalCodeOnlyForIOAndKAndNotForLegalIntervention) {
  struct Case {
    const char* name;
    TokenArray tokens;
    bool drown;
    int result;
    const char* code;
  } cases[] = {
      {"I", Tokens({{"GUN"}, {"SHOT"}}), false, 1, ">I0401"},
      {"O", Tokens({{"SLIPPED"}, {"TUMBLED"}}), false, 1, ">O07"},
      {"O as K after a drowning: three positions", Tokens({{"SLIPPED"}, {"TUMBLED"}}), true, 1, ">K999999"},
      {"police", Tokens({{"GUN"}, {"SHOT"}, {"BY", 0}, {"POLICE"}}), false, 0, "I"},
      {"a letter other than I, O and K", Tokens({{"HOT"}, {"BURN"}}), false, 0, "F"},
      {"no letter", Tokens({{"SHOT"}}), false, 0, " "},
  };
  for (Case& c : cases) {
    drown_seen = c.drown;
    ExternalCode code("junk");
    EXPECT_EQ(final_external_code(c.tokens, code), c.result) << c.name;
    EXPECT_EQ(code.View(), c.code) << c.name;
  }
}

TEST(ExtClass, ExcludedCodes) {
  struct Case {
    const char* code;
    bool excluded;
  } cases[] = {
      {">E88", true},   {"E99", true},     {"R10", true},    {">R11", true},     {">P0188", true},
      {">P0199", true}, {">P8801", false}, {">P01", false},    {">E8801", false},  {">I0401", false},
      {">O99", false},  {">K999999", false}, {"", false},       {">", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_excluded_code(c.code), c.excluded) << c.code;
}

TEST_F(ExtClassTest, MechanismWords) {
  struct Case {
    const char* name;
    TokenArray tokens;
    const char* context;
    const char* out;
    bool kept;
  } cases[] = {
      // STAB has a sub-code row, HAMMER none: HAMMER (category 7) is kept.
      {"words without a rule", Tokens({{"STAB"}, {"HAMMER"}}), "STAB HAMMER", "HAMMER ", true},
      {"category below 6 alone is not kept", Tokens({{"SHARP", 2}}), "SHARP", "", false},
      {"bit 11 keeps a word that has a rule", Tokens({{"STAB", 3, 2048}}), "STAB", "STAB ", true},
      {"bits 3 and 9 and low categories are skipped",
       Tokens({{"BLOW", 7, 8}, {"THING", 7, 512}, {"OF", 0}, {"MODERATE", 1}}), "BLOW THING OF MODERATE", "", false},
      {"only words of the context", Tokens({{"HAMMER"}}), "HAMMERHEAD", "HAMMER ", true},
      {"not in the context", Tokens({{"HAMMER"}}), "SAW", "", false},
      // CHEST and ARM are skipped as injury words; a WOUND brings the sites that the context names.
      {"a WOUND brings the sites of the context", Tokens({{"WOUND"}, {"CHEST", 5, 8}, {"ARM", 5, 8}}), "WOUND CHEST",
       "WOUND CHEST ", true},
      {"without a WOUND no site", Tokens({{"CUT"}, {"CHEST", 5, 8}}), "CUT CHEST", "CUT ", true},
      {"a word once", Tokens({{"HAMMER"}, {"HAMMER"}}), "HAMMER", "HAMMER ", true},
  };
  for (Case& c : cases) {
    MechanismText out;
    bool kept = false;
    mechanism_words(c.tokens, out, c.context, kept);
    EXPECT_EQ(out.View(), c.out) << c.name;
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

TEST_F(ExtClassTest, MechanismWordOfTheLetter) {
  struct Case {
    const char* name;
    TokenArray tokens;
    char letter;
    const char* before;
    const char* out;
    bool kept;
  } cases[] = {
      {"BEATEN for most letters", Tokens({{"WAS", 0}, {"BEATEN"}}), 'I', "", "BEATEN", true},
      {"not for P", Tokens({{"BEATEN"}}), 'P', "", "", false},
      {"hanging words for L", Tokens({{"SELF"}, {"HANGING"}}), 'L', "", "HANGING", true},
      {"not for M", Tokens({{"HANGING"}}), 'M', "", "", false},
      {"STABBED for M", Tokens({{"STABBED"}}), 'M', "", "STABBED", true},
      {"drowning words for K", Tokens({{"NEAR"}, {"SUBMERSION"}}), 'K', "", "SUBMERSION", true},
      {"the first match", Tokens({{"DROWNED"}, {"BEATEN"}}), 'K', "", "DROWNED", true},
      {"a filled text stays", Tokens({{"BEATEN"}}), 'I', "HAMMER ", "HAMMER ", false},
  };
  for (Case& c : cases) {
    MechanismText out(c.before);
    bool kept = false;
    mechanism_word_for_letter(c.tokens, out, c.letter, kept);
    EXPECT_EQ(out.View(), c.out) << c.name;
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

TEST_F(ExtClassTest, ClassifyInBothStages) {
  // Candidate stage: the code is ">" and the candidates; the mechanism text is emptied first.
  TokenArray stabbed = Tokens({{"GUN"}, {"SHOT"}, {"HAMMER"}});
  ExternalCode code;
  MechanismText mechanism("OLD WORDS");
  char letter = '?';
  EXPECT_EQ(classify_external(stabbed, code, mechanism, 0, "GUN SHOT HAMMER", letter), 0);
  EXPECT_EQ(letter, 'I');
  EXPECT_EQ(code.View(), ">I");
  EXPECT_EQ(mechanism.View(), "SHOT HAMMER ");  // SHOT and HAMMER have no sub-code row

  TokenArray none = Tokens({{"HEAD"}, {"INJURY"}});
  EXPECT_EQ(classify_external(none, code, mechanism, 0, "HEAD INJURY", letter), 0);
  EXPECT_EQ(code.View(), ">$");
  EXPECT_EQ(letter, ' ');

  // Final stage: the code is final and accepted; the caller's mechanism text stays.
  mechanism = "HAMMER";
  EXPECT_EQ(classify_external(stabbed, code, mechanism, 1, "GUN SHOT HAMMER", letter), 1);
  EXPECT_EQ(code.View(), ">I0401");
  EXPECT_EQ(mechanism.View(), "HAMMER");

  // Final stage with an empty mechanism text takes the mechanism word of the letter.
  drown_seen = true;
  TokenArray drowned = Tokens({{"SLIPPED"}, {"TUMBLED"}, {"DROWNED"}});
  mechanism.Clear();
  EXPECT_EQ(classify_external(drowned, code, mechanism, 1, "", letter), 1);
  EXPECT_EQ(letter, 'K');
  EXPECT_EQ(code.View(), ">K999999");
  EXPECT_EQ(mechanism.View(), "DROWNED");

  // Refused in the final stage: the letter is not I, O or K.
  TokenArray hot = Tokens({{"HOT"}, {"BURN"}});
  EXPECT_EQ(classify_external(hot, code, mechanism, 1, "", letter), 0);
  EXPECT_EQ(code.View(), "F");
}

TEST_F(ExtClassTest, VehicleWords) {
  struct Case {
    const char* word;
    int cls;
    bool vehicle;
  } cases[] = {
      {"CAR", 1, true},    {"VAN", 2, true},       {"TRAIN", 23, true}, {"BUS", 28, true},
      {"HORSE", 3, false}, {"ANOTHER", -1, true},  {"TREE", -1, false}, {"car", -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(word_i_class(c.word), c.cls) << c.word;
    EXPECT_EQ(is_vehicle_word(c.word), c.vehicle) << c.word;
  }
}

TEST_F(ExtClassTest, SampleTablesCarryTheVehicleClasses) {
  UseSampleTables();
  close_dictionary_tables();
  open_dictionary_tables();
  for (const char* w : {"CAR", "TRUCK", "MOTORCYCLE", "BICYCLE", "PEDESTRIAN", "TRAIN", "BUS"})
    EXPECT_TRUE(is_vehicle_word(w)) << w;
  EXPECT_FALSE(is_vehicle_word("LADDER"));
}

}  // namespace
}  // namespace plox
