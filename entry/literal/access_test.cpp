#include "entry/literal/access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "entry/literal/literal_test_support.h"

namespace plox {
namespace {

using testing_support::DictionaryTest;
using testing_support::TraceCapture;

class AccessTest : public DictionaryTest {
 protected:
  void SetBbd(std::vector<std::vector<std::string>> r) { rows->SetRows(DictTable::BBD, std::move(r)); }
};

TEST_F(AccessTest, ElookupPadsShortKeysWithUnderscores) {
  // Each short key has a row of its own; the unpadded forms "A", "AB" and ">A" must not be the
  // ones found.
  SetBbd({{"100001", "1", "0", "A__"},  {"100002", "0", "0", "AB_"},  {"100003", "0", "0", ">A__"},
          {"100004", "0", "0", ">AB_"}, {"100005", "0", "0", "ABC"},  {"100006", "0", "0", ">ABC"},
          {"900001", "0", "0", "A"},    {"900002", "0", "0", "AB"},   {"900003", "0", "0", ">A"},
          {"900004", "0", "0", ">AB"}});
  open_bbd_table();
  struct Case {
    const char* word;
    const char* ern;
    const char* stored;
  } cases[] = {
      {"A", "100001", "A__"},   {"AB", "100002", "AB_"},   {">A", "100003", ">A__"},
      {">AB", "100004", ">AB_"}, {"ABC", "100005", "ABC"}, {">ABC", "100006", ">ABC"},
      {"  AB  ", "100002", "AB_"},
  };
  for (const Case& c : cases) {
    FixedText<80> word(c.word);
    FixedText<6> ern;
    std::string attribute;
    EXPECT_EQ(elookup(word, ern, attribute), 1) << c.word;
    EXPECT_EQ(ern.View(), c.ern) << c.word;
    EXPECT_EQ(word.View(), c.stored) << c.word;  // the row's key text, not the word as given
  }
  FixedText<80> word("A");
  FixedText<6> ern;
  std::string attribute;
  elookup(word, ern, attribute);
  EXPECT_EQ(attribute, "1");
}

TEST_F(AccessTest, ElookupMissTrimsTheWordAndLeavesTheOutputs) {
  SetBbd({{"113872", "0", "0", "ACUTEMYOCARDIALINFARCTION"}});
  open_bbd_table();
  TraceCapture trace;
  FixedText<80> word("  PNEUMONIA ");
  FixedText<6> ern("123456");
  std::string attribute = "7";
  EXPECT_EQ(elookup(word, ern, attribute), 0);
  EXPECT_EQ(word.View(), "PNEUMONIA");
  EXPECT_EQ(ern.View(), "123456");
  EXPECT_EQ(attribute, "7");

  FixedText<80> blank("   ");
  EXPECT_EQ(elookup(blank, ern, attribute), 0);
  FixedText<80> hit("ACUTEMYOCARDIALINFARCTION");
  EXPECT_EQ(elookup(hit, ern, attribute), 1);

  auto lines = trace.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].event, "NOTFOUND");
  EXPECT_EQ(lines[0].line, 500);
  EXPECT_EQ(lines[0].key, "PNEUMONIA");
  EXPECT_EQ(lines[1].key, "");  // the empty key is looked up as such
  EXPECT_EQ(lines[2].event, "FOUND");
  EXPECT_EQ(lines[2].line, 495);
  EXPECT_EQ(lines[2].key, "ACUTEMYOCARDIALINFARCTION");
}

TEST_F(AccessTest, ElookupOnAClosedTableChangesNothing) {
  SetBbd({{"113872", "0", "0", "MI_"}});
  FixedText<80> word(" MI ");
  FixedText<6> ern("000000");
  std::string attribute;
  EXPECT_EQ(elookup(word, ern, attribute), 0);
  EXPECT_EQ(word.View(), " MI ");
  EXPECT_EQ(rows->ReadCount(DictTable::BBD), 0);  // elookup never opens BBD itself
}

