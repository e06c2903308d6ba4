// The position look-up against the sample dictionary: the whole phrase, the search over optional
// words, synonyms, forms and swapped neighbours with its refusals, the time bound (on clocks the
// tests drive), the fallbacks, the modifier rules and the slots that code_positions fills.
#include "entry/literal/position_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include <random>
#include <vector>

#include "entry/literal/cause_line.h"
#include "entry/literal/connective_test_support.h"
#include "entry/literal/position_search_reference.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/token_stage.h"
#include "entry/literal/word_variants.h"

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

// A run searches each position once while the tables stay as they are: the search made again
// answers as the first did, with the tokens in the order the first left them and its counts;
// once the tables are read again it searches them.
TEST_F(PositionLookupTest, ASearchMadeAgainAnswersAsTheFirstUntilTheTablesChange) {
  std::string order[2];
  int64_t candidates[2] = {};
  for (int round = 0; round < 2; ++round) {
    TokenArray t = MakeTokens("HEART CONGESTIVE:5 FAILURE");
    TermText term;
    EntityNumber ern;
    lookup_position(t, term, ern, 0, 0, 0);
    EXPECT_EQ(term.View(), "CONGESTIVE HEART FAILURE") << round;
    EXPECT_EQ(ern.View(), "102311") << round;
    order[round] = Words(t);
    candidates[round] = last_position_search().candidates;
  }
  EXPECT_EQ(order[1], order[0]);
  EXPECT_GT(candidates[0], 0);
  EXPECT_EQ(candidates[1], candidates[0]);
  EXPECT_EQ(Look("CARDIAC FAILURE").ern, "102310");
  // The same tokens under another injury flag are another search.
  EXPECT_EQ(Look("SEVERE PNEUMONIA", 0, 1).ern, "999999");
  EXPECT_EQ(Look("SEVERE PNEUMONIA", 0, 0).ern, "093870");
  EXPECT_EQ(Look("SEVERE PNEUMONIA", 0, 1).ern, "999999");

  // HEART FAILURE leaves the key texts: the search finds nothing then.
  close_dictionary_tables();
  auto tables = std::make_shared<MemoryRowSource>();
  TextTableRowSource sample;
  for (DictTable table : kDictTables) {
    TableData data;
    ASSERT_EQ(sample.ReadTable(table_folder(), table, data).status, RowReadResult::kRead);
    if (table == DictTable::BBD)
      std::erase_if(data.rows, [](const std::vector<std::string>& row) {
        return std::find(row.begin(), row.end(), "HEARTFAILURE") != row.end();
      });
    tables->SetTable(table, std::move(data));
  }
  set_dictionary_row_source(tables);
  open_dictionary_tables();
  EXPECT_EQ(Look("CARDIAC FAILURE").ern, "999999");
}

