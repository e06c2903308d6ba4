#include "entry/literal/dictionary_rows.h"

#include <gtest/gtest.h>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

TEST(TextTableRowSource, ReadsHeaderRowsAndComments) {
  const std::string text =
      "# a comment\r\n"
      "\r\n"
      "SUBDICT | LITERAL | CATEGORY | ATTRIB | RULE1 | RULE2 | NOTE\r\n"
      "HOME#P  | 90000000000000000 | 0 | 0 | 0 | 0 | extra fields are kept\n"
      "###P|00000000002000000|0|0|0|0|\n"
      "#\n"
      "   \n"
      "EMPTY#S ||||||";
  TableData data;
  RowReadResult r = TextTableRowSource::ParseTable(text, DictTable::THESAUR, "THESAUR.txt", data);
  ASSERT_EQ(r.status, RowReadResult::kRead) << r.message;
  ASSERT_EQ(data.fieldNames.size(), 7u);
  EXPECT_EQ(data.FieldIndex("literal"), 1);
  ASSERT_EQ(data.rows.size(), 3u);
  EXPECT_EQ(data.rows[0][0], "HOME#P");
  EXPECT_EQ(data.rows[0][1], "90000000000000000");
  EXPECT_EQ(data.rows[1][0], "###P");  // "#" not followed by a blank is data
  EXPECT_EQ(data.rows[2][1], "");
}

TEST(TextTableRowSource, RefusesMalformedTables) {
  struct Case {
    const char* text;
    RowReadResult::Status status;
    const char* message;
  } cases[] = {
      {"ERN|KEYTXT\n1|A\n", RowReadResult::kWrongLayout, "File is not of the correct type, please reselect"},
      {"# only a comment\n", RowReadResult::kWrongLayout, "File is not of the correct type, please reselect"},
      {"ERN|ATTRIB|QRYLEVEL|KEYTXT\n1|0|0|A\n2|0|B\n", RowReadResult::kUnreadable,
       "BBD.txt line 3: 3 fields where the header names 4"},
      {"ERN|ATTRIB|QRYLEVEL|KEYTXT\n1234567|0|0|A\n", RowReadResult::kUnreadable,
       "BBD.txt line 2: ERN is longer than 6 characters"},
      {"ERN|ATTRIB|QRYLEVEL|KEYTXT\n1|00|0|A\n", RowReadResult::kUnreadable,
       "BBD.txt line 2: ATTRIB is longer than 1 characters"},
  };
  for (const Case& c : cases) {
    TableData data;
    RowReadResult r = TextTableRowSource::ParseTable(c.text, DictTable::BBD, "BBD.txt", data);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
  }
  TableData data;
  const std::string key80 = std::string(80, 'K');
  EXPECT_EQ(TextTableRowSource::ParseTable("ERN|ATTRIB|QRYLEVEL|KEYTXT\n1|0|0|" + key80 + "\n", DictTable::BBD,
                                           "BBD.txt", data)
                .status,
            RowReadResult::kRead);
  EXPECT_EQ(TextTableRowSource::ParseTable("ERN|ATTRIB|QRYLEVEL|KEYTXT\n1|0|0|" + key80 + "K\n", DictTable::BBD,
                                           "BBD.txt", data)
                .status,
            RowReadResult::kUnreadable);
}

TEST(TextTableRowSource, FindsTheFileWithoutRegardToCase) {
  TestFolder dir;
  ASSERT_TRUE(WriteFileAtomically(dir / "ext_ern.TXT", "ERN\n904428\n"));
  TextTableRowSource source;
  TableData data;
  EXPECT_EQ(source.ReadTable(dir.path(), DictTable::EXT_ERN, data).status, RowReadResult::kRead);
  ASSERT_EQ(data.rows.size(), 1u);
  EXPECT_EQ(data.rows[0][0], "904428");
  EXPECT_EQ(source.ReadTable(dir.path(), DictTable::BBD, data).status, RowReadResult::kMissing);
  EXPECT_EQ(source.ReadTable(dir / "nowhere", DictTable::BBD, data).status, RowReadResult::kMissing);
}

}  // namespace
}  // namespace plox
