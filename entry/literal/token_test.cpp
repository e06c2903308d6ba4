#include "entry/literal/token.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entry/literal/literal_test_support.h"

namespace plox {
namespace {

// A list of n tokens W0, W1, ... with category i % 10.
struct Filled {
  explicit Filled(int n) {
    list.Attach(tokens, count);
    list.Clear();
    for (int i = 0; i < n; ++i) list.Append(std::string("W") + std::to_string(i), i % 10);
  }
  TokenArray tokens;
  int32_t count = 0;
  TokenList list;
};

// A token's word answers as a FixedText<32> does after the same writes, cuts and NULs included.
TEST(TokenWord, AnswersAsTheFixedTextAfterEveryWrite) {
  using Step = std::function<void(TokenWord&, FixedText<32>&)>;
  auto both = [](auto step) -> Step {
    return [step](TokenWord& w, FixedText<32>& f) {
      step(w);
      step(f);
    };
  };
  const std::string forty(40, 'X');
  const std::string withNul("AB\0CD", 5);
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"set and cut", {both([&](auto& t) { t.Set(forty); })}},
      {"append past the width",
       {both([](auto& t) { t = "ARTERIOSCLEROTIC"; }), both([](auto& t) { t.Append(" CARDIOVASCULAR DISEASE"); })}},
      {"a NUL ends the text", {both([&](auto& t) { t.Set(withNul); }), both([](auto& t) { t.Append('E'); })}},
      {"a NUL appended", {both([](auto& t) { t = "AB"; }), both([&](auto& t) { t.Append(withNul); })}},
      {"cut early by SetAt", {both([](auto& t) { t = "ABCDEF"; }), both([](auto& t) { t.SetAt(2, '\0'); })}},
      {"joined again by SetAt",
       {both([](auto& t) { t = "ABCDEF"; }), both([](auto& t) { t.SetAt(2, '\0'); }),
        both([](auto& t) { t.SetAt(2, 'Z'); })}},
      {"SetAt past the end",
       {both([](auto& t) { t = "AB"; }), both([](auto& t) { t.SetAt(5, 'Q'); }), both([](auto& t) { t.SetAt(40, 'Q'); }),
        both([](auto& t) { t.SetAt(2, 'C'); })}},
      {"cleared", {both([](auto& t) { t = "WORD"; }), both([](auto& t) { t.Clear(); })}},
      {"set from itself", {both([](auto& t) { t = "  HEART  "; }), both([](auto& t) { t = t.View().substr(2, 5); })}},
  };
  for (const auto& c : cases) {
    TokenWord word;
    FixedText<32> text;
    for (const Step& step : c.steps) step(word, text);
    EXPECT_EQ(word.View(), text.View()) << c.what;
    EXPECT_EQ(word.Length(), text.Length()) << c.what;
    EXPECT_EQ(word.Empty(), text.Empty()) << c.what;
    EXPECT_EQ(std::string(word.c_str()), std::string(text.c_str())) << c.what;
    for (size_t i = 0; i <= 33; ++i) EXPECT_EQ(word.At(i), text.At(i)) << c.what << " at " << i;
  }
}

TEST(TokenList, InsertAndDeleteAtTheHundredTokenLimit) {
  Filled full(100);
  ASSERT_EQ(full.list.Count(), 100);
  full.list.Append("EXTRA", 1);  // a full list takes nothing more
  EXPECT_EQ(full.list.Count(), 100);
  EXPECT_EQ(full.list.Word(99), "W99");

  full.list.Insert(10, "NEW", 3, 8);  // keeps 100 and loses the last token
  EXPECT_EQ(full.list.Count(), 100);
  EXPECT_EQ(full.list.Word(10), "NEW");
  EXPECT_EQ(full.list.Attributes(10), 8u);
  EXPECT_EQ(full.list.Word(11), "W10");
  EXPECT_EQ(full.list.Word(99), "W98");
  EXPECT_FALSE(full.list.Contains("W99"));

  full.list.Delete(0);  // 99 tokens and an end mark at 99
  EXPECT_EQ(full.list.Count(), 99);
  EXPECT_EQ(full.list.Word(0), "W1");
  EXPECT_EQ(full.tokens[99].category, -1);
  EXPECT_TRUE(full.tokens[99].word.Empty());
  EXPECT_EQ(count_tokens(full.tokens), 99);

  full.list.Insert(99, "LAST", 2, 0);  // position equal to the count appends
  EXPECT_EQ(full.list.Count(), 100);
  EXPECT_EQ(full.list.Word(99), "LAST");
}