TEST_F(AccessTest, TextKeysMatchExactlyUpToTheColumnWidth) {
  const std::string key80(80, 'K');
  SetBbd({
      {"000001", "0", "0", "CANCER PRIMARY SITE UNKNOWN"},
      {"000002", "0", "0", "CANCER"},
      {"000003", "0", "0", "CANCER"},  // repeated key: the first row is the one found
      {"000004", "0", "0", key80},
      {"000005", "0", "0", "HEART   "},  // trailing blanks of a stored key do not count
  });
  open_bbd_table();
  ASSERT_NE(seek_key_text("CANCER"), nullptr);
  EXPECT_EQ(seek_key_text("CANCER")->ERN.View(), "000002");
  EXPECT_EQ(seek_key_text("CANCER PRIMARY SITE UNKNOWN")->ERN.View(), "000001");
  EXPECT_EQ(seek_key_text("CANCER PRIMARY"), nullptr);  // no prefix match
  EXPECT_EQ(seek_key_text("cancer"), nullptr);          // letter case counts
  EXPECT_EQ(seek_key_text(" CANCER"), nullptr);         // leading blanks count
  EXPECT_EQ(seek_key_text("CANCER  ")->ERN.View(), "000002");
  EXPECT_EQ(seek_key_text(key80)->ERN.View(), "000004");
  EXPECT_EQ(seek_key_text(key80 + "K"), nullptr);  // longer than the column: nothing
  EXPECT_EQ(seek_key_text("HEART")->ERN.View(), "000005");
  EXPECT_EQ(table_row_count(DictTable::BBD), 4u);
}

TEST_F(AccessTest, EntriesAreFilledAsTheTablesHoldThem) {
  const std::string term80 = std::string(79, 'T') + "Z";
  SetBbd({{" 12345 ", " ", "   3", "TETANUS  "}, {"100001", "", "ABC", "RABIES"}});
  rows->SetRows(DictTable::DICT, {{"X__", "XRAY", "", "4", "101", "202"}, {"Y__", "Y", "7", "1.5", "x", "-2"}});
  rows->SetRows(DictTable::THESAUR, {{"HOME#P", "90000000000000000", "abc", "3", "", "4"}});
  rows->SetRows(DictTable::ERN, {{"094009", term80}, {"  77", " SEPSIS "}});
  open_dictionary_tables();

  const BbdEntry* tetanus = seek_key_text("TETANUS");
  ASSERT_NE(tetanus, nullptr);
  EXPECT_EQ(tetanus->ERN.View(), "12345");
  EXPECT_EQ(tetanus->ATTRIB.View(), "0");  // a blank attribute reads as "0"
  EXPECT_EQ(tetanus->QRYLEVEL, 3);
  // A QRYLEVEL that is no whole number reads as 0, and the key text is still there.
  const BbdEntry* rabies = seek_key_text("RABIES");
  ASSERT_NE(rabies, nullptr);
  EXPECT_EQ(rabies->QRYLEVEL, 0);
  EXPECT_EQ(rabies->KEYTXT.View(), "RABIES");
  EXPECT_EQ(rabies->ATTRIB.View(), "0");

  const DictEntry* x = seek_dictionary(DictTable::DICT, "X__");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->CATEGORY, 0);  // blank
  EXPECT_EQ(x->ATTRIB, 4);
  EXPECT_EQ(x->RULE1, 101);
  EXPECT_EQ(x->RULE2, 202);
  const DictEntry* y = seek_dictionary(DictTable::DICT, "Y__");
  EXPECT_EQ(y->CATEGORY, 7);
  EXPECT_EQ(y->ATTRIB, 0);
  EXPECT_EQ(y->RULE1, 0);
  EXPECT_EQ(y->RULE2, -2);
  // THESAUR numbers that are no whole numbers read as 0 too, and the row is still found.
  const DictEntry* home = seek_dictionary(DictTable::THESAUR, "HOME#P");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->CATEGORY, 0);
  EXPECT_EQ(home->ATTRIB, 3);
  EXPECT_EQ(home->RULE2, 4);

  FixedText<80> term;
  EXPECT_EQ(ern_text(94009, term), 1);
  EXPECT_EQ(term.View(), term80);  // 80 characters up to the last
  EXPECT_EQ(ern_text(77, term), 1);
  EXPECT_EQ(term.View(), "SEPSIS");
  EXPECT_EQ(seek_ern(77)->ERN.View(), "77");
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(AccessTest, LookupByKind) {
  rows->SetRows(DictTable::DICT, {{">A_", ">A", "7", "8", "0", "0"},
                                  {"AB_", "AB", "2", "1", "0", "0"},
                                  {"LONG", std::string(34, 'L'), "5", "0", "11", "12"}});
  rows->SetRows(DictTable::THESAUR, {{"HOME#P", "90000000000000000", "0", "0", "0", "0"}});
  rows->SetRows(DictTable::EXT_ERN, {{"999999"}, {"0"}, {"904428"}});

  Token t;
  t.word = ">A";
  EXPECT_EQ(lookup_by_kind(t, ' '), 1);  // >A seeks >A_: no ">" exception in DICT
  EXPECT_EQ(t.category, 7);
  EXPECT_EQ(t.attributes, 8u);
  EXPECT_EQ(rows->ReadCount(DictTable::DICT), 1);  // opened on first use

  t = Token{};
  t.word = " AB ";
  EXPECT_EQ(lookup_by_kind(t, ' '), 1);
  EXPECT_EQ(t.word.View(), "AB");

  t = Token{};
  t.word = "LONG";
  EXPECT_EQ(lookup_by_kind(t, ' '), 1);
  EXPECT_EQ(t.word.View(), std::string(32, 'L'));  // a LITERAL of 34 is cut to the token's 32
  EXPECT_EQ(t.rule1, 11);
  EXPECT_EQ(t.rule2, 12);

  Token miss;
  miss.word = " ZZZ ";
  miss.category = 42;
  EXPECT_EQ(lookup_by_kind(miss, ' '), 0);
  EXPECT_EQ(miss.word.View(), "ZZZ");  // trimmed, otherwise untouched
  EXPECT_EQ(miss.category, 42);

  Token place;
  place.word = "HOME";
  EXPECT_EQ(lookup_by_kind(place, 'P'), 1);
  EXPECT_EQ(place.word.View(), "90000000000000000");

  struct Case {
    const char* word;
    int found;
  } ext[] = {{"?", 1}, {"904428", 1}, {"094428", 0}, {"NOTANUMBER", 1 /* reads as 0 */}, {"12A", 1}, {"904429", 0}};
  for (const Case& c : ext) {
    Token e;
    e.word = c.word;
    EXPECT_EQ(lookup_by_kind(e, 'N'), c.found) << c.word;
    EXPECT_EQ(e.word.View(), c.word);  // kind N leaves the word as it is
  }
}

