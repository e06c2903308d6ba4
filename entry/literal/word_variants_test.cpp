// Word variants, the splitting fallbacks, the AND list of codable words and the preparation of a
// position, against the sample dictionary.
#include "entry/literal/word_variants.h"

#include <gtest/gtest.h>

#include "entry/literal/connective_test_support.h"

namespace plox {
namespace {

using testing_support::LineTest;
using testing_support::MakeTokens;
using testing_support::Words;

class WordVariantsTest : public LineTest {};

TEST_F(WordVariantsTest, SingularFormsThatDictKnows) {
  struct Case {
    const char* word;
    int changed;
    const char* result;
  } cases[] = {
      {"BODIES", 1, "BODY"},     {"LESIONS", 1, "LESION"}, {"ILLNESS", 1, "ILLNESS"}, {"WITNESS", 0, "WITNESS"},
      {"BUS", 0, "BUS"},         {"VALVES", 1, "VALVE"},   {"CURVES", 0, "CURVES"},   {"BOXES", 0, "BOXES"},
      {"PNEUMONIA", 0, "PNEUMONIA"}, {"CANCERS", 1, "CANCER"},
  };
  for (const Case& c : cases) {
    std::string w = c.word;
    EXPECT_EQ(depluralize(w), c.changed) << c.word;
    EXPECT_EQ(w, c.result) << c.word;
  }
}

TEST_F(WordVariantsTest, AbbreviationsAndSynonyms) {
  struct Case {
    const char* word;
    int matched;
    const char* result;
  } cases[] = {
      {"GANGRENEOUS", 1, "GGOUS"}, {"RIGHT", 1, "RT"}, {"FRACTURES", 1, "FXS"}, {"PNEUMONIA", 1, "PN"},
      {"SEPSIS", 0, "SEPSIS"},
      // A result longer than a token word leaves the word as it is.
      {"XXXXXXXXXXXXXXXXXXXXXXXXXEMBOLI", 1, "XXXXXXXXXXXXXXXXXXXXXXXXXEMBOLI"},
      {"XXXXXXXXXXXXXXXXXXXXXXXXEMBOLI", 1, "XXXXXXXXXXXXXXXXXXXXXXXXEMBOLISM"},
  };
  for (const Case& c : cases) {
    std::string w = c.word;
    EXPECT_EQ(has_listed_word(w), c.matched) << c.word;
    EXPECT_EQ(abbreviate_word(w), c.matched) << c.word;
    EXPECT_EQ(w, c.result) << c.word;
  }

  // The first row of the table whose word occurs anywhere in the word, wherever it occurs.
  struct Order {
    const char* word;
    const char* result;
  } orders[] = {
      {"PNEUMONIACANCER", "PNEUMONIACA"},   {"LEFTRIGHTBIOPSY", "LEFTRIGHTBX"},
      {"SECONDTHIRDFIRST", "SECONDTHIRD1ST"}, {"XRLLLLLX", "XRLLLLX"},  // LLL comes before RLL
      {"SYNDROMESYNDROME", "SYSYNDROME"},   {"GANGRENE", "GG"}, {"BIOPSYPNEUMONIA", "BXPNEUMONIA"},
  };
  for (const Order& c : orders) {
    std::string w = c.word;
    EXPECT_EQ(abbreviate_word(w), 1) << c.word;
    EXPECT_EQ(w, c.result) << c.word;
  }

  std::string cardiac = "CARDIAC";
  EXPECT_TRUE(thesaurus_synonym(cardiac));
  EXPECT_EQ(cardiac, "HEART");
  FixedText<34> pneumonia("PNEUMONIA");
  EXPECT_FALSE(thesaurus_synonym(pneumonia));
  EXPECT_EQ(pneumonia.View(), "PNEUMONIA");
}

TEST_F(WordVariantsTest, CodableWordsBecomeAnAndList) {
  TokenArray t = MakeTokens("PNEUMONIA SEPSIS");
  join_codable_tokens(t);
  EXPECT_EQ(Words(t), "PNEUMONIA AND SEPSIS");

  TokenArray u = MakeTokens("PNEUMONIA UNHEARDOF");
  join_codable_tokens(u);
  EXPECT_EQ(Words(u), "PNEUMONIA UNHEARDOF");

  // Sixty codable words: ANDs while there is room, no word pushed out of the array.
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "SEPSIS ";
  TokenArray v = MakeTokens(sixty);
  join_codable_tokens(v);
  EXPECT_EQ(count_tokens(v), kTokenCount);
  int sepsis = 0;
  for (const Token& x : v) sepsis += x.word == "SEPSIS" ? 1 : 0;
  EXPECT_EQ(sepsis, 60);
}

TEST_F(WordVariantsTest, PreparingSortsUnlessANeoplasmGoesTo) {
  struct Case {
    const char* tokens;
    const char* result;
  } cases[] = {
      {"CARCINOMA LUNG", "LUNG CARCINOMA"},
      {"CARCINOMA TO LUNG", "CARCINOMA LUNG"},  // analysed (TO goes), not sorted
      {"PNEUMONIA ACUTE OR SEPSIS SEVERE", "ACUTE PNEUMONIA OR SEVERE SEPSIS"},
  };
  for (const Case& c : cases) {
    Clean();
    position_list& p = StartLine(c.tokens);
    prepare_position(p, 0);
    EXPECT_EQ(Words(p.tokens), c.result) << c.tokens;
  }
}

TEST_F(WordVariantsTest, SplitOffWordCodesTheWordAlone) {
  StartLine("POST PNEUMONIA SEPSIS");
  TokenArray t = position_at(0)->tokens;
  FixedText<kPhraseWidth> phrase;
  FixedText<6> ern;
  split_off_word(t, phrase, ern, 0, "POST");
  EXPECT_EQ(phrase.View(), "POST");
  EXPECT_EQ(ern.View(), "130005");
  EXPECT_EQ(Words(t), "PNEUMONIA SEPSIS");
  EXPECT_EQ(Positions(), "9:POST PNEUMONIA SEPSIS | 10:PNEUMONIA SEPSIS");
}

TEST_F(WordVariantsTest, SplitOffDiseasesTakeAPositionOfTheirOwnWhenOneIsFree) {
  StartLine("PNEUMONIA SEPSIS");
  ASSERT_EQ(new_position(), 1);
  position_at(1)->order_key = 20;
  position_at(1)->tokens = MakeTokens("DEMENTIA");
  TokenArray t = position_at(0)->tokens;
  FixedText<kPhraseWidth> phrase;
  FixedText<6> ern;
  split_off_diseases(t, phrase, ern, 0);
  EXPECT_EQ(ern.View(), "093870");
  EXPECT_EQ(Words(t), "PNEUMONIA");
  EXPECT_EQ(Positions(), "11:PNEUMONIA SEPSIS | 10:SEPSIS | 20:DEMENTIA");

  Clean();
  StartLine("PNEUMONIA SEPSIS");
  while (position_count < kPositionCount) ASSERT_EQ(new_position(), 1);
  TokenArray u = position_at(0)->tokens;
  split_off_diseases(u, phrase, ern, 0);
  // Twelve positions in use: SEPSIS is dropped, PNEUMONIA keeps its code.
  EXPECT_EQ(ern.View(), "093870");
  EXPECT_EQ(Words(u), "PNEUMONIA");
  EXPECT_EQ(position_count, kPositionCount);
  EXPECT_EQ(position_at(0)->order_key, 10);
}

}  // namespace
}  // namespace plox