// Entries past the end mark (words a rule deleted) are no part of a search: a position with such
// entries answers, in the term, the entity number, the order of its tokens and the counts, as
// its search made afresh does, whether the search kept first had them or not, and they stay as
// they stand.
TEST_F(PositionLookupTest, EntriesPastTheEndMarkLeaveTheSearchAsItIs) {
  struct Answer {
    std::string term, ern, words, past;
    int64_t candidates = 0;
    bool operator==(const Answer&) const = default;
  };
  // The tokens with stale entries: the end mark keeps the word it had, and a word stands after it.
  auto withStale = [](const char* stale) {
    TokenArray t = MakeTokens(std::string("HEART CONGESTIVE:5 FAILURE ") + stale);
    t[3].category = -1;
    return t;
  };
  auto look = [](TokenArray t) {
    TermText term;
    EntityNumber ern;
    lookup_position(t, term, ern, 0, 0, 0);
    std::string past;
    for (size_t i = 3; i < t.Used(); ++i) past += std::string(t[i].word.View()) + ":" + std::to_string(t[i].category) + " ";
    return Answer{term.Str(), ern.Str(), Words(t), past, last_position_search().candidates};
  };
  Answer fresh[2];
  {
    FakeSearchClock clock;  // with a test's clock every search runs
    ScopedSearchClock scoped(clock);
    fresh[0] = look(withStale("X:9 SEVERE:2"));
    fresh[1] = look(withStale("X:9 HEART:9 FAILURE:9"));
  }
  EXPECT_EQ(fresh[0].ern, "102311");
  EXPECT_EQ(fresh[0].term, "CONGESTIVE HEART FAILURE");
  EXPECT_EQ(fresh[0].past, "X:-1 SEVERE:2 ");
  EXPECT_EQ(fresh[1].past, "X:-1 HEART:9 FAILURE:9 ");
  EXPECT_GT(fresh[0].candidates, 0);
  // Kept from the first, the answer of the second.
  EXPECT_EQ(look(withStale("X:9 SEVERE:2")), fresh[0]);
  EXPECT_EQ(look(withStale("X:9 HEART:9 FAILURE:9")), fresh[1]);
  // Another word at the end mark is another search.
  Answer other = look(withStale("Y:9 SEVERE:2"));
  EXPECT_EQ(other.ern, fresh[0].ern);
  EXPECT_EQ(other.past, "Y:-1 SEVERE:2 ");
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
// words, all different: every search ends at its bound and leaves a bounded, uncoded slot. (The
// words are marked as having synonyms: a candidate may take such a word as its synonym or drop
// it, so the search cannot rule them out before it tries them.)
TokenArray WorstCaseTokens(int line) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "UNKNOWNWORDNUMBERQX" + std::to_string(line) + "T" + std::to_string(i) + ":9:4 ";
  for (int i = 0; i < 20; ++i) text += "OPTIONALWORDNUMBERQX" + std::to_string(line) + "T" + std::to_string(i) + ":2:5 ";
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

// Phrases of the sample dictionary's words (qualifiers, optional words, synonyms, plural and
// abbreviable words, SUBACUTE, numbers, words no key holds), repeated and mixed: the search
// gives the answer that trying every candidate in turn gives, and leaves the tokens as it does.
// The differential tests run the search each way (kSearchWays): its candidates in turn, and
// walked as a tree that rules candidates out by their words, the ends of their keys and lengths.
struct WordChecksFrom {
  explicit WordChecksFrom(double candidates) { set_search_word_checks_from(candidates); }
  ~WordChecksFrom() { set_search_word_checks_from(-1); }
};
// The ways a search runs: as the engine runs it (its candidates in turn up to a few dozen, walked
// as a tree above), walked on every search, and in turn on every search.
constexpr double kSearchWays[] = {-1.0, 0.0, 1e300};

// The plain look-up of the tokens and the reference give the same term and entity number and
// leave the tokens in the same order, the search within its bound.
struct Compared {
  bool searched = false;
  bool found = false;
};
Compared AnswersAsTheReference(const TokenArray& tokens, int injury, const std::string& label) {
  TokenArray mine = tokens;
  TokenArray theirs = tokens;
  TermText term;
  EntityNumber ern;
  TermText wantTerm;
  EntityNumber wantErn;
  lookup_position(mine, term, ern, -1, 0, injury);
  const Compared c{last_position_search().candidates > 0, ern != kNotFoundErn};
  testing_support::reference_position_search(theirs, wantTerm, wantErn, injury);
  EXPECT_FALSE(last_position_search().timedOut) << label;
  EXPECT_EQ(term.View(), wantTerm.View()) << label << " injury " << injury;
  EXPECT_EQ(ern.View(), wantErn.View()) << label << " injury " << injury;
  EXPECT_EQ(Words(mine), Words(theirs)) << label;
  return c;
}

TEST_F(PositionLookupTest, TheSearchAnswersAsTryingEveryCandidateInTurn) {
  const std::vector<std::string> vocabulary = {
      "ACUTE", "CHRONIC", "A", "C", "SEVERE", "CONGESTIVE", "LEFT", "RIGHT", "UPPER", "PRIMARY", "HISTORY",
      "CARDIAC", "RENAL", "CA", "HEART", "FAILURE", "PNEUMONIA", "PNEUMONIAS", "LUNG", "CANCER", "FRACTURES",
      "HIP", "SUBACUTE", "ENDOCARDITIS", "MYOCARDIAL", "INFARCTION", "SEPSIS", "12", "1", "0401", "2003",
      "QUAXITIS", "FALL", "HEAD", "INJURY", "BOWEL", "OBSTRUCTION", "SMALL", "CARCINOMA", "METASTATIC", "M",
      "HYPERTENSIVE", "DISEASE", "PENDING", "FELL", "FROM", "LADDER", "ROOF"};
  // Phrases found only through the rewrites of the look-up (SMALLBOWEL to BOWEL, CEREBRAL to
  // CEREBRO, M_ for M, SUICIDE to >SUI, ...) or as short keys padded with "_", behind optional
  // words that the search leaves out.
  const std::vector<std::string> rewritten = {
      "SEVERE SMALL BOWEL OBSTRUCTION", "ACUTE CEREBRAL HEMORRHAGE",  "SEVERE CORONARY ARTERY DISEASE",
      "SEVERE METASTATIC CARCINOMA",    "LEFT M CARCINOMA",           "SEVERE SUICIDE",
      "ACUTE HOMICIDE",                 "SEVERE SELF INFLICTED",      "SEVERE DM",
      "ACUTE TB",                       "SEVERE MI",                  "UPPER PENDING AUTOPSY",
      // Found only once the search's own SUBACUTE rewrite has made A of it.
      "SUBACUTE SEVERE ENDOCARDITIS",   "LEFT SEVERE SUBACUTE ENDOCARDITIS"};
  for (double from : kSearchWays) {
    WordChecksFrom checks(from);
    std::mt19937 random(20261219);
    int searched = 0;
    for (int c = 0; c < 600 + static_cast<int>(rewritten.size()); ++c) {
      std::string phrase;
      const int words = 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < words; ++i) phrase += vocabulary[random() % vocabulary.size()] + " ";
      if (c >= 600) phrase = rewritten[static_cast<size_t>(c - 600)];
      TokenArray tokens;
      int32_t count = 0;
      standardize_tokens(phrase, tokens, count);
      if (count_tokens(tokens) > 7) continue;
      const int injury = static_cast<int>(random() % 4 == 0);
      if (AnswersAsTheReference(tokens, injury, phrase).searched) ++searched;
    }
    EXPECT_GT(searched, 150);
  }
}