TEST(TokenList, InsertAndDeleteInTheMiddle) {
  Filled f(3);
  f.list.Insert(1, "X", 0, 0);
  EXPECT_EQ(f.list.Count(), 4);
  EXPECT_EQ(f.list.Word(0), "W0");
  EXPECT_EQ(f.list.Word(1), "X");
  EXPECT_EQ(f.list.Word(3), "W2");
  f.list.Insert(6, "GAP", 0, 0);  // beyond the count: nothing
  EXPECT_EQ(f.list.Count(), 4);
  f.list.DeleteAll("W0");
  f.list.Append("X", 0);
  f.list.DeleteAll("X");
  EXPECT_EQ(f.list.Count(), 2);
  EXPECT_EQ(f.list.Word(0), "W1");
  EXPECT_EQ(f.list.Word(1), "W2");
  // Deleting where no token stands changes nothing: the count never drops below the tokens.
  f.list.Delete(2);
  f.list.Delete(50);
  EXPECT_EQ(f.list.Count(), 2);
  EXPECT_EQ(f.list.Word(1), "W2");
  Filled empty(0);
  empty.list.Delete(0);
  EXPECT_EQ(empty.list.Count(), 0);
}

TEST(TokenList, PositionsOutsideTheArrayReadEmptyAndChangeNothing) {
  Filled f(2);
  const TokenArray before = f.tokens;
  for (int p : {-1, 100, 1000}) {
    EXPECT_EQ(f.list.Word(p), "");
    EXPECT_EQ(f.list.Category(p), 0);
    EXPECT_EQ(f.list.Attributes(p), 0u);
    EXPECT_EQ(f.list.CharAt(p, 0), '\0');
    EXPECT_FALSE(f.list.WordIs(p, ""));
    EXPECT_FALSE(f.list.CategoryAfter(p, 1));
    f.list.SetWord(p, "X");
    f.list.SetCategory(p, 9);
    f.list.SetAttributeBit(p, 3, 1);
    f.list.Insert(p, "X", 1, 1);
    f.list.Delete(p);
    f.list.Swap(p, 0);
    f.list.CopyEntry(p, 0);
    f.list.CopyEntry(0, p);
  }
  EXPECT_EQ(f.list.Count(), 2);
  for (int i = 0; i < kTokenCount; ++i) EXPECT_EQ(f.tokens[i].word.View(), before[i].word.View());
}

TEST(TokenList, WordsAreCutAtThirtyTwo) {
  Filled f(1);
  f.list.SetWord(0, std::string(40, 'A'));
  EXPECT_EQ(f.list.Length(0), 32);
  f.list.SetWord(0, "ABC");
  f.list.AppendText(0, std::string(40, 'B'));
  EXPECT_EQ(f.list.Word(0), std::string("ABC") + std::string(29, 'B'));
  EXPECT_EQ(f.list.CharAt(0, 31), 'B');
  EXPECT_EQ(f.list.CharAt(0, 32), '\0');

  mark_token_linked(0, f.tokens);  // "!" in front; the last character goes
  EXPECT_EQ(f.list.Word(0), std::string("!ABC") + std::string(28, 'B'));
  EXPECT_EQ(f.list.Category(0), 2);
  EXPECT_EQ(f.list.Attributes(0), 512u);
}

TEST(TokenList, NeighbourScans) {
  Filled f(0);
  f.list.Append("ALCOHOL", 2);
  f.list.SetAttributes(0, 2);  // bit 1
  f.list.Append("AND", 0);
  f.list.Append("LIVER", 5);
  f.list.Append("CIRRHOSIS", 7);
  f.list.SetAttributeBit(3, 3, 1);
  // A stale attribute behind the end mark: seen by BitAfter (to the end of the array) only.
  f.tokens[10].attributes = 1u << 6;

  EXPECT_TRUE(f.list.DiseaseAfter(1));
  EXPECT_FALSE(f.list.DiseaseBefore(3));
  EXPECT_TRUE(f.list.CategoryBefore(2, 0));
  EXPECT_FALSE(f.list.CategoryBefore(1, 0));
  EXPECT_TRUE(f.list.CategoryAfter(0, 7));
  EXPECT_TRUE(f.list.Bit1Before(1));
  EXPECT_FALSE(f.list.Bit1After(0));
  EXPECT_TRUE(bit1_after(f.tokens, -1));  // -1: from the first token on
  EXPECT_TRUE(f.list.BitAfter(0, 6));
  EXPECT_FALSE(any_attribute_bit(f.tokens, 6));
  EXPECT_TRUE(any_attribute_bit(f.tokens, 3));
  EXPECT_TRUE(attribute3_at_or_before(f.tokens, 3));
  EXPECT_FALSE(attribute3_at_or_before(f.tokens, 2));
  EXPECT_TRUE(f.list.FirstHasBit(1, 1));
  EXPECT_FALSE(f.list.FirstHasBit(2, 1));
  EXPECT_EQ(find_category(f.tokens, 5), 2);
  EXPECT_EQ(find_category(f.tokens, 8), -1);
  const int32_t diseases[] = {7, 8, 9, 0};
  EXPECT_EQ(find_category_from(f.tokens, f.count, diseases, 0), 3);
  EXPECT_EQ(find_category_from(f.tokens, 3, diseases, 0), -1);
  TokenWord word;
  int index = 0;
  take_token_of_category(f.tokens, word, 5, index);
  EXPECT_EQ(word.View(), "LIVER");
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(tokens_have_prefix(f.tokens, f.count, "CIRR"));
  EXPECT_EQ(token_index_of_word(f.tokens, f.count, "AND"), 1);
  EXPECT_FALSE(tokens_have_word(f.tokens, 1, "AND"));
  EXPECT_FALSE(f.list.IsNumberAt(0));
  f.list.SetWord(0, "12 3");
  EXPECT_TRUE(f.list.IsNumberAt(0));
  f.list.SetWord(0, " 12");
  EXPECT_FALSE(f.list.IsNumberAt(0));  // must start with a digit
}

