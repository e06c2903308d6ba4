#include "entry/literal/token_stage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "common/base/TraceLog.h"
#include "common/tables/CertRecord.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/literal_test_support.h"
#include "entry/literal/token_list_test_support.h"

namespace plox {
namespace {

using testing_support::Render;
using testing_support::TestList;
using testing_support::Words;

std::string Plain(std::string_view text) {
  TestList t;
  tokenize_plain(text, t.tokens, t.count);
  return Words(t.list);
}

std::string Standardized(std::string_view text) {
  TestList t;
  standardize_tokens(text, t.tokens, t.count);
  return Render(t.list);
}

class TokenStageTest : public testing_support::DictionaryTest {
 protected:
  TokenStageTest() {
    UseSampleTables();
    open_dictionary_tables();
    work_record.Clear();
    external_cause_suspended = false;
    reset_certificate_standardization();
  }
  ~TokenStageTest() override { external_cause_suspended = false; }
};

TEST_F(TokenStageTest, PlainTokens) {
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {"MOTOR VEHICLE", "MOTOR VEHICLE ACCIDENT"},  // completed before the split
      {"MOTOR VEHICLE CRASH", "MOTOR VEHICLE CRASH"},
      {"C.O.P.D.", "COPD"},  // single letters close up
      {"M.I. AND C.H.F.", "MI AND CHF"},
      {"A.C. JOINT", "A C JOINT"},  // the dot after a first A before C stays
      {"B.C. JOINT", "BC JOINT"},
      {"DR. SMITH", "DR SMITH"},
      {"CANCER (5)", "CANCER ( 5 )"},
      {"WHAT?", "WHAT ?"},
      {"A,B;C:D/E-F_G*H|I!J&K^L\"M'N[O]P{Q}R=S", "A B C D E F G H I J K L M N O P Q R S"},
      {"ONE   TWO", "ONE AND TWO"},
      {",.;:", ""},
      {"  ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Plain(c.text), c.words) << c.text;
}

TEST_F(TokenStageTest, AbbreviationDots) {
  struct Case {
    const char* text;
    const char* after;
  } cases[] = {
      {"C.O.P.D.", "COPD "}, {"M.I.", "MI "}, {"A.C. JOINT", "A.C JOINT "}, {"S. AUREUS", "S. AUREUS "}, {"X", "X "},
      {"?", "? "},           {"..,;", ""},    {"A  .  B", "A  . B "},       {"A / B - C", "ABC "},
  };
  for (const Case& c : cases) {
    PhraseText t(c.text);
    remove_abbreviation_dots(t);
    EXPECT_EQ(t.View(), c.after) << c.text;
  }
}

// The dot removal read the slow way: every close-up pass and both passes over the classes of
// the text, whatever the text holds.
std::string DotsRemovedEveryPass(std::string text) {
  if (text.find_first_not_of(" !\"#$%&'()*+,-./:;<=>@[\\]^_`{|}~") == std::string::npos) return "";
  const std::string_view closeUps[][2] = {
      {".  ", ". "}, {" / ", "/"}, {"   ", " AND "}, {" AND AND ", " AND "}, {" AND  AND ", " AND "}, {" - ", "-"},
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& c : closeUps) changed = replace_every(text, c[0], c[1], kPhraseWidth) || changed;
  }
  text += ' ';
  bool marked = false;
  for (int pass = 0; pass < 2; ++pass) {
    std::string classes;
    for (char c : text)
      classes += c == ' ' || c == '.' || c == '-' || c == '/' ? '.' : c >= '0' && c <= '9' ? 'N' : c == ';' || c == ',' ? 'P' : 'X';
    const int n = static_cast<int>(classes.size());
    auto at = [&](int k) { return k >= 0 && k < n ? classes[static_cast<size_t>(k)] : '\0'; };
    auto gap = [](char c) { return c == 'D' || c == '.' || c == 'P'; };
    for (int k = 2; k + 1 < n; ++k)
      if (at(k) == '.' && at(k + 1) == '.' && at(k - 1) == 'X' && at(k - 2) != 'X') {
        classes[static_cast<size_t>(k)] = 'D';
        marked = true;
      }
    auto holds = [&](const char* p) { return classes.find(p) != std::string::npos; };
    if (holds("X.X.") || holds("X.XD") || holds("X.XP")) {
      marked = true;
      const std::string first = classes.substr(0, 4);
      if ((first == "X.X." || first == "X.XD" || first == "X.XP") && !(text[0] == 'A' && text[2] == 'C')) classes[1] = 'D';
      for (int k = 2; k < n; ++k)
        if (at(k) == '.' && gap(at(k - 2)) && gap(at(k + 2)) && at(k - 1) == 'X' && at(k + 1) == 'X')
          classes[static_cast<size_t>(k)] = 'D';
      if (n > 1 && at(n - 1) == 'D' && at(n - 2) == '.') classes[static_cast<size_t>(n - 2)] = 'D';
    }
    if (marked)
      for (int k = 0; k + 1 < n; ++k)
        if (at(k) == '.' && at(k + 1) == 'D') {
          classes[static_cast<size_t>(k)] = 'D';
          classes[static_cast<size_t>(k) + 1] = '.';
        }
    if (!marked) break;
    std::string kept;
    for (int k = 0; k < n; ++k)
      if (classes[static_cast<size_t>(k)] != 'D') kept += text[static_cast<size_t>(k)];
    if (kept.size() == text.size()) break;
    text = kept;
  }
  return text;
}

TEST(AbbreviationDots, TheShortCutsAgreeWithEveryPassOnManyTexts) {
  std::mt19937 rng(20261219);
  for (int i = 0; i < 20000; ++i) {
    std::string text = testing_support::RandomText(rng, "AAACDDNX  ..--//;,1?(", 24);
    if (i % 7 == 0) text += " AND AND X";
    PhraseText t(text);
    remove_abbreviation_dots(t);
    ASSERT_EQ(t.View(), DotsRemovedEveryPass(text)) << '"' << text << '"';
  }
}

TEST_F(TokenStageTest, StandardizedTokens) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"MOTOR VEHICLE", "MVA/7/512"},  // the table phrase rewrite
      {"SEPSIS DUE TO PNEUMONIA", "SEPSIS/7 DUE2/0 PNEUMONIA/7"},
      {"PNEUMONIA, SEPSIS", "PNEUMONIA/7 COMMA/0 SEPSIS/7"},
      {"PNEUMONIA.", "PNEUMONIA/7"},                             // a final DOT goes
      {"HIP FRACTURE & FALL", "HIP/5 FRACTURE/7/136 FALL/7/8"},  // a connective between injury words goes
      {"C.O.P.D.", "COPD/7"},
      {"CANCER (5)", "CANCER/8 (/0 5/2/1 )/0"},
      {"XYZZY 1995", "XYZZY/7/512 1995/2/1"},    // unknown word, number
      {"CARDIAC ARREST", "HEART/5/4 ARREST/2"},  // word rules 101 and 102
      {"NO PNEUMONIA", ""},                      // word rule 109
      {"WHAT?", "WHAT/7/512 OR/4/512"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN FALL", "REJECT:_WORD_TOO_LONG/7/512 FALL/7/8"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF/7/512"},  // 32 characters
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFG", "REJECT:_WORD_TOO_LONG/7/512"},          // 33
      {"N/A", ""},  // a line that is only "not applicable"
      {"S/P FALL", "SP/7/512 FALL/7/8"},
  };
  for (const Case& c : cases) EXPECT_EQ(Standardized(c.text), c.tokens) << c.text;
}

