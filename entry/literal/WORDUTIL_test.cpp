#include "entry/literal/WORDUTIL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "entry/literal/engine_state.h"
#include "entry/literal/literal_test_support.h"

namespace plox {
namespace {

using testing_support::TraceCapture;

class LookupTermTest : public testing_support::DictionaryTest {
 protected:
  LookupTermTest() {
    rows->SetRows(DictTable::BBD, {
                                      {"900276", "0", "0", "PENDING"},
                                      {"106000", "0", "0", "BOWELOBSTRUCTION"},
                                      {"905100", "0", "0", "SUI"},
                                      {"094300", "0", "0", "M_CARCINOMA"},
                                      {"113872", "5", "0", "ACUTEMYOCARDIALINFARCTION"},
                                      {"107600", "0", "0", "CEREBROARTERIOTHROMBOSIS"},
                                      {"094400", "0", "0", "M_AXILLARYNODES"},
                                      {"905103", "0", "0", ">SIGSW"},
                                      {"777777", "0", "0", "ARTERIOARTERIOARTERIOARTERIOARTERIOAB"},
                                  });
    open_bbd_table();
  }
};

TEST_F(LookupTermTest, RewriteChain) {
  struct Case {
    const char* phrase;
    std::vector<std::string> keys;  // the keys sought, in order
    const char* ern;
    const char* after;  // the phrase afterwards
  } cases[] = {
      {"RF", {}, "999999", "RF"},
      {" CRF ", {}, "999999", " CRF "},
      {"   ", {}, "999999", "   "},
      {"(A) PNEUMONIA", {}, "999999", "(A) PNEUMONIA"},  // no first look-up; the rewrites change nothing
      {"pneumonia", {}, "999999", "pneumonia"},
      {"PENDING INVESTIGATION", {"PENDING"}, "900276", "PENDING INVESTIGATION"},
      {"ACUTE MYOCARDIAL INFARCTION", {"ACUTEMYOCARDIALINFARCTION"}, "113872", "ACUTE MYOCARDIAL INFARCTION"},
      {"SMALL BOWEL OBSTRUCTION", {"SMALLBOWELOBSTRUCTION", "BOWELOBSTRUCTION"}, "106000", "BOWELOBSTRUCTION"},
      {"SUICIDE", {"SUICIDE", ">SUI", "SUI"}, "905100", "SUI"},
      {"METASTATIC CARCINOMA", {"METASTATICCARCINOMA", "MCARCINOMA", "M_CARCINOMA"}, "094300", "MCARCINOMA"},
      {" CEREBRAL ARTERY THROMBOSIS ",
       {"CEREBRALARTERYTHROMBOSIS", "CEREBROARTERIOTHROMBOSIS"},
       "107600",
       "CEREBROARTERIOTHROMBOSIS"},
      {"M AXILLARY NODES", {"M_AXILLARYNODES"}, "094400", "M AXILLARY NODES"},
      {"SELF INFLICTED GSW", {"SELFINFLICTEDGSW", ">SIGSW"}, "905103", ">SIGSW"},
      {"HOMICIDE", {"HOMICIDE", ">HOM", "HOM"}, "999999", "HOMICIDE"},
      {"MASS", {"MASS", "M_ASS"}, "999999", "MASS"},  // M_ without a rewrite before it
      {"W/ SEPSIS", {"W/SEPSIS", "WSEPSIS"}, "999999", "W/ SEPSIS"},
  };
  for (const Case& c : cases) {
    TraceCapture trace;
    FixedText<499> phrase(c.phrase);
    FixedText<6> ern("123456");
    std::string attribute = "x";
    LookupTerm(phrase, ern, attribute);
    EXPECT_EQ(trace.Keys(), c.keys) << c.phrase;
    EXPECT_EQ(ern.View(), c.ern) << c.phrase;
    EXPECT_EQ(phrase.View(), c.after) << c.phrase;
  }
}

TEST_F(LookupTermTest, AttributeAndBuffers) {
  FixedText<80> phrase("ACUTE MYOCARDIAL INFARCTION");
  FixedText<11> ern;  // a term slot's wider entity number
  std::string attribute = "0";
  LookupTerm(phrase, ern, attribute);
  EXPECT_EQ(ern.View(), "113872");
  EXPECT_EQ(attribute, "5");

  attribute = "0";
  FixedText<80> miss("NOTHING KNOWN");
  LookupTerm(miss, ern, attribute);
  EXPECT_EQ(ern.View(), "999999");  // always written
  EXPECT_EQ(attribute, "0");

  // A rewrite can make the key longer than the phrase's buffer: it is cut there, never overrun.
  FixedText<32> word("ARTERYARTERYARTERYARTERYARTERYAB");
  FixedText<6> e;
  LookupTerm(word, e, attribute);
  EXPECT_EQ(e.View(), "777777");
  EXPECT_EQ(word.View(), std::string("ARTERIOARTERIOARTERIOARTERIOARTERIOAB").substr(0, 32));
}

Token Tok(const char* word, int category, uint32_t attributes) {
  Token t;
  t.word = word;
  t.category = category;
  t.attributes = attributes;
  return t;
}

TEST(WordUtil, OptionalModifiers) {
  constexpr uint32_t b0 = 1, b4 = 16, b5 = 32, b6 = 64, b7 = 128, b8 = 256, b10 = 1024;
  struct Case {
    std::vector<Token> tokens;
    int index;
    int expected;
  } cases[] = {
      {{Tok("LEFT", 2, b0), Tok("CANCER", 8, 0)}, 0, 1},
      {{Tok("UPPER", 2, b0), Tok("LOBE", 5, 0), Tok("CANCER", 8, 0)}, 0, 0},
      {{Tok("RT", 2, b0), Tok("COLON", 5, 0), Tok("CANCER", 8, 0)}, 0, 0},
      {{Tok("RT", 2, b0), Tok("BREAST", 5, 0), Tok("CANCER", 8, 0)}, 0, 1},
      {{Tok("PRIMARY", 2, b0), Tok("PNEUMONIA", 7, 0)}, 0, 1},  // no category 8: stays
      {{Tok("DEGREE", 2, 0), Tok("BURNS", 7, b5)}, 0, 1},
      {{Tok("DEGREE", 2, 0), Tok("BURNS", 7, 0)}, 0, 0},
      {{Tok("LUNG", 5, b0), Tok("CANCER", 8, 0)}, 0, 0},
      {{Tok("LUNG", 5, b0 | b10), Tok("CANCER", 8, 0)}, 0, 1},
      {{Tok("BOTH", 2, b0), Tok("LEGS", 5, b4)}, 0, 0},
      {{Tok("MULTIPLE", 2, b0), Tok("FRACTURES", 7, b6)}, 0, 0},
      {{Tok("OLD", 2, b0), Tok("FRACTURE", 7, b7)}, 0, 0},
      {{Tok("LEFT", 2, b0), Tok("NODE", 5, b8), Tok("CANCER", 8, 0)}, 0, 0},
      {{Tok("LEFT", 2, b0), Tok("CANCER", 8, 0)}, 5, 0},  // the end mark
      {{Tok("LEFT", 2, b0)}, -1, 0},
  };
  for (const Case& c : cases) {
    TokenArray tokens;
    for (size_t i = 0; i < c.tokens.size(); ++i) tokens[i] = c.tokens[i];
    EXPECT_EQ(is_optional_modifier(tokens, c.index), c.expected)
        << c.tokens[0].word.View() << " " << c.tokens.back().word.View();
  }
}

TEST(WordUtil, WordTests) {
  EXPECT_EQ(starts_with_word("AND PNEUMONIA", "AND"), 1);
  EXPECT_EQ(starts_with_word("AND", "AND"), 1);
  EXPECT_EQ(starts_with_word("ANDERSON DISEASE", "AND"), 0);
  EXPECT_EQ(starts_with_word("AN", "AND"), 0);
  EXPECT_EQ(starts_with_word("AND\tX", "AND"), 1);
  EXPECT_EQ(starts_with_any_word("CAUSE OF DEATH", kLinkWords), 1);
  EXPECT_EQ(starts_with_any_word("CAUSES", kLinkWords), 0);
  EXPECT_EQ(starts_with_any_word("", kLinkWords), 0);
  EXPECT_EQ(ends_with_any_word("PNEUMONIA LEADING TO", kLinkWords), 1);
  EXPECT_EQ(ends_with_any_word("FALL RESULTED", kLinkWords), 1);
  EXPECT_EQ(ends_with_any_word("HIGHLAND", kLinkWords), 0);
  EXPECT_EQ(ends_with_any_word("SAND", {"AND"}), 0);
  EXPECT_EQ(word_ends_at(3, "AND X", "AND"), 1);
  EXPECT_EQ(word_ends_at(5, "X AND", "AND"), 1);
  EXPECT_EQ(word_ends_at(4, "X AND", "AN"), 0);  // followed by a letter
  EXPECT_EQ(word_ends_at(9, "X AND", "AND"), 0);

  struct Key {
    const char* text;
    const char* key;
  } keys[] = {{"ACUTE MYOCARDIAL INFARCTION", "ACUTEMYOCARDIALINFARCTION"},
              {"M AXILLARY", "M_AXILLARY"},
              {"M CARCINOMA", "MCARCINOMA"},
              {" M AX", "MAX"},
              {"", ""}};
  for (const Key& k : keys) EXPECT_EQ(blank_free_key(k.text), k.key) << k.text;
}

TEST(WordUtil, SubstringAndOverlay) {
  EXPECT_EQ(copy_substring("ABCDE", 1, 2), "BC");
  EXPECT_EQ(copy_substring("ABCDE", 3, 10), "DE");
  EXPECT_EQ(copy_substring("ABCDE", 5, 1), "");
  EXPECT_EQ(copy_substring("ABCDE", -1, 1), "");
  FixedText<3> small;
  copy_substring(small, "ABCDE", 0, 5);
  EXPECT_EQ(small.View(), "ABC");

  struct Case {
    const char* destination;
    const char* text;
    int position;
    const char* result;
  } cases[] = {{"XXXXX", "ABC", 4, "XXXXA"}, {"XXXXX", "ABC", 1, "XABCX"}, {"XX", "ABC", 5, "XX"},
               {"XXXX", "ABC", -1, "BCXX"},  {"", "ABC", 0, ""}};
  for (const Case& c : cases) {
    std::string d = c.destination;
    overlay_text(d, c.text, c.position);
    EXPECT_EQ(d, c.result) << c.destination << " " << c.position;
  }
}

TEST(WordUtil, PositionsSortByKeyKeepingCreationOrder) {
  free_position_lists();
  const int keys[] = {20, 10, 15, 10, 11};
  for (int k : keys) {
    ASSERT_EQ(new_position(), 1);
    position_lists[static_cast<size_t>(position_count - 1)]->order_key = k;
    position_lists[static_cast<size_t>(position_count - 1)]->tokens[0].word = std::to_string(position_count);
  }
  sort_position_lists();
  std::string order;
  for (int i = 0; i < position_count; ++i)
    order += std::to_string(position_lists[static_cast<size_t>(i)]->order_key) + "/" +
             position_lists[static_cast<size_t>(i)]->tokens[0].word.Str() + " ";
  EXPECT_EQ(order, "10/2 10/4 11/5 15/3 20/1 ");
  free_position_lists();
}

TEST(ReplaceEvery, StopsWhenNothingIsLeftNoRoomRemainsOrTheReplacementHoldsThePattern) {
  FixedText<20> t("A--B---C");
  EXPECT_TRUE(replace_every(t, "--", "-"));  // searched again from the start
  EXPECT_EQ(t.View(), "A-B-C");
  EXPECT_FALSE(replace_every(t, "X", "Y"));

  FixedText<20> full("A,B,C,D,E");
  replace_every(full, ",", " COMMA ");  // one fits, then no room: the rest stays
  EXPECT_EQ(full.View(), "A COMMA B,C,D,E");

  FixedText<20> self("ABA");
  EXPECT_TRUE(replace_every(self, "A", "AA"));  // each occurrence once
  EXPECT_EQ(self.View(), "AABAA");

  FixedText<20> removed("1/5 X 1/5");
  replace_every(removed, std::string_view(removed.data, 3), "");  // a pattern inside the text
  EXPECT_EQ(removed.View(), " X ");

  // A text: the limit is its own, and a text already past it takes no replacement that leaves it
  // still past it.
  std::string text = "NONE KNOWN X NONE KNOWN";
  EXPECT_TRUE(replace_every(text, "NONE KNOWN", "", 50));
  EXPECT_EQ(text, " X ");
  text = std::string(30, 'L') + " NONE KNOWN";
  EXPECT_FALSE(replace_every(text, "NONE KNOWN", "", 20));
  EXPECT_EQ(text.size(), 41u);
  text = "AB";
  EXPECT_FALSE(replace_every(text, "", "X", 50));  // an empty pattern changes nothing
}

// replace_each seeks only the patterns whose characters it saw in the text: it must replace as
// replace_every does for each pair in turn.
TEST(ReplaceEach, AgreesWithEachReplacementInTurn) {
  static constexpr std::string_view kPairs[][2] = {
      {" C CELL", " CCELL"}, {"AB", "BA"}, {"A", " AND "}, {"--", "-"}, {"??", "?"}, {"BAB", ""},
      {"  ", " "},           {"Q", "QQ"},  {"CA", "AC"},   {"1/", "/1"}, {"R 22A", "RIFLE 22 AUTOMATIC"},
  };
  std::mt19937 rng(20261219);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = testing_support::RandomText(rng, "ABC ?-/12RQ", 16);
    FixedText<24> each(text);
    FixedText<24> inTurn(text);
    bool changed = false;
    for (const auto& p : kPairs) changed = replace_every(inTurn, p[0], p[1]) || changed;
    ASSERT_EQ(replace_each(each, kPairs), changed) << text;
    ASSERT_EQ(each.View(), inTurn.View()) << text;
  }
}

// The reach of the rewrites into the end of a key: every border where changed text may meet the
// end text (after a pattern that stands in it, after a tail of a pattern that begins it, and
// after a tail that follows such a border), walked as the definition reads over the patterns of
// LookupTerm's rewrites.
const std::vector<std::string>& RewritePatterns() {
  static const std::vector<std::string> patterns = {
      "CEREBRAL",      "ARTERY",        "ARTERIES",         "ARTERIAL",         "SMALLBOWEL",
      "LARGEBOWEL",    "SMALLINTESTIN", "LARGEINTESTIN",    "ACIDFASTBACILLUS", "SELFINFLICTED",
      "HOMICIDE",      "HOMICIDAL",     "INTENTIONALLY",    "INTENTIONAL",      "SELFADMINISTERED",
      "SELFADMINISTRATION", "SUICIDE",  "SUICIDAL",         "W/",               "METASTATIC"};
  return patterns;
}

size_t ReachAsDefined(std::string_view end) {
  const std::vector<std::string>& patterns = RewritePatterns();
  std::vector<size_t> borders = {0};
  for (const std::string& p : patterns)
    for (size_t at = end.find(p); at != std::string_view::npos; at = end.find(p, at + 1)) borders.push_back(at + p.size());
  std::vector<bool> seen(end.size() + 1, false);
  size_t reach = 0;
  while (!borders.empty()) {
    const size_t at = borders.back();
    borders.pop_back();
    if (seen[at]) continue;
    seen[at] = true;
    reach = std::max(reach, at);
    for (const std::string& p : patterns)
      for (size_t n = 1; n < p.size(); ++n)
        if (at + n <= end.size() && end.substr(at, n) == std::string_view(p).substr(p.size() - n)) borders.push_back(at + n);
  }
  return reach;
}

TEST(RewriteReach, AgreesWithItsDefinition) {
  EXPECT_EQ(rewrite_reach(""), 0u);
  EXPECT_EQ(rewrite_reach("XYZ"), 0u);
  EXPECT_EQ(rewrite_reach("METASTATICXYZ"), 10u);  // after the pattern
  EXPECT_EQ(rewrite_reach("ERYXYZ"), 3u);          // after the tail of ARTERY
  EXPECT_EQ(rewrite_reach("CIDALXYZ"), 5u);        // after the tail of HOMICIDAL (and SUICIDAL)
  // Texts of the letters of the patterns, where patterns and their tails meet often.
  std::mt19937 rng(1105);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = testing_support::RandomText(rng, "ACDEILMNORSTWY/", 30);
    ASSERT_EQ(rewrite_reach(text), ReachAsDefined(text)) << text;
  }
  for (const char* text : {"ARTERYDISEASE", "PULMONARYDISEASE", "SMALLBOWELOBSTRUCTION", "CEREBRALARTERIES",
                           "SELFINFLICTEDSUICIDALHOMICIDE", "W/W/W/", "TERIALTERIES"})
    EXPECT_EQ(rewrite_reach(text), ReachAsDefined(text)) << text;
}

