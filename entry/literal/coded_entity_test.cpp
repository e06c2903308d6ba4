#include "entry/literal/coded_entity.h"

#include <gtest/gtest.h>

#include <string>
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

struct Entry {
  int group;  // 0-11, or -1 for the injury part
  const char* entity;
  const char* code;
};

CodedEntityField Write(const std::vector<Entry>& entries) {
  CodedEntityWriter w;
  for (const Entry& e : entries) {
    if (e.group < 0)
      w.AddInjury(e.entity);
    else
      w.Add(e.group, e.entity, e.code);
  }
  return w.Field();
}

TEST(CodedEntityString, WrittenAndReadBackEntryByEntry) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    const char* part1;
    const char* read;
  } cases[] = {
      {"nothing coded", {}, "", ""},
      {"lines Ia and Ic", {{0, "113872", ""}, {2, "093870", ""}}, "113872//093870", "1/1 N:113872|3/1 N:093870|"},
      {"two lines and Part II",
       {{0, "113872", ""}, {0, "102311", ""}, {1, "093870", ""}, {1, "110200", ""}, {9, "108748", ""}},
       "113872;102311/093870;110200*108748",
       "1/1 N:113872|1/2 N:102311|2/1 N:093870|2/2 N:110200|10/1 N:108748|"},
      {"Part II after an empty group", {{1, "113872", ""}, {9, "108748", ""}}, "/113872*108748",
       "2/1 N:113872|10/1 N:108748|"},
      {"second Part II group", {{9, "113872", ""}, {10, "108748", ""}}, "*113872/108748",
       "10/1 N:113872|11/1 N:108748|"},
      {"modifier", {{0, "113872", "772"}, {0, "102311&703", ""}, {0, "094200&772", "001"}},
       "113872&772;102311&703;094200&772", "1/1 N:113872&772|1/2 N:102311&703|1/3 N:094200&772|"},
      {"uncoded text", {{0, "FALL OFF LADER", ""}}, "FALL OFF LADER", "1/1 T:FALL OFF LADER|"},
      {"digits then letters", {{0, "123456ABC", ""}}, "123456ABC", "1/1 N:123456|1/1 T:ABC|"},
      {"digits with a blank", {{0, "12345 6", ""}}, "12345 6", "1/1 T:12345 6|"},
      {"unknown primary", {{0, "?", ""}, {0, "094200", ""}}, "?;094200", "1/1 ?:?|1/2 N:094200|"},
      {"injury part", {{0, "113872", ""}, {-1, "905000", ""}, {-1, "FELL FROM ROOF", ""}}, "113872",
       "1/1 N:113872|13/1 N:905000|13/2 T:FELL FROM ROOF|"},
  };
  for (const Case& c : cases) {
    CodedEntityWriter w;
    for (const Entry& e : c.entries) {
      if (e.group < 0)
        w.AddInjury(e.entity);
      else
        w.Add(e.group, e.entity, e.code);
    }
    EXPECT_EQ(w.Part1(), c.part1) << c.name;
    CodedEntityField field = w.Field();
    EXPECT_EQ(field.Length(), kCodedEntityWidth) << c.name;  // blanks where nothing is coded
    EXPECT_EQ(Describe(read_coded_entities(field)), c.read) << c.name;
  }
  // A text entry keeps its characters as they stand, up to its separator or the end of its part.
  auto entries = read_coded_entities(Write({{0, "FALL OFF LADER", ""}, {-1, "FELL", ""}}));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].code, "FALL OFF LADER" + std::string(299 - 14, ' '));
  EXPECT_EQ(entries[1].code, "FELL" + std::string(56, ' '));
}

TEST(CodedEntityString, SeparatorCleanUp) {
  struct Case {
    const char* raw;
    const char* clean;
  } part1[] = {
      {"a;b;/c;d;////////*e;///", "a;b/c;d*e"},
      {"a;;;b;/", "a;b"},
      {";/;/a;/", "//a"},  // empty lines before the first entry still count
      {"a;//b;/", "a//b"},
      {"*/", ""},
  };
  for (const Case& c : part1) {
    std::string t = c.raw;
    clean_coded_part1(t);
    EXPECT_EQ(t, c.clean) << c.raw;
  }
  Case part2[] = {{";;905000;", "905000"}, {"; 905000;;000008;", "905000;;000008"}, {";", ""}, {"", ""}};
  for (const Case& c : part2) {
    std::string t = c.raw;
    clean_coded_part2(t);
    EXPECT_EQ(t, c.clean) << c.raw;
  }
}

TEST(CodedEntityString, LimitsOfThePartsAndOfTheReader) {
  // Part 1 is written up to character 299 but read only up to 298: a number cut there is text.
  CodedEntityField cut = Write({{0, std::string(293, 'X').c_str(), ""}, {0, "123456", ""}});
  EXPECT_EQ(cut.View().substr(294, 6), "123456");
  auto entries = read_coded_entities(cut);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].kind, CodedEntryKind::kText);
  EXPECT_EQ(entries[1].code, "12345");

  // Part 1 beyond 300 characters is not stored.
  CodedEntityField longer = Write({{0, std::string(320, 'Y').c_str(), ""}, {-1, "905000", ""}});
  EXPECT_EQ(longer.View().substr(295, 10), "YYYYY90500");
  entries = read_coded_entities(longer);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].code, std::string(299, 'Y'));
  EXPECT_EQ(entries[1].line, 13);

  // Part 2 keeps 60 characters.
  CodedEntityWriter w;
  for (int i = 0; i < 4; ++i) w.AddInjury("ABCDEFGHIJKLMNOPQRST");
  CodedEntityField injury = w.Field();
  EXPECT_EQ(injury.View().substr(300), std::string("ABCDEFGHIJKLMNOPQRST;ABCDEFGHIJKLMNOPQRST;ABCDEFGHIJKLMNOPQR"));

  // Readers stop after 30 entries.
  CodedEntityWriter many;
  for (int i = 0; i < 35; ++i) many.Add(i / 12, std::to_string(100000 + i));
  entries = read_coded_entities(many.Field());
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