TEST_F(TokenStageTest, ExternalCauseAnswerSuspendsTheExternalPass) {
  EXPECT_EQ(Standardized(">K010101 DROWNED"), ">K010101/7/8 DROWNED/7/512");
  EXPECT_TRUE(external_cause_suspended);
}

// A run standardizes each text once while what the stage reads stays the same: the text made
// again gives the same tokens, date and suspension, under the record's flags and the category-3
// state of the line before as they are now.
TEST_F(TokenStageTest, ATextMadeAgainReadsTheStateAsItIsNow) {
  for (int round = 0; round < 2; ++round) {
    external_cause_suspended = false;
    EXPECT_EQ(Standardized(">K010101 DROWNED"), ">K010101/7/8 DROWNED/7/512") << round;
    EXPECT_TRUE(external_cause_suspended) << round;
  }
  // Certificates that differ only in one continuation flag: line Ic's (bit 2) or Part II's (bit
  // 16, in the flags' third byte).
  for (uint32_t flag : {kCertContinuedIc, kCertContinuedPartII}) {
    SCOPED_TRACE(flag);
    work_record.flags = 0;
    std::string words[2][2];
    for (int round = 0; round < 2; ++round) {
      for (int continued = 0; continued < 2; ++continued) {
        work_record.SetFlag(flag, continued == 1);
        words[round][continued] = Standardized("PNEUMONIA CONSISTENT WITH SEPSIS");
      }
    }
    EXPECT_NE(words[0][0], words[0][1]);  // a continued line keeps CONSISTENT WITH
    EXPECT_EQ(words[1][0], words[0][0]);
    EXPECT_EQ(words[1][1], words[0][1]);
  }
  work_record.flags = 0;
}