// Cause lines as a registry's varied batch writes them, cut into positions as the coding of a
// line cuts them (the token stage, then the connective analysis): the search of every position
// answers as trying every candidate in turn does, whether it takes its candidates in turn (as a
// small search does) or walks them as a tree (as a larger one does). The
// shapes bring qualifiers and modifiers that may be left out, synonyms, plural and abbreviable
// words, pairs of neighbours of equal category, SUBACUTE and PENDING, and words that no key holds.
TEST_F(PositionLookupTest, PositionsOfVariedLinesAnswerAsTryingEveryCandidateInTurn) {
  set_stage_links({});  // the engine's own token stage, as the coding runs it
  const std::vector<std::string> conditions = {
      "MYOCARDIAL INFARCTION", "HEART FAILURE", "CONGESTIVE HEART FAILURE", "PNEUMONIA", "ASPIRATION PNEUMONIA",
      "SEPSIS", "RENAL FAILURE", "CARDIAC FAILURE", "LUNG CANCER", "LUNG CANCERS", "BREAST CANCER",
      "METASTATIC CARCINOMA", "BOWEL OBSTRUCTION", "ATHEROSCLEROSIS", "DEMENTIA", "HYPERTENSIVE HEART DISEASE",
      "HIV INFECTION", "ALCOHOL ABUSE", "SUBACUTE ENDOCARDITIS", "HIP FRACTURES", "PENDING AUTOPSY", "ANTHRAX"};
  const std::vector<std::string> modifiers = {"SEVERE", "CHRONIC", "ACUTE", "PRIMARY", "LEFT", "RIGHT",
                                              "HISTORY OF", "PREVIOUS", "A", "C", "UPPER", "RECURRENT"};
  const std::vector<std::string> connectives = {" AND ", " WITH ", " DUE TO ", ", ", " SECONDARY TO "};
  struct Shape {
    const char* label;
    int conditions;      // at most, in a line
    int modifiers;       // at most, before a condition
    int inventedPercent;  // lines with a word no key holds
  } shapes[] = {
      {"a modified condition", 1, 3, 0},
      {"conditions with connectives", 3, 2, 0},
      {"words no key holds", 2, 2, 60},
      {"many modifiers", 1, 6, 20},
  };
  std::mt19937 random(20260714);
  auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  for (const Shape& shape : shapes) {
    int searchedInTurn = 0;
    int walked = 0;
    for (int c = 0; c < 150; ++c) {
      std::string line;
      const int n = 1 + static_cast<int>(random() % static_cast<unsigned>(shape.conditions));
      for (int k = 0; k < n; ++k) {
        if (k > 0) line += pick(connectives);
        const int m = static_cast<int>(random() % static_cast<unsigned>(shape.modifiers + 1));
        for (int i = 0; i < m; ++i) line += pick(modifiers) + " ";
        line += pick(conditions);
      }
      if (static_cast<int>(random() % 100) < shape.inventedPercent) {
        const std::string invented = "ZX" + std::string(1, static_cast<char>('A' + random() % 26)) + "QW";
        line = random() % 2 == 0 ? invented + " " + line : line + " " + invented;
      }
      Clean();
      position_list& first = StartLine("X");
      int32_t count = 0;
      standardize_tokens(line, first.tokens, count);
      for (int j = 0; j < kPositionCount; ++j)
        if (position_list* p = position_at(j)) prepare_position(*p, j);
      for (int j = 0; j < kPositionCount; ++j) {
        const position_list* p = position_at(j);
        if (p == nullptr || count_tokens(p->tokens) > 8) continue;
        const std::string label = std::string(shape.label) + ": " + line + " / position " + std::to_string(j);
        for (double from : kSearchWays) {
          WordChecksFrom checks(from);
          const Compared compared = AnswersAsTheReference(p->tokens, 0, label + " from " + std::to_string(from));
          if (compared.searched && from != 0.0) ++searchedInTurn;
          if (compared.searched && from == 0.0) ++walked;
        }
      }
    }
    EXPECT_GT(searchedInTurn, 50) << shape.label;
    EXPECT_GT(walked, 50) << shape.label;
  }
}

// A word of a generated DICT table: its category and attributes.
struct DictWord {
  const char* word;
  int category;
  int attributes;
};

// The DICT rows of the words, each keyed by the word filled up to three characters with '_'.
std::vector<std::vector<std::string>> DictRows(const std::vector<DictWord>& words) {
  std::vector<std::vector<std::string>> dict;
  for (const DictWord& w : words) {
    std::string key = w.word;
    while (key.size() < 3) key.push_back('_');
    dict.push_back({key, w.word, std::to_string(w.category), std::to_string(w.attributes), "0", "0"});
  }
  return dict;
}

// `count` BBD rows of keys of one to three of the parts (filled up to three characters with '_'),
// each with attributes drawn at random, numbered from `firstErn`.
void AppendRandomKeys(std::vector<std::vector<std::string>>& bbd, std::mt19937& random,
                      const std::vector<std::string>& parts, int count, int firstErn) {
  const char* attributes[] = {"0", "1", "3", "5", "6", "9", "A"};
  for (int k = 0; k < count; ++k) {
    std::string key;
    const int n = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < n; ++i) key += parts[random() % parts.size()];
    if (key.size() < 3) key += std::string(3 - key.size(), '_');
    char ern[16];
    std::snprintf(ern, sizeof ern, "%06d", firstErn + k);
    bbd.push_back({ern, attributes[random() % 7], "0", key});
  }
}

