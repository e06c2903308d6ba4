// The position look-up against the sample dictionary: the whole phrase, the search over optional
// words, synonyms, forms and swapped neighbours with its refusals, the time bound (on clocks the
// tests drive), the fallbacks, the modifier rules and the slots that code_positions fills.
#include "entry/literal/position_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "entry/literal/connective_test_support.h"

namespace plox {
namespace {

using testing_support::LineTest;
using testing_support::MakeTokens;
using testing_support::Words;

class PositionLookupTest : public LineTest {
 protected:
  struct Result {
    std::string term;
    std::string ern;
  };
  static Result Look(std::string_view tokens, int position = 0, int injury = 0) {
    TokenArray t = MakeTokens(tokens);
    TermText term;
    EntityNumber ern;
    lookup_position(t, term, ern, position, 0, injury);
    return {term.Str(), ern.Str()};
  }
};

// Reads 0 until it has been read `reads` times, then a time far past the bound.
class StopAfterReads : public SearchClock {
 public:
  explicit StopAfterReads(int reads) : limit_(reads) {}
  int64_t NowSeconds() override { return ++reads_ <= limit_ ? 0 : 100; }

 private:
  int limit_;
  int reads_ = 0;
};

// The monotonic clock running `factor` times faster.
class FastClock : public SearchClock {
 public:
  explicit FastClock(int factor) : factor_(factor), start_(std::chrono::steady_clock::now()) {}
  int64_t NowSeconds() override {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    return ms.count() * factor_ / 1000;
  }