// The kept answer of a text made under one set of flags serves another set only where the stage
// would answer alike: under each single flag bit, a text kept under no flags reads as the stage
// makes it afresh (the trace log on, which makes every look-up again). The texts reach both
// readers of the flags: a phrase rule that a continued line turns off, and word rule 117 (a
// record holding an external-cause prompt answer).
TEST_F(TokenStageTest, AKeptTextUnderEachFlagBitReadsAsMadeAfresh) {
  const char* const texts[] = {"PNEUMONIA CONSISTENT WITH SEPSIS", "RECURRENT PNEUMONIA"};
  auto fresh = [](const char* text, uint32_t flags) {
    work_record.flags = static_cast<int32_t>(flags);
    SetLoggingOn(true);
    const std::string words = Standardized(text);
    SetLoggingOn(false);
    return words;
  };
  for (const char* text : texts) {
    const std::string none = fresh(text, 0);
    for (int bit = 0; bit < 32; ++bit) {
      SCOPED_TRACE(std::string(text) + ", bit " + std::to_string(bit));
      const uint32_t flag = 1u << bit;
      const std::string want = fresh(text, flag);
      work_record.flags = 0;
      EXPECT_EQ(Standardized(text), none);
      work_record.flags = static_cast<int32_t>(flag);
      EXPECT_EQ(Standardized(text), want);
    }
  }
  // Each reader answers differently under its bits, so a key without them would fail above.
  EXPECT_NE(fresh(texts[0], kCertContinuedPartII), fresh(texts[0], 0));
  EXPECT_NE(fresh(texts[0], kCertContinuedIb), fresh(texts[0], 0));
  EXPECT_NE(fresh(texts[1], kCertExternalAnswer), fresh(texts[1], 0));
  work_record.flags = 0;
}

TEST_F(TokenStageTest, AHundredTokensAtMost) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "W" + std::to_string(i) + " ";
  TestList t;
  standardize_tokens(text, t.tokens, t.count);
  EXPECT_EQ(t.count, 100);
  EXPECT_EQ(t.list.Word(99), "W99");
}

TEST_F(TokenStageTest, ListMarkers) {
  struct Case {
    const char* text;
    const char* after;
  } cases[] = {
      {"(1) PNEUMONIA (1) X", "AND  PNEUMONIA AND  X"},
      {"2. SEPSIS", "AND  SEPSIS"},
      {"3, SEPSIS", "AND  SEPSIS"},
      {"4) SEPSIS", "AND  SEPSIS"},
      {"1 ) SEPSIS", "AND  SEPSIS"},
      {"5. SEPSIS", "5. SEPSIS"},
      {"12 SEPSIS", "12 SEPSIS"},
      {"(5) SEPSIS", "(5) SEPSIS"},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    replace_list_marker(t);
    EXPECT_EQ(t, c.after) << c.text;
  }
}