// A word LookupTerm keeps whole in its keys, as the definition reads: it begins neither with ">"
// nor with "M", holds no blank and no PENDING, and no occurrence of a rewrite pattern can take in
// part of it (the pattern stands in the word or the word in the pattern, or one begins inside the
// other and goes on past its end).
bool KeptWholeAsDefined(std::string_view word) {
  if (word.empty() || word[0] == '>' || word[0] == 'M') return false;
  if (word.find(' ') != std::string_view::npos || word.find("PENDING") != std::string_view::npos) return false;
  for (std::string_view p : RewritePatterns()) {
    if (word.find(p) != std::string_view::npos || p.find(word) != std::string_view::npos) return false;
    for (size_t n = 1; n < p.size() && n <= word.size(); ++n)
      if (word.substr(word.size() - n) == p.substr(0, n) || word.substr(0, n) == p.substr(p.size() - n)) return false;
  }
  return true;
}

TEST(WordKeptWhole, AgreesWithItsDefinition) {
  struct Case {
    const char* word;
    bool kept;
  } cases[] = {
      {"ZXDHX", true},          {"", false},          {"MI", false},          {">SUI", false},
      {"LUNG CANCER", false},   {"PENDINGX", false},  {"CEREBRALX", false},   {"XCEREBRAL", false},
      {"EREBRA", false},        {"XCERE", false},     {"ALXYZ", false},       {"TICXYZ", false},
      {"W", false},             {"XW", false},        {"/X", false},          {"ARTERIESX", false},
      {"SEPSIS", false},        {"FEVER", true},      {"QUAXITIS", false},    {"HEART", false},
      {"PNEUMONIA", false},  // ends with the A that begins ARTERY
      {"TUMOR", true},          {"ACID", false},  // begins ACIDFASTBACILLUS
  };
  for (const Case& c : cases) {
    EXPECT_EQ(word_kept_whole_in_lookup_keys(c.word), c.kept) << c.word;
    EXPECT_EQ(KeptWholeAsDefined(c.word), c.kept) << c.word;
  }
  // Words of the letters of the patterns, where a pattern's beginning or end meets a word's.
  std::mt19937 rng(3011);
  for (int i = 0; i < 40000; ++i) {
    const std::string word = testing_support::RandomText(rng, "ACDEILMNORSTWY/>P X", 12);
    ASSERT_EQ(word_kept_whole_in_lookup_keys(word), KeptWholeAsDefined(word)) << word;
  }
}

}  // namespace
}  // namespace plox