// A dictionary made so that many candidates are keys: of a few words (optional ones, qualifiers,
// variants with synonyms, plural and abbreviable words), keys of one to three words in any
// order, with site and injury attributes. Candidates of equal score, refusals and qualifiers
// meet often; the search still answers as trying every candidate in turn does.
class SearchOverManyKeysTest : public testing_support::DictionaryTest {
 protected:
  SearchOverManyKeysTest() {
    std::mt19937 random(7);
    const std::vector<DictWord> words = {
        {"ACUTE", 1, 1},    {"CHRONIC", 1, 1}, {"A", 1, 1},      {"C", 1, 1},       {"SEVERE", 2, 1},
        {"LEFT", 2, 1},
        {"UPPER", 2, 1},    {"OLD", 2, 1},     {"BIG", 4, 4},    {"HEAD", 5, 0},    {"KNEE", 5, 4},
        {"LUNG", 5, 1024},  {"PAIN", 7, 0},    {"SORE", 7, 0},   {"SORES", 7, 0},   {"FRACTURE", 7, 0},
        {"FRACTURES", 7, 0}, {"TUMOR", 8, 0},  {"SCAR", 9, 0},   {"WOUND", 9, 4},   {"RIGHT", 2, 1},
        {"ELECTROPHYSIOLOGIC", 2, 1}, {"HEPATOSPLENOMEGALY", 2, 1}, {"THROMBOCYTOPENIC", 2, 1}};
    rows->SetRows(DictTable::DICT, DictRows(words));
    rows->SetRows(DictTable::THESAUR, {{"BIG#S", "LARGE", "0", "0", "0", "0"},
                                       {"KNEE#S", "PATELLA", "0", "0", "0", "0"},
                                       {"WOUND#S", "SCAR", "0", "0", "0", "0"}});
    std::vector<std::string> parts = {"ACUTE", "CHRONIC", "A", "C", "SEVERE", "LEFT", "LT", "UPPER", "OLD",   "BIG",
                                      "LARGE", "HEAD",    "KNEE", "PATELLA", "LUNG", "PAIN", "SORE", "FX",
                                      "FRACTURE", "TUMOR", "SCAR", "WOUND", "RT", "ELECTROPHYSIOLOGIC",
                                      "HEPATOSPLENOMEGALY", "THROMBOCYTOPENIC"};
    std::vector<std::vector<std::string>> bbd;
    AppendRandomKeys(bbd, random, parts, 400, 100000);
    keys_ = bbd;
    rows->SetRows(DictTable::BBD, bbd);
    open_dictionary_tables();
    vocabulary_.clear();
    for (const DictWord& w : words) vocabulary_.emplace_back(w.word);
  }

  // Phrases of two to seven words of the vocabulary, searched as `from` says (kSearchWays) and by
  // the reference: how many a search found.
  int FoundInRandomPhrases(double from) {
    WordChecksFrom checks(from);
    std::mt19937 random(11);
    int found = 0;
    for (int c = 0; c < 500; ++c) {
      std::string phrase;
      const int words = 2 + static_cast<int>(random() % 6);
      for (int i = 0; i < words; ++i) phrase += vocabulary_[random() % vocabulary_.size()] + " ";
      const TokenArray tokens = testing_support::MakeTokens(phrase);
      const int injury = static_cast<int>(random() % 4 == 0);
      const Compared compared = AnswersAsTheReference(tokens, injury, phrase);
      if (compared.found && compared.searched) ++found;
    }
    return found;
  }

  std::vector<std::vector<std::string>> keys_;  // the BBD rows
  std::vector<std::string> vocabulary_;
};

TEST_F(SearchOverManyKeysTest, TheSearchAnswersAsTryingEveryCandidateInTurn) {
  for (double from : kSearchWays) EXPECT_GT(FoundInRandomPhrases(from), 100) << from;
}

// A table too large to have the indexes of its key texts built for small searches: those search
// without ruling out the words and keys that no key text holds, and answer alike.
TEST_F(SearchOverManyKeysTest, ATableWithoutTheIndexesOfItsKeysAnswersAlike) {
  std::vector<std::vector<std::string>> bbd = keys_;
  for (int k = 0; k < 5000; ++k) bbd.push_back({std::to_string(300000 + k), "0", "0", "QUOX" + std::to_string(k) + "PAIN"});
  rows->SetRows(DictTable::BBD, bbd);
  close_bbd_table();
  open_bbd_table();
  EXPECT_FALSE(detail::key_text_indexes(false));
  for (double from : {-1.0, 1e300}) EXPECT_GT(FoundInRandomPhrases(from), 100) << from;
}