TEST_F(AccessTest, RuleTextErnAttributeAndQueryLevel) {
  rows->SetRows(DictTable::RULEDATA, {{"ABC12", "  HEART 5\n"}, {"DUE900", "DUE TO"}});
  rows->SetRows(DictTable::ERN, {{"113872", "ACUTE MYOCARDIAL INFARCTION"}, {"113873", "NOT IN BBD"}});
  SetBbd({{"113872", "5", "4100", "ACUTEMYOCARDIALINFARCTION"}});

  FixedText<120> rule;
  FixedText<80> term;
  std::string attribute = "x";
  int32_t level = -1;
  // Nothing is open yet: every look-up finds nothing.
  EXPECT_EQ(rule_text("ABC", 12, rule), 0);
  EXPECT_EQ(ern_text(113872, term), 0);
  EXPECT_EQ(ern_attribute("113872", attribute), 0);
  EXPECT_EQ(term_query_level("ACUTE MYOCARDIAL INFARCTION", level), 0);
  EXPECT_EQ(level, -1);

  open_dictionary_tables();
  EXPECT_EQ(rule_text("ABC", 12, rule), 1);
  EXPECT_EQ(rule.View(), "HEART 5");  // trimmed, the final line feed removed
  EXPECT_EQ(rule_text("DUE", 900, rule), 1);
  EXPECT_EQ(rule.View(), "DUE TO");
  EXPECT_EQ(rule_text("DUE", 901, rule), 0);

  EXPECT_EQ(ern_attribute("113872", attribute), 1);  // via ACUTEMYOCARDIALINFARCTION in BBD
  EXPECT_EQ(attribute, "5");
  EXPECT_EQ(ern_attribute("113873", attribute), 0);
  EXPECT_EQ(ern_attribute("999999", attribute), 0);
  EXPECT_EQ(term_query_level("ACUTE MYOCARDIAL INFARCTION", level), 1);
  EXPECT_EQ(level, 4100);
}

