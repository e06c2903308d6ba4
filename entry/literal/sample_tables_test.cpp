// The sample dictionary of the source tree: it loads, it keeps the promises its README makes,
// and the engine's look-ups work against it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/coded_entity.h"
#include "entry/literal/literal_test_support.h"
#include "entry/literal/place_interval.h"

namespace plox {
namespace {

class SampleTablesTest : public testing_support::DictionaryTest {
 protected:
  SampleTablesTest() { UseSampleTables(); }

  static TableData Read(DictTable t) {
    TextTableRowSource source;
    TableData data;
    RowReadResult r = source.ReadTable(std::filesystem::path(PLOX_SOURCE_DIR) / "sample" / "tables", t, data);
    EXPECT_EQ(r.status, RowReadResult::kRead) << dictionary_file_name(t) << ": " << r.message;
    return data;
  }
};

TEST_F(SampleTablesTest, EveryTableLoadsWithoutAMessage) {
  open_dictionary_tables();
  for (DictTable t : kDictTables) {
    EXPECT_TRUE(table_is_open(t));
    EXPECT_GT(table_row_count(t), 5u) << dictionary_file_name(t);
    // No key is repeated: every row can be found.
    EXPECT_EQ(table_row_count(t), Read(t).rows.size()) << dictionary_file_name(t);
  }
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(SampleTablesTest, DataKeepsItsRules) {
  TableData thesaur = Read(DictTable::THESAUR);
  for (const auto& row : thesaur.rows)
    for (const char* f : {"CATEGORY", "ATTRIB", "RULE1", "RULE2"}) {
      int32_t v = 0;
      EXPECT_TRUE(ParseWholeNumber(row[static_cast<size_t>(thesaur.FieldIndex(f))], v)) << row[0] << " " << f;
    }

  // Rewrite rows <word>900, 901, ... without gaps, each with its THESAUR #R row.
  std::set<std::string> keys;
  for (const auto& row : Read(DictTable::RULEDATA).rows) keys.insert(row[0]);
  open_thesaur_table();
  for (const std::string& k : keys) {
    const size_t digits = k.find_first_of("0123456789");
    if (digits == std::string::npos || k.find('@') != std::string::npos) continue;
    const int n = std::stoi(k.substr(digits));
    if (n < 900) continue;
    const std::string word = k.substr(0, digits);
    for (int m = 900; m < n; ++m) EXPECT_TRUE(keys.count(word + std::to_string(m))) << k << " has a gap at " << m;
    EXPECT_NE(seek_dictionary(DictTable::THESAUR, k + "#R"), nullptr) << k;
  }

  // Connective and punctuation words are in DICT with category 0.
  open_dict_table();
  for (const char* w : {"AND", "WITH", "OR", "OF", "TO", "DUE1", "DUE2", "SEC2", "AND2", "COMMA", "DOT", "DASH",
                        "SLASH", "SEMCOL", "(", ")"}) {
    Token t;
    t.word = w;
    ASSERT_EQ(lookup_by_kind(t, ' '), 1) << w;
    EXPECT_EQ(t.category, 0) << w;
    EXPECT_EQ(t.word.View(), w);
  }

  // Place weights have seventeen digits, letter weights eighteen.
  for (const auto& row : thesaur.rows) {
    const std::string& key = row[0];
    const std::string& literal = row[1];
    const std::string kind = key.size() > 2 ? key.substr(key.size() - 2) : std::string();
    if (kind == "#P") {
      EXPECT_EQ(literal.size(), 17u) << key;
    } else if (kind == "#X") {
      EXPECT_EQ(literal.size(), 18u) << key;
    }
  }
}

TEST_F(SampleTablesTest, TermLookUps) {
  open_dictionary_tables();
  struct Case {
    const char* phrase;
    const char* ern;
    const char* after;
  } cases[] = {
      {"ACUTE MYOCARDIAL INFARCTION", "113872", "ACUTE MYOCARDIAL INFARCTION"},
      {"MI", "113874", "MI"},
      {"SMALL BOWEL OBSTRUCTION", "106000", "BOWELOBSTRUCTION"},
      {"METASTATIC CARCINOMA", "094300", "MCARCINOMA"},
      {"SUICIDE", "905100", "SUI"},
      {"PENDING INVESTIGATION", "900276", "PENDING INVESTIGATION"},
      {"CEREBRAL HEMORRHAGE", "107510", "CEREBROHEMORRHAGE"},
      {"CORONARY ARTERY DISEASE", "107200", "CORONARYARTERIODISEASE"},
      {"SELF ADMINISTERED", "905102", ">SA_"},
      {"RF", "999999", "RF"},
  };
  for (const Case& c : cases) {
    FixedText<499> phrase(c.phrase);
    FixedText<6> ern;
    std::string attribute = "0";
    LookupTerm(phrase, ern, attribute);
    EXPECT_EQ(ern.View(), c.ern) << c.phrase;
    EXPECT_EQ(phrase.View(), c.after) << c.phrase;
  }

  std::string attribute;
  EXPECT_EQ(ern_attribute("094200", attribute), 1);  // LUNG CANCER via LUNGCANCER
  EXPECT_EQ(attribute, "5");
  EXPECT_EQ(ern_attribute("120001", attribute), 1);
  EXPECT_EQ(attribute, "0");  // a blank ATTRIB
  int32_t level = 0;
  EXPECT_EQ(term_query_level("ANTHRAX", level), 1);
  EXPECT_EQ(bit_is_set(level, 0), 1);  // a rare cause

  Token synonym;
  synonym.word = "RENAL";
  EXPECT_EQ(lookup_by_kind(synonym, 'S'), 1);
  EXPECT_EQ(synonym.word.View(), "KIDNEY");
  Token unit;
  unit.word = "WEEKS";
  EXPECT_EQ(lookup_by_kind(unit, 'T'), 1);
  EXPECT_EQ(unit.attributes, 3u);
  Token ext;
  ext.word = "904428";
  EXPECT_EQ(lookup_by_kind(ext, 'N'), 1);
  FixedText<120> rule;
  EXPECT_EQ(rule_text("GUNSHOT@I11", 999, rule), 1);
  EXPECT_EQ(rule.View(), "0009");
}

TEST_F(SampleTablesTest, PlacesAndCodedEntities) {
  struct Case {
    const char* text;
    int mode;
    int expected;
  } cases[] = {
      {"HOME", 0, 'A'},           {"(RESIDENCE)", 0, 'A'},        {"NURSING HOME", 0, 'A'},
      {"NURSINGHOME", 0, 'C'},    {"FIRE STATION", 0, 'P'},       {"FIRE STATION", 1, 'O'},
      {"I-95", 0, 'K'},           {"RAILROAD CROSSING", 0, 'G'},  {"ROAD NEAR RAIL YARD", 0, 'K'},
      {"FARM STORE", 0, 'B'},     {"OTHER BUILDING", 0, 'O'},     {"SOMEWHERE", 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(place_of_injury_category(c.text, c.mode), c.expected) << c.text;

  open_ern_table();
  const std::string field = "113872&772*?" + std::string(288, ' ') + "905000";
  auto entries = coded_entity_entries(field, ern_table_lookup());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].entityText, "ACUTE MYOCARDIAL INFARCTION");
  EXPECT_EQ(entries[0].duration.View(), "772");
  EXPECT_EQ(entries[1].line, 10);
  EXPECT_EQ(entries[2].entityText, "FALL");
  EXPECT_EQ(entries[2].line, 13);
}

}  // namespace
}  // namespace plox