// Candidates of up to 77 characters are looked up, longer ones are not, whatever their score;
// a variant that takes a short synonym can bring a candidate within the width.
TEST_F(SearchOverManyKeysTest, CandidatesAreLookedUpUpToSeventySevenCharacters) {
  WordChecksFrom checks(0);  // as in a large search, where candidates too long are ruled out
  const std::string w1(32, 'P');  // optional words of 32 characters
  const std::string w2(32, 'Q');
  const std::string v(30, 'V');   // a word whose synonym is KNEE
  rows->SetRows(DictTable::BBD, {{"000001", "0", "0", w1 + w2 + "OBSTRUCTION"},
                                 {"000002", "0", "0", w1 + w2 + "ACUTEOBSTRUCTION"},
                                 {"000003", "0", "0", w1 + "KNEESHORTWORDSOBSTRUCTION"}});
  rows->SetRows(DictTable::THESAUR, {{v + "#S", "KNEE", "0", "0", "0", "0"}});
  close_dictionary_tables();
  open_dictionary_tables();
  auto look = [](const std::string& tokens) {
    TokenArray t = testing_support::MakeTokens(tokens);
    TermText term;
    EntityNumber ern;
    lookup_position(t, term, ern, -1, 0, 0);
    return ern.Str() + " " + term.Str();
  };
  // 77 characters: found. With ACUTE it would score higher, but its 83 characters are too many.
  EXPECT_EQ(look(w1 + ":2:1 " + w2 + ":2:1 ACUTE:1:1 OBSTRUCTION:7"), "000001 " + w1 + " " + w2 + " OBSTRUCTION");
  // The variant as its synonym: 60 characters (86 with the word itself).
  EXPECT_EQ(look(w1 + ":2:1 " + v + ":5:4 SHORTWORDS:2:1 OBSTRUCTION:7"), "000003 " + w1 + " KNEE SHORTWORDS OBSTRUCTION");
}

// The bound on the length of a candidate rules out only candidates that cannot be looked up: one
// of exactly 77 characters after a shorter one was found (the whole phrase is longer), an optional word left out to make room
// for one of a higher category, and a text too long as it stands that the search's SUBACUTE
// rewrite brings within the width. Each case is searched as a large search is.
TEST_F(SearchOverManyKeysTest, TheLengthBoundKeepsEveryCandidateThatCanBeLookedUp) {
  WordChecksFrom checks(0);
  // (A word holds at most 32 characters.)
  const std::string p32(32, 'P'), q32(32, 'Q'), q29(29, 'Q'), q27(27, 'Q');
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> bbd;
    std::string tokens;
    std::string answer;  // entity number and term
  };
  const Case cases[] = {
      {"77 characters exactly",
       {{"000006", "0", "0", p32 + "OBSTRUCTION"}, {"000001", "0", "0", p32 + q32 + "OBSTRUCTION"}},
       p32 + ":2:1 " + q32 + ":2:1 KKKK:1:1 OBSTRUCTION:7",
       "000001 " + p32 + " " + q32 + " OBSTRUCTION"},
      {"a low word left out for a higher one",
       {{"000007", "0", "0", p32 + "OBSTRUCTION"}, {"000008", "0", "0", p32 + "KKKKOBSTRUCTION"}},
       p32 + ":5:1 " + q29 + ":1:1 KKKK:1:1 OBSTRUCTION:7",
       "000008 " + p32 + " KKKK OBSTRUCTION"},
      {"SUBACUTE made A", {{"130002", "0", "0", p32 + q27 + "AENDOCARDITIS"}},
       p32 + ":2:1 " + q27 + ":2:1 SUBACUTE:2 ENDOCARDITIS:7",
       "130002 " + p32 + " " + q27 + " A ENDOCARDITIS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rows->SetRows(DictTable::BBD, c.bbd);
    close_bbd_table();
    open_bbd_table();
    TokenArray t = testing_support::MakeTokens(c.tokens);
    TermText term;
    EntityNumber ern;
    lookup_position(t, term, ern, -1, 0, 0);
    EXPECT_EQ(ern.Str() + " " + term.Str(), c.answer);
    AnswersAsTheReference(testing_support::MakeTokens(c.tokens), 0, c.tokens);
  }
}

// A text holding PENDING is sought as PENDING, whatever other words it holds: in a search (here of
// a phrase too long to be looked up whole) no word rules out a candidate that may hold PENDING,
// neither the words after it nor PENDING itself.
TEST_F(SearchOverManyKeysTest, NoWordRulesOutACandidateThatHoldsPending) {
  const std::string w1(32, 'P');
  const std::string w2(32, 'Q');
  rows->SetRows(DictTable::BBD, {{"900276", "0", "0", "PENDING"}, {"000001", "0", "0", "SEVEREPAIN"}});
  close_bbd_table();
  open_bbd_table();
  // 87 characters: the whole phrase is not looked up. Every candidate but the one of all the
  // words holds PENDING and is found; the first of the highest score keeps the first long word.
  // Whether the candidates are taken in turn or walked as a tree (as in a large search).
  const std::string tokens = w1 + ":2:1 " + w2 + ":2:1 PENDING:7 UNHEARDOF:7 NOWHERESEEN:7";
  for (double from : kSearchWays) {
    WordChecksFrom checks(from);
    TokenArray t = testing_support::MakeTokens(tokens);
    TermText term;
    EntityNumber ern;
    lookup_position(t, term, ern, -1, 0, 0);
    EXPECT_EQ(ern.View(), "900276") << from;
    EXPECT_EQ(term.View(), w1 + " PENDING UNHEARDOF NOWHERESEEN") << from;
    AnswersAsTheReference(testing_support::MakeTokens(tokens), 0, tokens);
  }
}