 private:
  int factor_;
  std::chrono::steady_clock::time_point start_;
};

TEST_F(PositionLookupTest, WholePhraseNeedsNoSearch) {
  const Result r = Look("ACUTE MYOCARDIAL INFARCTION");
  EXPECT_EQ(r.ern, "113872");
  EXPECT_EQ(r.term, "ACUTE MYOCARDIAL INFARCTION");
  EXPECT_EQ(last_position_search().candidates, 0);
}

TEST_F(PositionLookupTest, SearchFindsVariantsAndRefusesChangedMeanings) {
  struct Case {
    const char* tokens;
    int injury;
    const char* term;
    const char* ern;
  } cases[] = {
      // A synonym from the thesaurus (CARDIAC is HEART).
      {"CARDIAC FAILURE", 0, "HEART FAILURE", "102310"},
      // An optional word left out.
      {"SEVERE PNEUMONIA", 0, "PNEUMONIA", "093870"},
      // A site-specific term found without LEFT: refused, the phrase stays uncoded.
      {"LEFT LUNG CANCER", 0, "LEFT LUNG CANCER", "999999"},
      // ... but a word that is no site qualifier may go.
      {"SEVERE LUNG CANCER", 0, "LUNG CANCER", "094200"},
      // A singular form, and the singular of an abbreviable word.
      {"PNEUMONIAS:9", 0, "PNEUMONIA", "093870"},
      {"HIP FRACTURES:7", 0, "HIP FRACTURE", "905010"},
      // SUBACUTE is tried as A.
      {"SUBACUTE SEVERE ENDOCARDITIS", 0, "A ENDOCARDITIS", "130002"},
      // Two neighbours of equal category swapped.
      {"HEART CONGESTIVE:5 FAILURE", 0, "CONGESTIVE HEART FAILURE", "102311"},
      // The injury description keeps only injury terms from the search.
      {"SEVERE PNEUMONIA", 1, "SEVERE PNEUMONIA", "999999"},
      {"SEVERE FALL", 1, "FALL", "905000"},
  };
  for (const Case& c : cases) {
    const Result r = Look(c.tokens, 0, c.injury);
    EXPECT_EQ(r.term, c.term) << c.tokens;
    EXPECT_EQ(r.ern, c.ern) << c.tokens;
  }
}

TEST_F(PositionLookupTest, SearchStopsAtTheBoundWithTheBestSoFar) {
  // Without a bound the search goes on from HEART FAILURE to the better SEVERE HEART FAILURE.
  EXPECT_EQ(Look("SEVERE CARDIAC FAILURE").ern, "130001");
  EXPECT_FALSE(last_position_search().timedOut);

  // Candidates: CARDIAC FAILURE (and its form), SEVERE CARDIAC FAILURE (and its form), then
  // HEART FAILURE, found. The clock is up at the check after that fifth candidate.
  StopAfterReads clock(5);
  ScopedSearchClock scoped(clock);
  const Result r = Look("SEVERE CARDIAC FAILURE");
  EXPECT_EQ(r.ern, "102310");
  EXPECT_EQ(r.term, "HEART FAILURE");
  EXPECT_TRUE(last_position_search().timedOut);
  EXPECT_EQ(last_position_search().candidates, 5);
}

TEST_F(PositionLookupTest, OptionalWordsBeyondTheMaskWidth) {
  // Seventy optional words: the masks cannot hold a bit for each, the search still starts with
  // every optional word left out.
  std::string tokens;
  for (int i = 0; i < 70; ++i) tokens += "SEVERE ";
  tokens += "PNEUMONIA";
  FakeSearchClock clock;
  clock.step = 1;
  ScopedSearchClock scoped(clock);
  const Result r = Look(tokens);
  EXPECT_EQ(r.ern, "093870");
  EXPECT_EQ(r.term, "PNEUMONIA");
  EXPECT_TRUE(last_position_search().timedOut);
}

TEST_F(PositionLookupTest, ModifierRules) {
  struct Case {
    const char* tokens;
    int position;
    const char* term;
    const char* ern;
  } cases[] = {
      {"C PNEUMONIA", 0, "093870&772", "999999"},
      {"C PNEUMONIA", -1, "PNEUMONIA", "093870"},  // a plain look-up has no modifier rules
      {"CHRONIC PNEUMONIA", 0, "093870&703", "999999"},
      {"CHRONIC RENAL FAILURE", 0, "CHRONIC RENAL FAILURE", "110301"},
      {"HISTORY PNEUMONIA HISTORY", 0, "093870&772", "999999"},
      {"PREVIOUS PNEUMONIA", 0, "093870&772", "999999"},  // a word of time-unit class 772
  };
  for (const Case& c : cases) {
    const Result r = Look(c.tokens, c.position);
    EXPECT_EQ(r.term, c.term) << c.tokens;
    EXPECT_EQ(r.ern, c.ern) << c.tokens;
  }

  // LATE EFFECT sets the interval modifier of the line group being coded.
  StartLine("LATE EFFECT STROKE");
  const Result late = Look("LATE EFFECT STROKE");
  EXPECT_EQ(late.term, "STROKE");
  EXPECT_EQ(late.ern, "107502");
  EXPECT_EQ(line_groups[0].modifier.View(), "001");
  // A group already marked 772 keeps a time word from marking the term again.
  line_groups[0].modifier = "772";
  EXPECT_EQ(Look("PREVIOUS PNEUMONIA").ern, "093870");
  // The injury description has no line group: LATE EFFECT leaves the groups alone.
  line_groups[0].modifier.Clear();
  Look("LATE EFFECT FALL", 0, 1);
  EXPECT_TRUE(line_groups[0].modifier.Empty());
}

TEST_F(PositionLookupTest, FallbacksSplitOffWordsAndPoisonings) {
  StartLine("POST PNEUMONIA SEPSIS");
  const Result post = Look("POST PNEUMONIA SEPSIS");
  EXPECT_EQ(post.term, "POST");
  EXPECT_EQ(post.ern, "130005");
  EXPECT_EQ(position_count, 2);

  const Result poisoning = Look("HEROIN INJECTED");
  EXPECT_EQ(poisoning.term, "HEROIN INGESTION");
  EXPECT_EQ(poisoning.ern, "130003");
}

TEST_F(PositionLookupTest, CodePositionsFillsTheSlots) {
  StartLine("PNEUMONIA");
  for (const char* words : {"NATURAL GAS", "GASTRIC EXPANSION", "ARRESTED"}) {
    ASSERT_EQ(new_position(), 1);
    position_at(position_count - 1)->tokens = MakeTokens(words);
  }
  code_positions(0, 0);
  const line_group& g = line_groups[0];
  EXPECT_EQ(g.slots[0].term.View(), "PNEUMONIA");
  EXPECT_EQ(g.slots[0].ern.View(), "093870");
  EXPECT_EQ(g.slots[1].ern.View(), "999999");
  EXPECT_EQ(g.slots[2].term.View(), "GASTRIC EXPANSION");
  EXPECT_EQ(g.slots[2].ern.View(), "999999");
  EXPECT_EQ(g.slots[3].term.View(), "ARRESTED");  // looked up in a cause line
  EXPECT_TRUE(g.slots[4].Empty());

  // The injury description: special texts, withdrawn numbers, and four slots at most.
  Clean();
  StartLine("ARRESTED");
  for (const char* words : {"PNEUMONIA", "12", "FALL", "SEPSIS"}) {
    ASSERT_EQ(new_position(), 1);
    position_at(position_count - 1)->tokens = MakeTokens(words);
  }
  code_positions(0, 1);
  EXPECT_EQ(injury_slots[0].term.View(), "ARRESTED");
  EXPECT_EQ(injury_slots[0].ern.View(), "999999");
  EXPECT_EQ(injury_slots[1].term.View(), " ");  // 093870 is withdrawn here
  EXPECT_EQ(injury_slots[1].ern.View(), "999999");
  EXPECT_EQ(injury_slots[2].ern.View(), "999999");
  EXPECT_EQ(injury_slots[3].ern.View(), "905000");
  for (const term_slot& s : line_groups[0].slots) EXPECT_TRUE(s.Empty());
}

// Twelve positions of long words that the dictionary does not know, each with twenty optional
// words: every search ends at its bound and leaves a bounded, uncoded slot.
TokenArray WorstCaseTokens(int line) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "UNKNOWNWORDNUMBERQX" + std::to_string(line) + "T" + std::to_string(i) + ":9 ";
  for (int i = 0; i < 20; ++i) text += "OPTIONALWORDNUMBERQX" + std::to_string(line) + "T" + std::to_string(i) + ":2:1 ";
  return MakeTokens(text);
}

TEST_F(PositionLookupTest, WorstCaseLineEndsWithinTheBoundOfEachPosition) {
  constexpr int kFactor = 30;  // three seconds of search take a tenth of a second
  FastClock clock(kFactor);
  ScopedSearchClock scoped(clock);
  StartLine("X");
  position_at(0)->tokens = WorstCaseTokens(0);
  for (int i = 1; i < kPositionCount; ++i) {
    ASSERT_EQ(new_position(), 1);
    position_at(i)->tokens = WorstCaseTokens(i);
  }
  const auto start = std::chrono::steady_clock::now();
  code_positions(0, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, kPositionCount * 3.0 / kFactor + 1.0);
  EXPECT_TRUE(last_position_search().timedOut);
  for (const term_slot& s : line_groups[0].slots) {
    EXPECT_EQ(s.ern.View(), "999999");
    EXPECT_EQ(s.term.Length(), 78u);  // a phrase too long to look up keeps 78 characters
  }
}

TEST_F(PositionLookupTest, WorstCasePositionOnTheMonotonicClock) {
  TokenArray t = WorstCaseTokens(0);
  TermText term;
  EntityNumber ern;
  const auto start = std::chrono::steady_clock::now();
  lookup_position(t, term, ern, 0, 0, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(last_position_search().timedOut);
  EXPECT_GE(seconds, 1.9);  // whole seconds: between two and three seconds of search
  EXPECT_LT(seconds, 4.0);
  EXPECT_EQ(ern.View(), "999999");
}

TEST(PositionLookupServices, SwapEqualCategoryPairs) {
  TokenArray t = MakeTokens("A:5 B:5 C:5 D:7 E:7");
  swap_equal_category_pair(t, 5, 1);
  EXPECT_EQ(Words(t), "B A C D E");
  swap_equal_category_pair(t, 5, 2);
  EXPECT_EQ(Words(t), "A C B D E");
  swap_equal_category_pair(t, 5, 3);
  EXPECT_EQ(Words(t), "A B C E D");
  swap_equal_category_pair(t, 5, 4);  // no fourth pair: the third goes back
  EXPECT_EQ(Words(t), "A B C D E");
}

TEST(PositionLookupServices, SiteAndTraumaQualifiers) {
  EXPECT_TRUE(has_site_qualifier("5", "RIGHT LUNG CANCER"));
  EXPECT_FALSE(has_site_qualifier("1", "RIGHT LUNG CANCER"));
  EXPECT_TRUE(has_site_qualifier("1", "PRIMARY LUNG CANCER"));
  EXPECT_FALSE(has_site_qualifier("2", "PRIMARY LUNG CANCER"));
  EXPECT_TRUE(has_site_qualifier("9", "NONTRAUMATIC FRACTURE"));
  EXPECT_TRUE(has_site_qualifier("A", "SEVERE ANEMIA"));
  EXPECT_FALSE(has_site_qualifier("0", "SEVERE ANEMIA"));
  EXPECT_TRUE(has_traumatic_word("0", "TRAUMATIC BRAIN INJURY"));
  EXPECT_FALSE(has_traumatic_word("0", "NONTRAUMATIC BRAIN INJURY"));
  EXPECT_FALSE(has_traumatic_word("6", "TRAUMATIC BRAIN INJURY"));
}

}  // namespace
}  // namespace plox