// The phrases of the table rewrites: the rule texts that rule_text gives for a word and a number
// of 900 or more (more than two characters). A text holds one of them when some such rule text
// stands in it anywhere.
TEST_F(AccessTest, TheTableRewritePhrasesOfAText) {
  struct Row {
    const char* word;
    int32_t number;
    const char* rule;
  } table[] = {
      {"DUE", 900, "DUE TO THE\n"}, {"DUE", 901, "DUE TO"},   {"AB", 902, "XY"},       {"CARDIAC", 101, "HEART 5"},
      {"W0", 900, "WIDOW MAKER"},   {"Z0", 99, "ZEBRA"},      {"GUN@I1", 1999, "0009"}, {"MOTOR", 1000, "MOTOR CAR"},
      {"TWO", 899, "TWELVE"},
  };
  std::vector<std::vector<std::string>> data;
  for (const Row& r : table) data.push_back({std::string(r.word) + std::to_string(r.number), r.rule});
  rows->SetRows(DictTable::RULEDATA, data);
  EXPECT_FALSE(detail::text_holds_rewrite_phrase("PNEUMONIA DUE TO SEPSIS"));  // not open yet
  open_dictionary_tables();

  struct Case {
    const char* text;
    bool holds;
  } cases[] = {
      {"PNEUMONIA DUE TO SEPSIS", true}, {"SEPSIS DUE TO THE", true}, {"DUE T", false},
      {"HEART 5 FAILURE", false},  // the rule text of a word rule (101)
      {"XY XY", false},            // two characters
      {"A WIDOW MAKER", true},      {"ZEBRA", false},            {"LOT 0009", true},
      {"MOTOR CAR CRASH", true},    {"TWELVE", false},           {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::text_holds_rewrite_phrase(c.text), c.holds) << c.text;

  // Texts made of pieces of the rule texts: the answer is that of a search for each rule text
  // that rule_text gives for a number of 900 or more.
  std::vector<std::string> phrases;
  for (const Row& r : table) {
    FixedText<120> rule;
    if (r.number >= 900 && rule_text(r.word, r.number, rule) == 1 && rule.Length() > 2) phrases.emplace_back(rule.View());
  }
  const std::string pieces[] = {"DUE", " TO", " THE", "WIDOW", " MAKER", "000", "9", "MOTOR", " CAR", " ", "X", "HEART 5"};
  std::mt19937 rng(61);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  for (int n = 0; n < 5000; ++n) {
    std::string text;
    for (int k = 0; k < 5; ++k) text += pieces[pick(rng)];
    bool holds = false;
    for (const std::string& p : phrases) holds = holds || text.find(p) != std::string::npos;
    ASSERT_EQ(detail::text_holds_rewrite_phrase(text), holds) << text;
  }
}

// The two indexes of the key texts that the position search asks, against their definitions over
// the keys: whether some key text ends with a text (exactly), and whether every run of up to three
// characters of a text occurs in some key text (characters folded into the classes of letters,
// digits, a few signs and the rest). Keys and texts of few characters, so that ends and runs meet,
// and keys that end alike in more than sixteen characters, which the order of the ends tells
// apart only by the characters before.
TEST_F(AccessTest, TheKeyTextsAnswerTheirEndsAndTheirRunsOfCharacters) {
  std::mt19937 rng(1207);
  auto text = [&rng](size_t fewest, size_t most) {
    std::string t;
    const size_t n = fewest + rng() % (most - fewest + 1);
    for (size_t i = 0; i < n; ++i) t.push_back("ABCDEFGH>_/9$"[rng() % 13]);
    return t;
  };
  const std::string end = "KLMNOPQRSTUVWXYZKL";  // alike in more than two blocks of eight
  std::vector<std::string> keys;
  std::vector<std::vector<std::string>> bbd;
  for (int k = 0; k < 80; ++k) {
    keys.push_back(k % 2 == 0 ? text(1, 9) : text(0, 3) + end);
    bbd.push_back({std::to_string(100000 + k), "0", "0", keys.back()});
  }
  SetBbd(bbd);
  open_bbd_table();
  auto classOf = [](char c) {
    const std::string_view signs = "_>/-&. '(),;:#*+!?";
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    const size_t s = signs.find(c);
    return s != std::string_view::npos ? 36 + static_cast<int>(s) : 63;
  };
  auto runIn = [&](std::string_view run, std::string_view key) {
    for (size_t i = 0; i + run.size() <= key.size(); ++i) {
      bool same = true;
      for (size_t j = 0; j < run.size() && same; ++j) same = classOf(run[j]) == classOf(key[i + j]);
      if (same) return true;
    }
    return false;
  };
  for (int c = 0; c < 4000; ++c) {
    const std::string t = c % 2 == 0 ? text(1, 6) : text(0, 2) + end.substr(rng() % 3);
    bool ends = false;
    for (const std::string& k : keys) ends = ends || (k.size() >= t.size() && k.compare(k.size() - t.size(), t.size(), t) == 0);
    ASSERT_EQ(detail::some_key_text_ends_with(t), ends) << t;
    bool held = true;
    const size_t run = std::min<size_t>(t.size(), 3);
    for (size_t i = 0; i + run <= t.size() && held; ++i) {
      bool inSome = false;
      for (const std::string& k : keys) inSome = inSome || runIn(std::string_view(t).substr(i, run), k);
      held = inSome;
    }
    ASSERT_EQ(detail::key_texts_may_hold(t), held) << t;
  }
}

TEST_F(AccessTest, OpeningReadsOnceAndClosingForgets) {
  SetBbd({{"113872", "0", "0", "MI_"}});
  EXPECT_FALSE(table_is_open(DictTable::BBD));
  open_dictionary_tables();
  open_bbd_table();
  EXPECT_EQ(rows->ReadCount(DictTable::BBD), 1);
  for (DictTable t : kDictTables) EXPECT_TRUE(table_is_open(t));
  EXPECT_EQ(table_row_count(DictTable::DICT), 0u);  // a missing table opens empty, silently
  EXPECT_TRUE(dialogs.requests.empty());

  close_bbd_table();
  EXPECT_FALSE(table_is_open(DictTable::BBD));
  EXPECT_EQ(seek_key_text("MI_"), nullptr);
  open_bbd_table();
  EXPECT_EQ(rows->ReadCount(DictTable::BBD), 2);
  EXPECT_NE(seek_key_text("MI_"), nullptr);
}

TEST_F(AccessTest, TableOfTheWrongLayoutOpensEmptyWithTheMessage) {
  TableData bad;
  bad.fieldNames = {"ERN", "KEYTXT"};
  bad.rows = {{"113872", "MI_"}};
  rows->SetTable(DictTable::BBD, bad);
  open_bbd_table();
  EXPECT_TRUE(table_is_open(DictTable::BBD));
  EXPECT_EQ(seek_key_text("MI_"), nullptr);
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  EXPECT_EQ(dialogs.Texts()[0], "File is not of the correct type, please reselect");
  open_bbd_table();  // an open table is not read again
  EXPECT_EQ(rows->ReadCount(DictTable::BBD), 1);
}

TEST(AccessBits, BitsAndLeapYears) {
  uint32_t flags = 0;
  set_bit(flags, 33, 1);
  EXPECT_EQ(flags, 2u);
  set_bit(flags, 4, 1);
  set_bit(flags, 1, 0);
  EXPECT_EQ(flags, 16u);
  EXPECT_EQ(bit_is_set(flags, 4), 1);
  EXPECT_EQ(bit_is_set(flags, 36), 1);
  EXPECT_EQ(bit_is_set(flags, 3), 0);
  int32_t certFlags = 0;
  set_bit(certFlags, 31, 1);
  EXPECT_EQ(bit_is_set(certFlags, 31), 1);

  struct Year {
    int year;
    bool leap;
  } years[] = {{1900, false}, {2000, true}, {2004, true}, {2100, false}, {2003, false}};
  for (const Year& y : years) EXPECT_EQ(is_leap_year(y.year), y.leap) << y.year;
}

TEST(AccessText, TrimAndWholeNumbers) {
  FixedText<10> t("  AB C  ");
  EXPECT_EQ(trim(t).View(), "AB C");
  std::string s = "\tX ";
  EXPECT_EQ(trim(s), "\tX");  // blanks only

  struct Case {
    const char* text;
    bool whole;
    int32_t value;
  } cases[] = {{" 12 ", true, 12}, {"-7", true, -7}, {"+3", true, 3}, {"", false, 0},
               {"1.5", false, 0},  {"12A", false, 0}, {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN}};
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(ParseWholeNumber(c.text, v), c.whole) << c.text;
    if (c.whole) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace plox