// Two candidates of the same score: the first stays, a later one must beat its score.
TEST_F(SearchOverManyKeysTest, OfCandidatesOfEqualScoreTheFirstStays) {
  rows->SetRows(DictTable::BBD, {{"000001", "0", "0", "SEVEREPAIN"}, {"000002", "0", "0", "PAINOLD"}});
  close_bbd_table();
  open_bbd_table();
  // SEVERE and OLD are optional words of category 2 that do not stand side by side: SEVERE PAIN
  // (score 9) comes first, PAIN OLD (also 9) does not replace it.
  TokenArray t = testing_support::MakeTokens("SEVERE PAIN OLD");
  TermText term;
  EntityNumber ern;
  lookup_position(t, term, ern, -1, 0, 0);
  EXPECT_EQ(term.View(), "SEVERE PAIN");
  EXPECT_EQ(ern.View(), "000001");
}

// Positions as the token stage makes them from cause lines: many optional words before the
// condition, and conditions of several words in one token (a condition word followed by DISEASE
// or SYNDROME becomes one token, such as PULMONARY DISEASE), which the keys hold without their
// blanks. Searches of more than 4096 candidates come often. Each way of searching answers as
// trying every candidate in turn does.
class SearchOverMultiWordTokensTest : public testing_support::DictionaryTest {
 protected:
  SearchOverMultiWordTokensTest() {
    // Optional qualifiers and modifiers (attribute bit 0), two of them with synonyms (bit 2);
    // sites; conditions of category 7 and 9.
    const std::vector<DictWord> words = {
        {"ACUTE", 1, 1},      {"CHRONIC", 1, 1},    {"A", 1, 1},           {"SEVERE", 2, 1},
        {"LEFT", 2, 1},       {"RIGHT", 2, 1},      {"UPPER", 2, 1},       {"LOWER", 2, 1},
        {"PREVIOUS", 2, 1},   {"CONGESTIVE", 2, 1}, {"OLD", 2, 5},         {"RECURRENT", 2, 1},
        {"MASSIVE", 2, 5},    {"HEART", 5, 0},      {"CARDIAC", 5, 4},     {"KIDNEY", 5, 0},
        {"RENAL", 5, 4},      {"CORONARY", 5, 0},   {"ARTERY", 7, 0},      {"PULMONARY", 7, 0},
        {"OBSTRUCTIVE", 7, 0}, {"FAILURE", 7, 0},   {"FAILURES", 7, 0},    {"PNEUMONIA", 7, 0},
        {"DISEASE", 7, 0},    {"SYNDROME", 7, 0},   {"VALVE", 7, 0},       {"INFECTION", 9, 0},
        {"SEPSIS", 9, 0}};
    rows->SetRows(DictTable::DICT, DictRows(words));
    rows->SetRows(DictTable::THESAUR, {{"CARDIAC#S", "HEART", "0", "0", "0", "0"},
                                       {"RENAL#S", "KIDNEY", "0", "0", "0", "0"},
                                       {"OLD#S", "PREVIOUS", "0", "0", "0", "0"},
                                       {"MASSIVE#S", "SEVERE", "0", "0", "0", "0"}});
    // Keys whose last words are one token of several words, with and without the words before
    // them, and keys of random parts (site, injury and other attributes).
    std::vector<std::vector<std::string>> bbd = {
        {"110500", "0", "0", "CHRONICOBSTRUCTIVEPULMONARYDISEASE"},
        {"110501", "0", "0", "OBSTRUCTIVEPULMONARYDISEASE"},
        {"110502", "5", "0", "PULMONARYDISEASE"},
        {"107200", "0", "0", "CORONARYARTERYDISEASE"},
        {"107201", "0", "0", "ACUTEARTERYDISEASE"},
        {"107202", "6", "0", "VALVEDISEASE"},
        {"102310", "0", "0", "HEARTFAILURE"},
        {"102311", "0", "0", "CONGESTIVEHEARTFAILURE"},
        {"102312", "9", "0", "SEVEREHEARTFAILURESYNDROME"},
        {"110300", "0", "0", "KIDNEYFAILURE"},
        {"093870", "0", "0", "PNEUMONIA"},
        {"093871", "0", "0", "PNEUMONIASYNDROME"},
        {"110200", "0", "0", "SEPSISSYNDROME"},
    };
    std::mt19937 random(232);
    const std::vector<std::string> parts = {"ACUTE",       "CHRONIC",   "SEVERE",  "LEFT",    "UPPER",
                                            "PREVIOUS",    "HEART",     "KIDNEY",  "CORONARY", "ARTERYDISEASE",
                                            "PULMONARYDISEASE", "FAILURE", "FAILURESYNDROME", "PNEUMONIA",
                                            "OBSTRUCTIVE", "VALVEDISEASE", "INFECTION", "SEPSIS"};
    AppendRandomKeys(bbd, random, parts, 300, 200000);
    rows->SetRows(DictTable::BBD, bbd);
    open_dictionary_tables();
    work_record.Clear();
    reset_certificate_standardization();
  }
  ~SearchOverMultiWordTokensTest() override { work_record.Clear(); }