TEST_F(TokenStageTest, HostileLinesFinishQuicklyWithABoundedResult) {
  std::string punctuation;
  while (punctuation.size() < 240) punctuation += ". , & ";
  punctuation.resize(240);
  std::string dense(240, '&');
  std::string words;
  for (int i = 0; i < 150; ++i) words += "WORD" + std::to_string(i) + " ";
  std::string doubled;
  for (char c : std::string(" ][}{=.,:;/-_*|!\n&^\"'")) doubled += std::string("A") + c + c;
  std::string dotted;
  while (dotted.size() < 240) dotted += "A.";

  const auto start = std::chrono::steady_clock::now();
  for (const std::string& text : {punctuation, dense, words, doubled, dotted}) {
    for (int round = 0; round < 20; ++round) {
      TestList t;
      IntervalText interval;
      standardize_cause_line(text, t.tokens, interval, 0, 0);
      const int n = count_tokens(t.tokens);
      EXPECT_LE(n, 100);
      for (int i = 0; i < n; ++i) EXPECT_LE(t.tokens[static_cast<size_t>(i)].word.Length(), kTokenWordWidth);
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 5000);
}

// A small dictionary of our own for the table rewrites and the classification details.
class TokenStageRowsTest : public testing_support::DictionaryTest {
 protected:
  TokenStageRowsTest() {
    rows->SetRows(DictTable::DICT, {
                                       {"RT_", "RIGHT", "2", "1", "0", "0"},
                                       {"ABD", "ABDOMINAL", "5", "0", "0", "0"},
                                       {"PAIN", "PAIN", "7", "0", "0", "0"},
                                       {"FRACTURE", "FRACTURE", "7", "8", "0", "0"},
                                       {"DOT", "DOT", "0", "0", "0", "0"},
                                       {"COMMA", "COMMA", "0", "0", "0", "0"},
                                   });
    rows->SetRows(DictTable::RULEDATA, {
                                           {"LOOP900", "LOOP X"},
                                           {"PING900", "PING A"},
                                           {"PONG900", "PONG B"},
                                           {"SHOT900", "SHOT DEAD"},
                                           {"OFF900", "OFF ROW"},
                                           {"AB900", "AB"},
                                       });
    rows->SetRows(DictTable::THESAUR, {
                                          {"LOOP900#R", "LOOP X Y", "0", "0", "0", "0"},
                                          {"PING900#R", "PONG B", "0", "0", "0", "0"},
                                          {"PONG900#R", "PING A", "0", "0", "0", "0"},
                                          {"SHOT900#R", "GONE", "0", "0", "0", "0"},
                                          {"OFF900#R", "GONE", "-1", "0", "0", "0"},
                                          {"AB900#R", "GONE", "0", "0", "0", "0"},
                                      });
    open_dictionary_tables();
  }
};

TEST_F(TokenStageRowsTest, TableRewritesEnd) {
  struct Case {
    const char* text;
    const char* after;
  } cases[] = {
      {"LOOP X Z", "LOOP X Y Z"},  // a replacement that holds its phrase is made once
      {"PING A", "PING A"},        // two rows that undo each other stop (bounded)
      {"SHOT DEAD", "GONE"},      {"SELFINF SHOT DEAD", "SELFINF SHOT DEAD"},  // a line with SELFINF keeps its phrases
      {"OFF ROW", "OFF ROW"},  // a thesaurus row of category -1 is no rewrite
      {"AB CD", "AB CD"},      // a phrase of two characters is no rewrite
  };
  for (const Case& c : cases) {
    PhraseText t(c.text);
    rewrite_line_text(t);
    EXPECT_EQ(t.View(), c.after) << c.text;
  }
}

TEST_F(TokenStageRowsTest, ClassificationDetails) {
  // A dictionary word longer than its text: a DOT after it becomes COMMA, or goes after RT.
  EXPECT_EQ(Standardized("RT. ABD. PAIN"), "RIGHT/2/1 ABDOMINAL/5 COMMA/0 PAIN/7");

  // A word that DICT does not hold takes the row of its singular form and keeps its text.
  EXPECT_EQ(Standardized("FRACTURES"), "FRACTURES/7/136");  // (and bit 7 of a fracture)
  EXPECT_EQ(Standardized("ACHES"), "ACHES/7/512");
}

TEST_F(TokenStageRowsTest, ATextMadeAgainAfterTheTablesChangeReadsThem) {
  EXPECT_EQ(Standardized("ABD PAIN"), "ABDOMINAL/5 PAIN/7");
  EXPECT_EQ(Standardized("ABD PAIN"), "ABDOMINAL/5 PAIN/7");
  close_dictionary_tables();
  rows->SetRows(DictTable::DICT, {{"ABD", "ABDOMEN", "5", "0", "0", "0"},
                                  {"PAIN", "PAIN", "9", "0", "0", "0"},
                                  {"SEPTIC", "SEPTIC", "2", "0", "0", "0"}});
  open_dictionary_tables();
  EXPECT_EQ(Standardized("ABD PAIN"), "ABDOMEN/5 PAIN/9");

  // SEPTIC is a condition unless the line before had no category-3 word: the text made again
  // reads the line before as it is now.
  for (int round = 0; round < 2; ++round) {
    for (const int before : {-1, 0}) {
      first_category3_index = before;
      first_category3_index_read = false;
      EXPECT_EQ(Standardized("SEPTIC"), before < 0 ? "SEPTIC/2" : "SEPTIC/7") << round;
      EXPECT_TRUE(first_category3_index_read) << round;
    }
  }
  first_category3_index = 0;
}

TEST_F(TokenStageRowsTest, AFailureLeavesTheProcessingErrorToken) {
  close_dictionary_tables();
  set_dictionary_row_source(std::make_shared<testing_support::UnreadableWordTable>());
  TestList t;
  standardize_tokens("PNEUMONIA", t.tokens, t.count);
  EXPECT_EQ(t.list.Word(0), kProcessingErrorWord);
  EXPECT_EQ(t.list.Category(0), -1);
  EXPECT_EQ(count_tokens(t.tokens), 0);  // the list reads as empty
}

}  // namespace
}  // namespace plox
