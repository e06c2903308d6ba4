// Dictionary look-ups through the record-file class: exact keys, the entries filled from a hit,
// numbers that are not numbers, and where the table stands after a miss.
#include <gtest/gtest.h>

#include <string>

#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox {
namespace {

using tables_testing::BuildTable;
using tables_testing::FieldsOf;
using tables_testing::TagsOf;

class LookupTest : public tables_testing::TableTest {
 protected:
  void SetUp() override {
    const std::string k80(80, 'K');
    BuildTable(tables() / "BBD.DBF", FieldsOf<BBD_TBL>(),
               {{"000124", "5", "3", "CANCER PRIMARY SITE UNKNOWN"},
                {"000123", "1", "2", "CANCER"},
                {"000200", "", "", "MI_"},
                {"000300", " ", "1.5", k80}},
               TagsOf<BBD_TBL>());
    BuildTable(tables() / "DICT.DBF", FieldsOf<DICT_TBL>(),
               {{"OR_", "OR", "", "5", "6", "7"}, {"AND", "AND", "1", "2", "3", "4"}}, TagsOf<DICT_TBL>());
    BuildTable(tables() / "THESAUR.DBF", FieldsOf<THESAUR_TBL>(),
               {{"HOME#P", "12345678901234567", "x", "2", "-3", ""}}, TagsOf<THESAUR_TBL>());
    BuildTable(tables() / "ERN.DBF", FieldsOf<ERN_TBL>(), {{"7", "SEVEN"}, {"123", std::string(80, 'T')}},
               TagsOf<ERN_TBL>());
    BuildTable(tables() / "EXT_ERN.DBF", FieldsOf<EXT_ERN_TBL>(), {{"900001"}, {"*", "900002"}},
               TagsOf<EXT_ERN_TBL>());
    BuildTable(tables() / "RULEDATA.DBF", FieldsOf<RULE_TBL>(),
               {{"A900", "  B C  "}, {std::string(35, 'R'), std::string(120, 'X')}}, TagsOf<RULE_TBL>());
    BuildTable(tables() / "EMPTYD.DBF", FieldsOf<DICT_TBL>(), {}, TagsOf<DICT_TBL>());
  }
};

TEST_F(LookupTest, AHitFillsTheEntryFromItsRow) {
  TVorelFile bbd(code, "BBD", tables(), kBbdFile);
  ASSERT_TRUE(bbd.IsOpen());
  struct BbdCase {
    std::string key;
    int result;
    const char* ern;
    const char* attrib;
    int32_t level;
  };
  const BbdCase bbdCases[] = {
      {"CANCER", 0, "000123", "1", 2},  // not the longer key that begins with it
      {"CANCER PRIMARY SITE UNKNOWN", 0, "000124", "5", 3},
      {"MI_", 0, "000200", "0", 0},                   // blank ATTRIB and QRYLEVEL
      {std::string(80, 'K'), 0, "000300", "0", 0},    // a key of the full width; 1.5 is no whole number
      {"CANCE", -1, "", "", 0},
      {"cancer", -1, "", "", 0},                      // letter case counts
      {std::string(81, 'K'), -1, "", "", 0},          // longer than the column: never cut
  };
  for (const BbdCase& c : bbdCases) {
    SCOPED_TRACE(c.key);
    BbdEntry e;
    e.ERN = "OLD";
    ASSERT_EQ(bbd.LookupKeyText(e, c.key), c.result);
    if (c.result != 0) {
      EXPECT_EQ(e.ERN, "OLD");
      continue;
    }
    EXPECT_EQ(e.ERN, c.ern);
    EXPECT_EQ(e.ATTRIB, c.attrib);
    EXPECT_EQ(e.QRYLEVEL, c.level);
    EXPECT_EQ(e.KEYTXT, c.key);
  }

  TVorelFile dict(code, "DICT", tables(), kDictFile);
  TVorelFile thesaur(code, "THESAUR", tables(), kThesaurFile);
  DictEntry d;
  ASSERT_EQ(dict.LookupDictionary(d, "OR_"), 0);
  EXPECT_EQ(d.LITERAL, "OR");
  EXPECT_EQ(d.CATEGORY, 0);  // blank
  EXPECT_EQ(d.ATTRIB, 5);
  EXPECT_EQ(d.RULE1, 6);
  EXPECT_EQ(d.RULE2, 7);
  // A thesaurus number that is not a whole number reads as 0 too, and the others are read.
  ASSERT_EQ(thesaur.LookupDictionary(d, "HOME#P"), 0);
  EXPECT_EQ(d.LITERAL, "12345678901234567");
  EXPECT_EQ(d.CATEGORY, 0);
  EXPECT_EQ(d.ATTRIB, 2);
  EXPECT_EQ(d.RULE1, -3);
  EXPECT_EQ(d.RULE2, 0);
  EXPECT_EQ(thesaur.LookupDictionary(d, "HOME"), -1);

  TVorelFile ern(code, "ERN", tables(), kErnFile);
  ErnEntry en;
  ASSERT_EQ(ern.LookupErn(en, 123), 0);
  EXPECT_EQ(en.ERN, "123");
  EXPECT_EQ(en.TERM, std::string(80, 'T'));
  EXPECT_EQ(ern.LookupErn(en, 8), -1);

  xbase::Code4 writable;  // BBD and ERN left this context read-only
  TVorelFile ext(writable, "EXT_ERN", tables(), kExtErnFile);
  ExtErnEntry x;
  ASSERT_EQ(ext.LookupExtErn(x, 900001), 0);
  EXPECT_EQ(x.ERN, "900001");
  EXPECT_EQ(ext.Count(kCountLive), 2);  // the table's row count, deleted row included
  EXPECT_EQ(ext.Pack(), 0);
  EXPECT_EQ(ext.Count(kCountLive), 1);

  TVorelFile rule(code, "RULEDATA", tables(), kRuleFile);
  RuleEntry re;
  ASSERT_EQ(rule.LookupRule(re, "A900"), 0);
  EXPECT_EQ(re.KEY, "A900");
  EXPECT_EQ(re.RULE, "B C");
  ASSERT_EQ(rule.LookupRule(re, std::string(35, 'R')), 0);
  EXPECT_EQ(re.RULE, std::string(120, 'X'));
  EXPECT_EQ(rule.LookupRule(re, "A90"), -1);
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(LookupTest, AMissLeavesTheTableWhereItStood) {
  TVorelFile dict(code, "DICT", tables(), kDictFile);
  DictEntry d;
  ASSERT_EQ(dict.LookupDictionary(d, "AND"), 0);
  const long row = xbase::d4recNo(dict.Data());
  d.LITERAL = "UNTOUCHED";
  EXPECT_EQ(dict.LookupDictionary(d, "NOR"), -1);
  EXPECT_EQ(d.LITERAL, "UNTOUCHED");
  EXPECT_EQ(xbase::d4recNo(dict.Data()), row);
  EXPECT_EQ(dict.LookupDictionary(d, "OR_"), 0);

  TVorelFile empty(code, "EMPTYD", tables(), kDictFile);
  d.LITERAL = "UNTOUCHED";
  EXPECT_EQ(empty.LookupDictionary(d, "OR_"), -1);
  EXPECT_EQ(d.LITERAL, "UNTOUCHED");

  // Each object serves its own kind only: another kind answers 0 and fills nothing.
  BbdEntry b;
  RuleEntry r;
  ErnEntry e;
  ExtErnEntry x;
  EXPECT_EQ(dict.LookupKeyText(b, "CANCER"), 0);
  EXPECT_EQ(dict.LookupRule(r, "A900"), 0);
  EXPECT_EQ(dict.LookupErn(e, 7), 0);
  EXPECT_EQ(dict.LookupExtErn(x, 900001), 0);
  EXPECT_TRUE(b.ERN.Empty() && r.KEY.Empty() && e.ERN.Empty() && x.ERN.Empty());
}

TEST(PadKeyTest, BlanksUpToTheWidthAndNeverACut) {
  EXPECT_EQ(TVorelFile::PadKey("OR", 5), "OR   ");
  EXPECT_EQ(TVorelFile::PadKey("CANCER", 6), "CANCER");
  EXPECT_EQ(TVorelFile::PadKey("CANCERS", 6), "CANCERS");
  EXPECT_EQ(TVorelFile::PadKey("", 3), "   ");
}

}  // namespace
}  // namespace plox