  // A cause line: up to nine optional words before a condition that a key holds (a site perhaps
  // as its synonym, the condition words perhaps in their plural), and now and then a second
  // condition.
  static std::string RandomLine(std::mt19937& random) {
    static const std::vector<std::string> optional = {"ACUTE", "CHRONIC",    "A",   "SEVERE",    "LEFT",
                                                      "RIGHT", "UPPER",      "LOWER", "PREVIOUS", "CONGESTIVE",
                                                      "OLD",   "RECURRENT",  "MASSIVE"};
    static const std::vector<std::string> conditions = {
        "OBSTRUCTIVE PULMONARY DISEASE", "PULMONARY DISEASE", "CORONARY ARTERY DISEASE", "ARTERY DISEASE",
        "VALVE DISEASE",                 "HEART FAILURE",     "CARDIAC FAILURES",        "HEART FAILURE SYNDROME",
        "RENAL FAILURE",                 "KIDNEY FAILURE",    "PNEUMONIA SYNDROME",      "SEPSIS SYNDROME",
        "PNEUMONIA",                     "PULMONARY SYNDROME"};
    static const std::vector<std::string> more = {"INFECTION", "SEPSIS", "ARTERY DISEASE", "VALVE"};
    std::string line;
    const int modifiers = static_cast<int>(random() % 10);
    for (int i = 0; i < modifiers; ++i) line += optional[random() % optional.size()] + " ";
    line += conditions[random() % conditions.size()];
    if (random() % 4 == 0) line += " " + more[random() % more.size()];
    return line;
  }

  // The number of candidates of the search of the tokens: (pairs + 1) x 2^optional words x
  // 2^variants x (form variants + 1).
  static double SearchSize(const TokenArray& t) {
    const int n = count_tokens(t);
    int optional = 0, variants = 0, pairs = 0;
    bool plural = false, abbreviation = false;
    for (int i = 0; i < n; ++i) {
      optional += is_optional_modifier(t, i);
      variants += t[i].HasBit(2) ? 1 : 0;
      if (i + 1 < n && t[i].category == t[i + 1].category) ++pairs;
      std::string w(t[i].word.View());
      depluralize(w);
      plural = plural || w != t[i].word.View();
      abbreviation = abbreviation || has_listed_word(t[i].word.View()) != 0;
    }
    const int forms = 1 << ((plural ? 1 : 0) + (abbreviation ? 1 : 0));
    return (pairs + 1) * std::ldexp(1.0, optional) * std::ldexp(1.0, variants) * (forms + 1);
  }
};

TEST_F(SearchOverMultiWordTokensTest, TheSearchAnswersAsTryingEveryCandidateInTurn) {
  std::mt19937 random(1105);
  int multiWordFound = 0;
  int large = 0;
  for (int c = 0; c < 250; ++c) {
    const std::string line = RandomLine(random);
    TokenArray tokens;
    int32_t count = 0;
    standardize_tokens(line, tokens, count);
    bool multiWord = false;
    for (int i = 0; i < count_tokens(tokens); ++i)
      if (tokens[i].word.View().find(' ') != std::string_view::npos) multiWord = true;
    const int injury = static_cast<int>(random() % 5 == 0);
    TokenArray theirs = tokens;
    TermText wantTerm;
    EntityNumber wantErn;
    testing_support::reference_position_search(theirs, wantTerm, wantErn, injury);
    bool searched = false;
    // Each way of searching.
    for (double from : kSearchWays) {
      WordChecksFrom checks(from);
      TokenArray mine = tokens;
      TermText term;
      EntityNumber ern;
      lookup_position(mine, term, ern, -1, 0, injury);
      searched = last_position_search().candidates > 0;
      EXPECT_FALSE(last_position_search().timedOut) << line;
      EXPECT_EQ(term.View(), wantTerm.View()) << line << " injury " << injury << " from " << from;
      EXPECT_EQ(ern.View(), wantErn.View()) << line << " injury " << injury << " from " << from;
      EXPECT_EQ(Words(mine), Words(theirs)) << line << " from " << from;
    }
    if (multiWord && searched && wantErn != kNotFoundErn) ++multiWordFound;
    if (searched && SearchSize(tokens) > 4096) ++large;
  }
  EXPECT_GT(multiWordFound, 50);
  EXPECT_GT(large, 30);
}