TEST(TokenList, ContainsReadsThroughTheCountAndInClauseStopsAtSemicolons) {
  Filled f(0);
  for (const char* w : {"A", "SEMCOL", "ALCOHOL", "ABUSE", "SEMCOL", "LIVER", "DISEASE"}) f.list.Append(w, 2);
  EXPECT_TRUE(f.list.InClause(2, "ABUSE"));
  EXPECT_FALSE(f.list.InClause(2, "LIVER"));
  EXPECT_TRUE(f.list.InClause(5, "DISEASE"));
  EXPECT_FALSE(f.list.InClause(5, "ALCOHOL"));
  EXPECT_TRUE(f.list.InClause(0, "A"));  // no SEMCOL before: from position 0
  // Contains looks from position 0 through the count, the entry at the count included.
  f.tokens[7].word = "BEYOND";
  EXPECT_TRUE(f.list.Contains("BEYOND"));
  f.tokens[8].word = "FURTHER";
  EXPECT_FALSE(f.list.Contains("FURTHER"));
}

TEST(TokenSort, ByCategoryKeepsTheOrderOfEqualCategories) {
  Filled f(0);
  const std::pair<const char*, int> input[] = {{"INFARCTION", 7}, {"MYOCARDIAL", 5}, {"ACUTE", 1},
                                              {"OLD", 1},        {"WALL", 5},       {"SEVERE", 2}};
  for (auto [w, c] : input) f.list.Append(w, c);
  sort_tokens_by_category(f.tokens, f.count);
  std::string order;
  for (int i = 0; i < f.count; ++i) order += std::string(f.list.Word(i)) + " ";
  EXPECT_EQ(order, "ACUTE OLD SEVERE MYOCARDIAL WALL INFARCTION ");
  EXPECT_EQ(f.tokens[6].category, -1);
}

TEST(TokenSort, AroundOrSortsEachSide) {
  Filled f(0);
  const std::pair<const char*, int> input[] = {
      {"PNEUMONIA", 7}, {"ACUTE", 1}, {"OR", 4}, {"SEPSIS", 7}, {"SEVERE", 2}};
  for (auto [w, c] : input) f.list.Append(w, c);
  sort_tokens_around_or(f.tokens, f.count);
  std::string order;
  for (int i = 0; i < f.count; ++i) order += std::string(f.list.Word(i)) + " ";
  EXPECT_EQ(order, "ACUTE PNEUMONIA OR SEVERE SEPSIS ");
  EXPECT_EQ(f.list.Category(2), 0);  // the OR token gets category 0
}

TEST(TokenArrayOps, InsertEmptyAndDeleteToken) {
  Filled f(3);
  insert_empty_token(f.tokens, f.count, 1);
  EXPECT_EQ(f.count, 4);
  EXPECT_EQ(f.tokens[1].category, -1);
  EXPECT_EQ(f.tokens[2].word.View(), "W1");
  delete_token(f.tokens, f.count, 1);
  EXPECT_EQ(f.tokens[1].word.View(), "W1");
  Filled full(100);
  insert_empty_token(full.tokens, full.count, 0);  // no room: nothing
  EXPECT_EQ(full.count, 100);
  EXPECT_EQ(full.tokens[0].word.View(), "W0");
  copy_token(full.tokens, 5, 0);
  EXPECT_EQ(full.tokens[0].word.View(), "W5");
}

class ReclassifyTest : public testing_support::DictionaryTest {};

TEST_F(ReclassifyTest, AHitReplacesTheWholeEntry) {
  rows->SetRows(DictTable::DICT, {{"AMI", "MYOCARDIAL INFARCTION", "7", "4", "0", "116"}});
  Filled f(0);
  f.list.Append("AMI", -1);
  f.list.Append("XYZ", -1);
  f.list.Reclassify(0);
  f.list.Reclassify(1);
  f.list.Reclassify(5);
  EXPECT_EQ(f.list.Word(0), "MYOCARDIAL INFARCTION");
  EXPECT_EQ(f.list.Category(0), 7);
  EXPECT_EQ(f.list.Attributes(0), 4u);
  EXPECT_EQ(f.list.Rule2(0), 116);
  EXPECT_EQ(f.list.Word(1), "XYZ");
  EXPECT_EQ(f.list.Category(1), -1);
}

}  // namespace
}  // namespace plox
