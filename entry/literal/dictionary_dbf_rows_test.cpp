// The sample dictionary as FoxPro tables (built by plox_build_tables): every row found through
// the record-file class and through the dictionary module with the DBF row source, and the row
// source's answers for missing, deleted and wrong tables.
#include "entry/literal/dictionary_dbf_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/platform/paths.h"
#include "common/platform/test_folder.h"
#include "common/tables/FieldText.h"
#include "common/tables/clsVorelFile.h"
#include "entry/literal/access.h"
#include "entry/literal/literal_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

const fs::path kTextTables = fs::path(PLOX_SOURCE_DIR) / "sample" / "tables";
const fs::path kBuiltTables = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";

TableData ReadText(DictTable t) {
  TextTableRowSource source;
  TableData data;
  EXPECT_EQ(source.ReadTable(kTextTables, t, data).status, RowReadResult::kRead) << dictionary_file_name(t);
  return data;
}

// The text of field `name` in `row`.
const std::string& Value(const TableData& d, const std::vector<std::string>& row, const char* name) {
  return row[static_cast<size_t>(d.FieldIndex(name))];
}

int32_t Number(const std::string& text) { return WholeNumberOrZero(text); }

class SampleDbfTest : public testing_support::DictionaryTest {
 protected:
  // Each test reads its own copy of the built tables: the tables open exclusively, and the tests
  // run side by side.
  void SetUp() override {
    ASSERT_TRUE(folder_holds_dbf_tables(kBuiltTables)) << "run the plox_sample_tables target";
    fs::copy(kBuiltTables, copy_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    kDbfTables = copy_.path();
  }
  TestFolder copy_;
  fs::path kDbfTables;  // the copy
};

TEST_F(SampleDbfTest, TheRowSourceReadsWhatTheTextTablesHold) {
  RecordFileRowSource dbf;
  for (DictTable t : kDictTables) {
    SCOPED_TRACE(dictionary_file_name(t));
    const TableData text = ReadText(t);
    TableData read;
    ASSERT_EQ(dbf.ReadTable(kDbfTables, t, read).status, RowReadResult::kRead);
    ASSERT_EQ(read.rows.size(), text.rows.size());
    for (size_t r = 0; r < read.rows.size(); ++r) {
      for (const FieldLayout& f : dictionary_layout(t).fields) {
        const std::string& want = Value(text, text.rows[r], f.name);
        const std::string& got = Value(read, read.rows[r], f.name);
        if (f.type == 'N') {
          EXPECT_EQ(Number(got), Number(want)) << f.name << " row " << r;
        } else {
          EXPECT_EQ(got, want) << f.name << " row " << r;
        }
      }
    }
  }
}

TEST_F(SampleDbfTest, EveryRowIsFoundThroughTheRecordFileClass) {
  xbase::Code4 code;
  const struct {
    DictTable table;
    int kind;
    const char* key;
  } tables[] = {{DictTable::BBD, kBbdFile, "KEYTXT"},     {DictTable::DICT, kDictFile, "SUBDICT"},
                {DictTable::ERN, kErnFile, "ERN"},         {DictTable::EXT_ERN, kExtErnFile, "ERN"},
                {DictTable::RULEDATA, kRuleFile, "KEY"},   {DictTable::THESAUR, kThesaurFile, "SUBDICT"}};
  for (const auto& t : tables) {
    SCOPED_TRACE(dictionary_file_name(t.table));
    TVorelFile file(code, kDbfTables, t.kind);
    ASSERT_EQ(file.Open(dictionary_file_name(t.table)), 0);
    const TableData text = ReadText(t.table);
    std::set<std::string> seen;  // a repeated key finds its first row
    for (const auto& row : text.rows) {
      const std::string& key = Value(text, row, t.key);
      if (!seen.insert(key).second) continue;
      SCOPED_TRACE(key);
      switch (t.table) {
        case DictTable::BBD: {
          BbdEntry e;
          ASSERT_EQ(file.LookupKeyText(e, key), 0);
          EXPECT_EQ(e.ERN, Value(text, row, "ERN"));
          const std::string& attrib = Value(text, row, "ATTRIB");
          EXPECT_EQ(e.ATTRIB, attrib.empty() ? "0" : attrib);
          EXPECT_EQ(e.QRYLEVEL, Number(Value(text, row, "QRYLEVEL")));
          EXPECT_EQ(e.KEYTXT, key);
          break;
        }
        case DictTable::DICT:
        case DictTable::THESAUR: {
          DictEntry e;
          ASSERT_EQ(file.LookupDictionary(e, key), 0);
          EXPECT_EQ(e.LITERAL, Value(text, row, "LITERAL"));
          EXPECT_EQ(e.CATEGORY, Number(Value(text, row, "CATEGORY")));
          EXPECT_EQ(e.ATTRIB, Number(Value(text, row, "ATTRIB")));
          EXPECT_EQ(e.RULE1, Number(Value(text, row, "RULE1")));
          EXPECT_EQ(e.RULE2, Number(Value(text, row, "RULE2")));
          break;
        }
        case DictTable::ERN: {
          ErnEntry e;
          ASSERT_EQ(file.LookupErn(e, static_cast<uint32_t>(Number(key))), 0);
          EXPECT_EQ(e.TERM, Value(text, row, "TERM"));
          break;
        }
        case DictTable::EXT_ERN: {
          ExtErnEntry e;
          ASSERT_EQ(file.LookupExtErn(e, static_cast<uint32_t>(Number(key))), 0);
          EXPECT_EQ(Number(e.ERN.Str()), Number(key));
          break;
        }
        case DictTable::RULEDATA: {
          RuleEntry e;
          ASSERT_EQ(file.LookupRule(e, key), 0);
          EXPECT_EQ(e.RULE, Value(text, row, "RULE"));
          break;
        }
      }
    }
  }
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(SampleDbfTest, TheDictionaryModuleReadsTheDbfTablesByDefault) {
  set_dictionary_row_source(nullptr);  // MakeDefaultRowSource
  set_table_folder(kDbfTables);
  open_dictionary_tables();
  std::map<DictTable, size_t> fromDbf;
  for (DictTable t : kDictTables) fromDbf[t] = table_row_count(t);
  const TableData bbd = ReadText(DictTable::BBD);
  const std::string& key = Value(bbd, bbd.rows.front(), "KEYTXT");
  const BbdEntry* hit = seek_key_text(key);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->ERN, Value(bbd, bbd.rows.front(), "ERN"));
  close_dictionary_tables();

  // The same counts as the text tables give.
  set_table_folder(kTextTables);
  open_dictionary_tables();
  for (DictTable t : kDictTables) EXPECT_EQ(table_row_count(t), fromDbf[t]) << dictionary_file_name(t);
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(SampleDbfTest, MissingDeletedAndWrongTables) {
  TestFolder dir;
  {
    xbase::Code4 code;
    TVorelFile rule(code, "RULEDATA.DBF", dir.path(), kRuleFile);  // created
    ASSERT_TRUE(rule.IsOpen());
    RULE_TBL& t = *rule.RuleTable();
    for (const char* key : {"A900", "B900"}) {
      ASSERT_EQ(xbase::d4appendStart(t.data, 0), 0);
      xbase::f4assign(t.KEY, key);
      xbase::f4assign(t.RULE, "  TEXT  ");
      ASSERT_EQ(xbase::d4append(t.data), 0);
    }
    xbase::d4delete(t.data);  // B900
    TVorelFile dict(code, "dict.dbf", dir.path(), kRuleFile);  // DICT with the rule layout
    ASSERT_TRUE(dict.IsOpen());
  }
  RecordFileRowSource source;
  TableData data;
  ASSERT_EQ(source.ReadTable(dir.path(), DictTable::RULEDATA, data).status, RowReadResult::kRead);
  ASSERT_EQ(data.rows.size(), 2u);  // the deleted row too
  EXPECT_EQ(data.rows[1], (std::vector<std::string>{"B900", "  TEXT"}));
  // A missing table is created empty with its index, as its open routine does.
  EXPECT_EQ(source.ReadTable(dir.path(), DictTable::ERN, data).status, RowReadResult::kMissing);
  EXPECT_TRUE(data.rows.empty());
  EXPECT_TRUE(fs::exists(dir.path() / "ERN.DBF"));
  EXPECT_TRUE(fs::exists(dir.path() / "ERN.CDX"));
  EXPECT_EQ(source.ReadTable(dir.path(), DictTable::ERN, data).status, RowReadResult::kRead);
  EXPECT_TRUE(data.rows.empty());
  const RowReadResult wrong = source.ReadTable(dir.path(), DictTable::DICT, data);
  EXPECT_EQ(wrong.status, RowReadResult::kWrongLayout);
  EXPECT_EQ(wrong.message, TVorelFile::kWrongTypeMessage);

  // Through the dictionary module: one message for the wrong table, none for the missing ones.
  set_dictionary_row_source(nullptr);
  set_table_folder(dir.path());
  open_dictionary_tables();
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{std::string(TVorelFile::kWrongTypeMessage)});
  EXPECT_EQ(table_row_count(DictTable::RULEDATA), 2u);
  EXPECT_NE(seek_rule("B900"), nullptr);  // a deleted row is in the tag, which has no filter
  for (DictTable t : kDictTables) EXPECT_TRUE(FindFileNoCase(dir.path(), std::string(dictionary_file_name(t)) + ".DBF")) << dictionary_file_name(t);

  // A folder of text tables keeps them: nothing is created beside them; a folder that cannot be
  // written to stays without tables, and they open empty.
  close_dictionary_tables();
  const fs::path text = dir.path() / "text";
  fs::create_directory(text);
  for (const auto& e : fs::directory_iterator(kTextTables))
    if (e.path().extension() == ".txt") fs::copy_file(e.path(), text / e.path().filename());
  set_table_folder(text);
  open_dictionary_tables();
  EXPECT_GT(table_row_count(DictTable::BBD), 0u);
  EXPECT_FALSE(folder_holds_dbf_tables(text));
  close_dictionary_tables();
  set_table_folder(dir.path() / "no such folder");
  open_dictionary_tables();
  EXPECT_EQ(table_row_count(DictTable::BBD), 0u);
  EXPECT_FALSE(fs::exists(dir.path() / "no such folder"));
}

}  // namespace
}  // namespace plox