// Token arrays that the connective fuzz target built (their words, categories and attributes set
// directly, over the target's small dictionary), on which ruling out candidates by the ends of
// the keys once took up to half a second per line, and ten seconds under the sanitizers: each end
// is now tested once per search, and the reach of the rewrites into it is found in a moment.
// Each line is analysed and coded as the target codes it (a cause line in a group of its own, or
// the injury description), on its clock that ends a search after a few readings.
TEST(PositionSearchOfFuzzFindings, TheEndsOfTheKeysAreTestedInAMoment) {
  auto tables = std::make_shared<MemoryRowSource>();
  tables->SetRows(DictTable::BBD, {{"093870", "0", "0", "PNEUMONIA"},
                                   {"110200", "0", "0", "SEPSIS"},
                                   {"094200", "5", "0", "LUNGCANCER"},
                                   {"102310", "0", "0", "HEARTFAILURE"},
                                   {"130005", "0", "0", "POST"},
                                   {"905010", "9", "0", "HIPFRACTURE"}});
  tables->SetRows(DictTable::DICT, {{"FRACTURE", "FRACTURE", "7", "8", "0", "0"}});
  tables->SetRows(DictTable::THESAUR, {{"CARDIAC#S", "HEART", "0", "0", "0", "0"}});
  close_dictionary_tables();
  set_dictionary_row_source(tables);
  open_dictionary_tables();
  struct Case {
    int injury;
    int group;
    int code;
    const char* tokens;
  } cases[] = {
      {0, 8, 0, "(:0:9 SEPSIS:1:15 SEPSIS:11:14 FRACTURES:3:15 SEPSIS:3:15 SEPSIS:11:14 FRACTURES:3:15 SEPSIS:3:10 "
                "FROM:3:7 SEPSIS:11:10 SEPSIS:0:15"},
      {0, 4, 2, "M:6:2 POST:5:12 COMMA:9:4 FRACTURES:3:7 FRACTURES:3:15 SEPSIS:3:15 FRACTURES:3:15 SEPSIS:3:8 "
                "SUBACUTE:0:7 FRACTURES:3:7"},
      {1, 0, 2, "TO:11:15 POST:3:3 LUNG:9:3 SEC2:9:15 POST:4:15 LATE:3:15 SEPSIS:9:10 FRACTURES:11:4 ):5:12 COMMA:1:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    FakeSearchClock clock;
    clock.step = 1;
    ScopedSearchClock scoped(clock);
    reset_working_state();
    split_step = 1;
    position_capacity = c.injury != 0 ? kInjurySlotCount : kPositionCount;
    line_group& g = line_groups[static_cast<size_t>(c.group)];
    g.text = "FUZZ LINE";
    g.line_code = c.code;
    g.order_key = c.code * 20 + 20;
    line_group_count = c.group;
    current_line_group = c.group;
    ASSERT_EQ(new_position(), 1);
    position_list& p = *position_at(0);
    p.order_key = 10;
    p.tokens = MakeTokens(c.tokens);
    const auto start = std::chrono::steady_clock::now();
    for (int j = 0; j < kPositionCount; ++j)
      if (position_list* q = position_at(j)) prepare_position(*q, j);
    sort_position_lists();
    code_positions(c.code, c.injury);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 0.1);
    EXPECT_LE(position_count, position_capacity);
    free_position_lists();
  }
  reset_working_state();
  position_capacity = kPositionCount;
  close_dictionary_tables();
  set_dictionary_row_source(nullptr);
}

// The C and CHRONIC modifiers are left off a term that itself begins with C or CHRONIC: the
// whole phrase found as it stands, or CHRONIC taken as its synonym C.
class ModifierExceptionsTest : public testing_support::DictionaryTest {
 protected:
  ModifierExceptionsTest() {
    rows->SetRows(DictTable::DICT, {{"C__", "C", "1", "1", "0", "0"},
                                    {"CHRONIC", "CHRONIC", "1", "5", "0", "0"},
                                    {"PNEUMONIA", "PNEUMONIA", "7", "0", "0", "0"},
                                    {"COUGH", "COUGH", "7", "0", "0", "0"},
                                    {"BRONCHITIS", "BRONCHITIS", "7", "0", "0", "0"},
                                    {"ASTHMA", "ASTHMA", "7", "0", "0", "0"}});
    rows->SetRows(DictTable::THESAUR, {{"CHRONIC#S", "C", "0", "0", "0", "0"}});
    rows->SetRows(DictTable::BBD, {{"000001", "0", "0", "CPNEUMONIA"},
                                   {"000003", "0", "0", "CHRONICCOUGH"},
                                   {"000004", "0", "0", "COUGH"},
                                   {"000005", "0", "0", "CBRONCHITIS"},
                                   {"000006", "0", "0", "ASTHMA"}});
    open_dictionary_tables();
  }
};

TEST_F(ModifierExceptionsTest, CAndChronicModifiers) {
  struct Case {
    const char* tokens;
    const char* term;
    const char* ern;
  } cases[] = {
      {"C PNEUMONIA", "C PNEUMONIA", "000001"},          // found whole, beginning with "C "
      {"C COUGH", "000004&772", "999999"},               // COUGH found without its C
      {"CHRONIC COUGH", "CHRONIC COUGH", "000003"},      // found whole, beginning with CHRONIC
      {"CHRONIC BRONCHITIS", "C BRONCHITIS", "000005"},  // found as C BRONCHITIS
      {"CHRONIC ASTHMA", "000006&703", "999999"},
  };
  for (const Case& c : cases) {
    TokenArray t = testing_support::MakeTokens(c.tokens);
    TermText term;
    EntityNumber ern;
    lookup_position(t, term, ern, 0, 0, 0);
    EXPECT_EQ(term.View(), c.term) << c.tokens;
    EXPECT_EQ(ern.View(), c.ern) << c.tokens;
  }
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
