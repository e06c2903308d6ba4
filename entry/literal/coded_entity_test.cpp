#include "entry/literal/coded_entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "entry/literal/literal_test_support.h"

namespace plox {
namespace {

// line/position kind code [&modifier], one entry after the other (a text without the blanks
// that follow it up to its separator).
std::string Describe(const std::vector<CodedEntry>& entries) {
  std::string out;
  for (const CodedEntry& e : entries) {
    out += std::to_string(e.line) + "/" + std::to_string(e.position) + " ";
    out += e.kind == CodedEntryKind::kNumber ? "N:" : (e.kind == CodedEntryKind::kUnknownPrimary ? "?:" : "T:");
    std::string code = e.code;
    while (!code.empty() && code.back() == ' ') code.pop_back();
    out += code;
    if (e.HasModifier()) out += "&" + e.modifier;
    out += "|";
  }
  return out;
}

// A field of 360 characters: part 1 from 0, part 2 from 300, blanks elsewhere.
CodedEntityField Field(std::string_view part1, std::string_view part2 = {}) {
  std::string f(kCodedEntityWidth, ' ');
  f.replace(0, std::min(part1.size(), kCodedPart1Width), part1.substr(0, kCodedPart1Width));
  f.replace(kCodedPart2Start, std::min(part2.size(), kCodedPart2Width), part2.substr(0, kCodedPart2Width));
  return CodedEntityField(f);
}

TEST(CodedEntityString, ReadEntryByEntry) {
  struct Case {
    const char* name;
    const char* part1;
    const char* part2;
    const char* read;
  } cases[] = {
      {"nothing coded", "", "", ""},
      {"lines Ia and Ic", "113872//093870", "", "1/1 N:113872|3/1 N:093870|"},
      {"two lines and Part II", "113872;102311/093870;110200*108748", "",
       "1/1 N:113872|1/2 N:102311|2/1 N:093870|2/2 N:110200|10/1 N:108748|"},
      {"Part II after an empty group", "/113872*108748", "", "2/1 N:113872|10/1 N:108748|"},
      {"second Part II group", "*113872/108748", "", "10/1 N:113872|11/1 N:108748|"},
      {"modifier", "113872&772;102311&703;094200&772", "",
       "1/1 N:113872&772|1/2 N:102311&703|1/3 N:094200&772|"},
      {"uncoded text", "FALL OFF LADER", "", "1/1 T:FALL OFF LADER|"},
      {"digits then letters", "123456ABC", "", "1/1 N:123456|1/1 T:ABC|"},
      {"digits with a blank", "12345 6", "", "1/1 T:12345 6|"},
      {"unknown primary", "?;094200", "", "1/1 ?:?|1/2 N:094200|"},
      {"injury part", "113872", "905000;FELL FROM ROOF", "1/1 N:113872|13/1 N:905000|13/2 T:FELL FROM ROOF|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(read_coded_entities(Field(c.part1, c.part2))), c.read) << c.name;
  // A text entry keeps its characters as they stand, up to its separator or the end of its part.
  auto entries = read_coded_entities(Field("FALL OFF LADER", "FELL"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].code, "FALL OFF LADER" + std::string(299 - 14, ' '));
  EXPECT_EQ(entries[1].code, "FELL" + std::string(56, ' '));
}

TEST(CodedEntityString, SeparatorCleanUp) {
  struct Case {
    const char* raw;
    const char* clean;
  } part1[] = {
      {"a;b;/c;d;////////*e;///", "a;b/c;d*e///"},
      {"a;;;b;/", "a;b/"},
      {";/;/a;/", "//a/"},  // empty lines before the first entry still count
      {"a;//b;/", "a//b/"},
      {"*/", "*/"},
  };
  for (const Case& c : part1) {
    std::string t = c.raw;
    clean_coded_separators(t);
    EXPECT_EQ(t, c.clean) << c.raw;
  }
  Case part2[] = {{";;905000;", "905000"}, {"; 905000;;000008;", "905000;;000008"}, {";", ""}, {"", ""}};
  for (const Case& c : part2) {
    std::string t = c.raw;
    clean_coded_part2(t);
    EXPECT_EQ(t, c.clean) << c.raw;
  }
}

// The clean-up as the replacements describe it, one after the other until nothing changes: the
// reference that the one-pass clean-up is checked against.
std::string CleanedByReplacements(std::string text) {
  static constexpr std::string_view kCleanUps[][2] = {{"/*", "*"}, {";*", "*"}, {"/;", "/"}, {";/", "/"}, {";;", ";"}};
  std::string before;
  do {
    before = text;
    for (const auto& c : kCleanUps) {
      for (size_t at = text.find(c[0]); at != std::string::npos; at = text.find(c[0]))
        text.replace(at, c[0].size(), c[1]);
    }
  } while (text != before);
  return text;
}

TEST(CodedEntityString, SeparatorCleanUpAsTheReplacementsMakeIt) {
  std::mt19937 rng(61);
  // Separators, the stars before the injury part, and the characters of numbers and texts.
  constexpr std::string_view kCharacters = "/;*;/;1&A ";
  std::uniform_int_distribution<size_t> pick(0, kCharacters.size() - 1);
  std::uniform_int_distribution<size_t> length(0, 40);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (size_t k = length(rng); k > 0; --k) text.push_back(kCharacters[pick(rng)]);
    std::string cleaned = text;
    clean_coded_separators(cleaned);
    ASSERT_EQ(cleaned, CleanedByReplacements(text)) << text;
  }
}

TEST(CodedEntityString, LimitsOfTheReader) {
  // Part 1 is written up to character 299 but read only up to 298: a number cut there is text.
  auto entries = read_coded_entities(Field(std::string(293, 'X') + ";123456"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].kind, CodedEntryKind::kText);
  EXPECT_EQ(entries[1].code, "12345");

  // Readers stop after 30 entries.
  std::string many;
  for (int i = 0; i < 35; ++i) many += std::to_string(100000 + i) + (i % 12 == 11 ? "/" : ";");
  entries = read_coded_entities(Field(many.substr(0, 299)));
  ASSERT_EQ(entries.size(), 30u);
  EXPECT_EQ(entries[29].code, "100029");
  EXPECT_EQ(entries[29].line, 3);
}

TEST(CodedEntityString, RawTexts) {
  struct Case {
    std::string text;
    const char* read;
  } cases[] = {
      {"&772;113872", "1/2 N:113872|"},                      // a code with no entry before it is skipped
      {"113872&77", "1/1 N:113872&77|"},                     // a code cut by the end of the part
      {std::string("113872\0ZZZZ;999", 15), "1/1 N:113872|"},  // a NUL ends part 1
      {"A\nB;C", "1/1 T:A|1/1 T:B|1/2 T:C|"},
      {"  \n ", ""},
      {std::string(300, ' ') + "905000;000017", "13/1 N:905000|13/2 N:000017|"},
      {std::string(293, ' ') + "123456X905000", "1/1 N:123456|13/1 N:905000|"},  // 299 is never read
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(read_coded_entities(c.text)), c.read) << c.text;
}

TEST(CodedEntityString, EntriesWithTheirTexts) {
  ErnTermLookup lookup = [](int32_t number, std::string& term) {
    if (number != 113872) return false;
    term = "ACUTE MYOCARDIAL INFARCTION";
    return true;
  };
  auto entries = coded_entity_entries("113872&772;123456;?/ EXTERNAL CAUSE ;FALL OFF LADER", lookup);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].entityText, "ACUTE MYOCARDIAL INFARCTION");
  EXPECT_EQ(entries[0].ern.View(), "113872");
  EXPECT_EQ(entries[0].duration.View(), "772");
  EXPECT_EQ(entries[1].entityText, "CAUSE NOT FOUND IN DICTIONARY");
  EXPECT_EQ(entries[1].ern.View(), "999999");
  EXPECT_EQ(entries[2].entityText, "CANCER PRIMARY SITE UNKNOWN");
  EXPECT_EQ(entries[2].ern.View(), "");
  EXPECT_EQ(entries[2].position, 3);
  EXPECT_EQ(entries[3].entityText, "EXTERNAL CAUSE");
  EXPECT_EQ(entries[3].ern.View(), "EXTERN");
  EXPECT_EQ(entries[3].line, 2);
  EXPECT_EQ(entries[4].entityText, "FALL OFF LADER");
  EXPECT_EQ(entries[4].ern.View(), "999999");
}

class CodedEntityTableTest : public testing_support::DictionaryTest {};

TEST_F(CodedEntityTableTest, TermsComeFromTheErnTable) {
  rows->SetRows(DictTable::ERN, {{"094200", "LUNG CANCER"}});
  open_ern_table();
  auto entries = coded_entity_entries("094200;094201", ern_table_lookup());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].entityText, "LUNG CANCER");
  EXPECT_EQ(entries[1].ern.View(), "999999");
}

}  // namespace
}  // namespace plox
