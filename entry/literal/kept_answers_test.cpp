#include "entry/literal/kept_answers.h"

#include <gtest/gtest.h>

#include <string>

#include "entry/literal/access.h"

namespace plox {
namespace {

// A small generation, so that the cases turn it over quickly; the kinds of answers of the engine
// differ only in their sizes.
using Kept = KeptAnswers<int, 64>;
constexpr size_t kGeneration = Kept::kGenerationSize;

const int* FindKey(Kept& kept, const std::string& key) {
  kept.Key() = key;
  return kept.Find();
}

// Finds the key, keeping `value` under it when it is not there; answers whether it was found.
bool Ask(Kept& kept, const std::string& key, int value) {
  if (FindKey(kept, key) != nullptr) return true;
  kept.Keep(value);
  return false;
}

// Keeps `count` answers no one asks for again, numbered from `from`.
void KeepOthers(Kept& kept, size_t from, size_t count) {
  for (size_t i = 0; i < count; ++i) Ask(kept, "other " + std::to_string(from + i), static_cast<int>(i));
}

TEST(KeptAnswersTest, AnAnswerIsFoundUnderItsKeyOnly) {
  Kept kept;
  EXPECT_FALSE(Ask(kept, "PNEUMONIA", 7));
  const int* found = FindKey(kept, "PNEUMONIA");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, 7);
  EXPECT_EQ(FindKey(kept, "PNEUMONIAS"), nullptr);
  EXPECT_EQ(FindKey(kept, ""), nullptr);
}

// An answer stays while it is asked for, however many others a long varied batch brings, and goes
// once two generations of others have come without it being asked for; the memory stays bounded
// at two generations. Before, every answer went whenever the table was full.
TEST(KeptAnswersTest, AnAnswerAskedForSurvivesALongVariedBatch) {
  struct Case {
    const char* label;
    size_t othersBetweenAsks;  // new answers between two asks for the one watched
    size_t asks;
    bool foundAtLastAsk;
  };
  // An answer put into the recent generation survives at least a generation of others after it,
  // and at most two less its place there: asked for again, it is found.
  const Case cases[] = {
      {"asked often", kGeneration / 4, 40, true},
      {"asked again after a generation of others", kGeneration, 6, true},
      {"first in its generation, two generations but one", 2 * kGeneration - 1, 3, true},
      {"two generations between asks", 2 * kGeneration, 3, false},
  };
  for (const Case& c : cases) {
    Kept kept;
    Ask(kept, "WATCHED", 42);
    size_t next = 0;
    bool found = false;
    for (size_t ask = 0; ask < c.asks; ++ask) {
      KeepOthers(kept, next, c.othersBetweenAsks);
      next += c.othersBetweenAsks;
      EXPECT_LE(kept.Size(), 2 * kGeneration) << c.label;
      found = Ask(kept, "WATCHED", 42);
      if (c.foundAtLastAsk) {
        EXPECT_TRUE(found) << c.label << ", ask " << ask;
        EXPECT_EQ(*FindKey(kept, "WATCHED"), 42) << c.label;
      }
    }
    EXPECT_EQ(found, c.foundAtLastAsk) << c.label;
  }
}

// An answer found in the older generation stays good while the generations turn over under it
// (it is taken into the recent one, and the older one is let go only after that).
TEST(KeptAnswersTest, AnAnswerTakenFromTheOlderGenerationKeepsItsValue) {
  Kept kept;
  Ask(kept, "WATCHED", 42);
  KeepOthers(kept, 0, kGeneration - 1);  // the recent generation is full now
  KeepOthers(kept, kGeneration, 1);      // ... and has turned over: WATCHED is older
  KeepOthers(kept, kGeneration + 1, kGeneration - 1);  // the recent one is full again
  const int* found = FindKey(kept, "WATCHED");  // taken in: the generations turn over first
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, 42);
  EXPECT_EQ(*FindKey(kept, "other " + std::to_string(kGeneration)), 0);
  EXPECT_EQ(FindKey(kept, "other 0"), nullptr);
}

TEST(KeptAnswersTest, TablesReadAgainLetEveryAnswerGo) {
  Kept kept;
  Ask(kept, "RECENT", 1);
  KeepOthers(kept, 0, kGeneration);  // RECENT is in the older generation
  Ask(kept, "NEWER", 2);
  close_dictionary_tables();  // the tables change
  EXPECT_EQ(FindKey(kept, "RECENT"), nullptr);
  EXPECT_EQ(FindKey(kept, "NEWER"), nullptr);
  EXPECT_EQ(kept.Size(), 0u);
}

}  // namespace
}  // namespace plox
