// The search of the code tables and every look-up over fixture tables built from readable rows:
// answers, counters, and the open-failure message at each look-up of a table that is missing.
#include "coding/engine/code_tables.h"

#include <sys/stat.h>
#include <unistd.h>

#include "coding/engine/quil_test_support.h"

namespace plox::quil {
namespace {

using testing::EngineTest;
using testing::WriteTable;

class CodeTablesTest : public EngineTest {
 protected:
  std::string TablePath(const std::string& name) const { return tables().string() + "/" + name; }
  void Remove(const std::string& name) { fs::remove(tables() / name); }
  void Touch(const std::string& name) { ASSERT_TRUE(WriteFileAtomically(tables() / name, "")); }
  const QuilCounters& Counters() const { return Engine().counters; }
};

TEST_F(CodeTablesTest, SearchFindsEveryRecordAndNothingBeyondTheLastWhole) {
  // Five 6-byte records and half of a sixth, whose key would sort last.
  const std::string path = TablePath("KEYS.TBL");
  ASSERT_TRUE(WriteFileAtomically(path, std::string("AAAAA0BBBBB0CCCCC0DDDDD0EEEEE0ZZZ")));
  struct Case {
    const char* key;
    int keyLength;
    long offset;
  };
  const Case cases[] = {
      {"AAAAA", 5, 0},     {"CCCCC", 5, 12},   {"EEEEE", 5, 24},  {"EEEEE0", 6, 24},
      {"CCCC", 4, 12},     {"00000", 5, -1},   {"FFFFF", 5, -1},  {"ZZZ", 3, -1},
      {"BBBBB1", 6, -1},   {"AAAAA0A", 7, -1},  // a key longer than a record finds nothing
  };
  for (const Case& c : cases) EXPECT_EQ(SearchCodeTable(c.key, path, 6, c.keyLength), c.offset) << c.key;
  EXPECT_TRUE(Texts().empty());
}

TEST_F(CodeTablesTest, SearchOfAnEmptyOrMissingFile) {
  Touch("EMPTY.TBL");
  EXPECT_EQ(SearchCodeTable("AAAAA", TablePath("EMPTY.TBL"), 6, 5), -1);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(SearchCodeTable("AAAAA", TablePath("NONE.TBL"), 6, 5), -1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot open - " + TablePath("NONE.TBL") + " No such file or directory"});
}

TEST_F(CodeTablesTest, ValidityClasses) {
  WriteTable(tables(), "ASTERISK.2K8", "CODE\nG01\nA02\n");
  WriteTable(tables(), "ZCODE.2K8", "CODE\nZ01\n");
  struct Case {
    const char* code;
    bool foreign;  // FOREIGN.2K8 in the table folder
    int expected;
    bool rare;
  };
  const Case cases[] = {
      {"A01", false, 0, false},   {"A01  ", false, 0, false}, {"A02", false, 1, false},  // VCODES before ASTERISK
      {"B01", false, 2, false},   {"C01", false, -1, false},  {"C01", true, 3, false},
      {"C02", false, -1, false},  {"C02", true, 4, false},    {"D01", false, 0, true},
      {"D02", false, 3, true},    // rare class 8: the foreign rule tests only the digits 3 and 4
      {"D03", true, 4, true},     {"G01", false, 3, false},   {"Z01", false, 3, false},
      {"Q99", false, -1, false},  {"A011", false, -1, false},
  };
  for (const Case& c : cases) {
    Engine().foreignTableMissing = !c.foreign;
    Engine().record.rareCause = false;
    EXPECT_EQ(LoadValidCode(c.code), c.expected) << c.code << " foreign " << c.foreign;
    EXPECT_EQ(Engine().record.rareCause, c.rare) << c.code;
  }
  EXPECT_TRUE(Texts().empty());
}

TEST_F(CodeTablesTest, OptionalTablesThatAreMissingGiveNoMessage) {
  EXPECT_EQ(LoadValidCode("Q99"), -1);
  EXPECT_EQ(LookupAsterisk("G01"), -1);
  EXPECT_EQ(LookupZcode("Z01"), -1);
  WithsubRecord record;
  EXPECT_EQ(LookupWithsub("E149", record), -1);
  EXPECT_TRUE(Texts().empty());
  EXPECT_FALSE(ForeignTablePresent(tables().string() + "/"));
  Touch("foreign.2k8");  // found whatever the letter case of its name
  EXPECT_TRUE(ForeignTablePresent(tables().string() + "/"));
}

TEST_F(CodeTablesTest, AMissingTableShowsItsMessageAtEveryLookUp) {
  Remove("VCODES.2KX");
  Remove("TRIV.2KX");
  EXPECT_EQ(LoadValidCode("A01"), -1);
  EXPECT_EQ(LoadValidCode("A01"), -1);
  EXPECT_EQ(IsTrivialCode("J00"), 0);
  EXPECT_EQ(LookupSupinj("S069"), 0);
  const std::string reason = " No such file or directory";
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Cannot open - " + TablePath("VCODES.2KX") + reason,
                                               "Cannot open - " + TablePath("VCODES.2KX") + reason,
                                               "Cannot open - " + TablePath("TRIV.2KX") + reason,
                                               "Cannot open - " + TablePath("SUPINJ.2K8") + reason}));
  EXPECT_EQ(Counters().trivialCodes, 0);
}

TEST_F(CodeTablesTest, TrivialAndInjuryCodes) {
  WriteTable(tables(), "SUPINJ.2K8", "CODE\nS069\n");
  EXPECT_EQ(IsTrivialCode("J00"), 1);
  EXPECT_EQ(IsTrivialCode("L989"), 1);
  EXPECT_EQ(IsTrivialCode("J01"), 0);
  EXPECT_EQ(Counters().trivialCodes, 2);
  EXPECT_EQ(LookupSupinj("S069"), 1);
  EXPECT_EQ(LookupSupinj("S0691"), 1);  // its first four characters
  EXPECT_EQ(LookupSupinj("S06"), 0);
}

TEST_F(CodeTablesTest, WithsubGivesOneToThreeSubstitutes) {
  WriteTable(tables(), "WITHSUB.2K8",
             "CODE|SUB1|SUB2|SUB3\n"
             "E149|E119||\n"
             "I219|I219|I251|\n"
             "J449|J440|J189|J969\n"
             "K01|K011||K013\n");
  struct Case {
    const char* code;
    int count;
    const char* subs[3];
  };
  const Case cases[] = {
      {"E149", 1, {"E119", "", ""}},
      {"I219", 2, {"I219", "I251", ""}},
      {"J449", 3, {"J440", "J189", "J969"}},
      {"K01", 3, {"K011", "", "K013"}},  // a blank second substitute before a third
      {"A01", 0, {"", "", ""}},
  };
  for (const Case& c : cases) {
    WithsubRecord record;
    EXPECT_EQ(LookupWithsub(c.code, record), c.count) << c.code;
    if (c.count == 0) continue;
    EXPECT_EQ(std::string(record.bytes.data(), 5), PadCode(c.code));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(record.Substitute(i + 1), c.subs[i]) << c.code << " " << i;
    // The blanks of the substitute fields are terminators; the unread bytes stay as they are.
    EXPECT_EQ(record.bytes[10], '\0');
    EXPECT_EQ(record.bytes[12], ' ');
  }
}

TEST_F(CodeTablesTest, CreatedCodesAreConvertedAndCounted) {
  std::string code = "X599 ";
  EXPECT_EQ(ConvertCreatedCode(code), 1);
  EXPECT_EQ(code, "X59  ");
  EXPECT_EQ(ConvertCreatedCode(code), 0);
  EXPECT_EQ(code, "X59  ");
  std::string record;
  EXPECT_EQ(LookupConv(record, "I119"), 1);
  EXPECT_EQ(record, "I119 I10  ");
  EXPECT_EQ(Counters().conversions, 1);
}

TEST_F(CodeTablesTest, CodeInRange) {
  struct Case {
    const char* low;
    const char* code;
    const char* high;
    bool in;
  };
  const Case cases[] = {
      {"I10  ", "I10  ", "     ", true},  {"I10  ", "I100 ", "     ", false},  // a blank high: the single code
      {"I10", "I10", "I159", true},       {"I10", "I159", "I159", true},       {"I10", "I15", "I159", true},
      {"I10", "I16", "I159", false},      {"I10", "I09", "I159", false},       {"R99", "S00", "T99", true},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeInRange(c.low, c.code, c.high), c.in) << c.low << " " << c.code << " " << c.high;
}

TEST_F(CodeTablesTest, IsDueToAnswersAndCounts) {
  struct Case {
    const char* code;
    const char* second;
    int answer;
    long yes, no, maybe;  // the counters after the call
  };
  const Case cases[] = {
      {"A01", "I10", -1, 0, 1, 0},   // no group: counted with the no answers
      {"I219", "I10", 1, 1, 1, 0},   {"I219", "I159", 1, 2, 1, 0},
      {"I219", "E119", 2, 3, 1, 1},  // maybe: counted as maybe and as yes
      {"I219", "J189", 0, 3, 2, 1},
      {"I500", "I10", 1, 4, 2, 1},   {"I500", "I100", 0, 4, 3, 1},  // blank high: only the code of range low
      {"J189", "C349", 1, 5, 3, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDueTo(c.code, c.second), c.answer) << c.code << " " << c.second;
    EXPECT_EQ(Counters().tableAYes, c.yes) << c.code << " " << c.second;
    EXPECT_EQ(Counters().tableANo, c.no) << c.code << " " << c.second;
    EXPECT_EQ(Counters().tableAMaybe, c.maybe) << c.code << " " << c.second;
  }
  const long group = FindTableAGroup("I219");
  EXPECT_EQ(group, 0);
  std::string record;
  EXPECT_TRUE(LookupTableA(record, group, "I219", "E120"));
  EXPECT_EQ(record, "I219  E119 E149 M");
  EXPECT_FALSE(LookupTableA(record, group, "I219", "X59"));
  EXPECT_EQ(record.substr(0, 6), "I500 \x1f");  // the scan read on to the next group's first record
}

TEST_F(CodeTablesTest, LinkThroughTableBAnswersEveryResult) {
  struct Case {
    const char* code;
    const char* second;
    char kind;
    int answer;
    const char* result;
    const char* rule;
  };
  const Case cases[] = {
      {"A01", "I219", 'D', 0, "", ""},        // no group
      {"I10", "I219", 'L', 0, "", ""},        // no rule of that kind holds the code
      {"I10", "I219", 'D', 11, "I219 ", "DS   "},
      {"I10", "I500", 'D', 12, "I119 ", "DSC  "},
      {"I10", "N189", 'L', 2, "", "LMP  "},   // a blank result class, a blank result code
      {"I10", "E120", 'S', 21, "E119 ", "SMC  "},
      {"J440", "J189", 'L', 22, "J440 ", "LDC  "},
      {"I10", "K746", 'S', 1, "", "SDC  "},
  };
  for (const Case& c : cases) {
    TableBResult result;
    EXPECT_EQ(LinkThroughTableB(c.code, c.second, c.kind, result), c.answer) << c.code << " " << c.second << " " << c.kind;
    EXPECT_EQ(result.code, c.result) << c.code << " " << c.second;
    EXPECT_EQ(result.rule, c.rule) << c.code << " " << c.second;
  }
  std::string record;
  EXPECT_GE(FindTableBGroup(record, "I10"), 0);
  EXPECT_EQ(record.substr(0, 11), "I10  \x1f" "DS   ");
  EXPECT_TRUE(Texts().empty());
}

// The four look-ups of OBLXTAB.2KX over a code with "CD", "CM" and "DE" records.
TEST_F(CodeTablesTest, OblxtabLookUps) {
  WriteTable(tables(), "OBLXTAB.2KX",
             "CODE|TABLE|LOW|HIGH|OUTPUT|INDICATOR|RULE\n"
             "A10|CD|B10|B19|C10||\n"
             "A10|CD|B30||C30||\n"
             "A10|CM|F10||C11|0|2\n"
             "A10|DE|G10||||\n"
             "A10|DE|G20||||\n"
             "G10|CM|H10||G11||\n"
             "K10|DE|L10||||\n");
  // The anchor: the group's first record and its table id; a code with deletion records only has
  // no group.
  std::string table;
  const long group = LookupOblxAnchor("A10", table);
  EXPECT_EQ(group, 0);
  EXPECT_EQ(table, "CD");
  EXPECT_EQ(LookupOblxAnchor("G10", table), 5 * kOblxRecordLength);
  EXPECT_EQ(table, "CM");
  EXPECT_EQ(LookupOblxAnchor("K10", table), -1);
  EXPECT_EQ(LookupOblxAnchor("B10", table), -1);

  // The linkage scan tests the record at the offset whatever its key (the group's first record
  // carries byte 31), then the records of the key.
  OblxEntry entry;
  long at = group;
  EXPECT_TRUE(LookupOblxLinkage(entry, at, "A10   CD", "B15", 8));
  EXPECT_EQ(at, 0);
  EXPECT_EQ(entry.Output(), "C10  ");
  at = group;
  EXPECT_TRUE(LookupOblxLinkage(entry, at, "A10   CD", "B30", 8));
  EXPECT_EQ(at, kOblxRecordLength);
  at = group;
  EXPECT_FALSE(LookupOblxLinkage(entry, at, "A10   CD", "F10", 8));  // a record of table "CM"
  EXPECT_EQ(at, group);
  at = 2 * kOblxRecordLength;  // from another key's record: it is still range-tested
  EXPECT_TRUE(LookupOblxLinkage(entry, at, "A10   CD", "F10", 8));
  EXPECT_EQ(entry.Rule(), '2');
  EXPECT_EQ(entry.Indicator(), '0');
  at = 7 * kOblxRecordLength;  // beyond the last record
  EXPECT_FALSE(LookupOblxLinkage(entry, at, "K10   DE", "L10", 8));

  // "Maybe": the first record of the code whose table id ends in 'M'.
  at = group;
  EXPECT_TRUE(LookupOblxMaybe(at, "A10  ", 5));
  EXPECT_EQ(at, 2 * kOblxRecordLength);
  at = 6 * kOblxRecordLength;
  EXPECT_FALSE(LookupOblxMaybe(at, "K10  ", 5));

  // Deletion entries: the first of the key.
  long offset = -1;
  EXPECT_EQ(LookupOblxDeletion("A10", offset), 1);
  EXPECT_EQ(offset, 3 * kOblxRecordLength);
  EXPECT_EQ(LookupOblxDeletion("K10", offset), 1);
  EXPECT_EQ(offset, 6 * kOblxRecordLength);
  EXPECT_EQ(LookupOblxDeletion("G10", offset), 0);
  EXPECT_TRUE(Texts().empty());

  // A missing table: the open failure at each look-up, and nothing found.
  Remove("OBLXTAB.2KX");
  ResetCodeTableCache();
  EXPECT_EQ(LookupOblxAnchor("A10", table), -1);
  EXPECT_EQ(LookupOblxDeletion("A10", offset), 0);
  EXPECT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts().back(), "Cannot open - " + TablePath("OBLXTAB.2KX") + " No such file or directory");
}

TEST_F(CodeTablesTest, CriticalTablesAreTestedInOrder) {
  const std::string folder = tables().string() + "/";
  EXPECT_TRUE(CheckCriticalTable(folder));
  Remove("TABB.2KX");
  Remove("CONV.2KX");
  ResetCodeTableCache();
  EXPECT_FALSE(CheckCriticalTable(folder));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot open - " + folder + "CONV.2KX No such file or directory"});
  if (::geteuid() != 0) {  // root reads every file
    ResetCodeTableCache();
    ::chmod((tables() / "VCODES.2KX").c_str(), 0);
    EXPECT_FALSE(CheckCriticalTable(folder));
    EXPECT_EQ(Texts().back(), "Cannot open - " + folder + "VCODES.2KX Permission denied");
  }
}

TEST_F(CodeTablesTest, ATableIsReadOnceUntilTheNextRun) {
  EXPECT_EQ(LoadValidCode("A01"), 0);
  WriteTable(tables(), "VCODES.2KX", "CODE|CLASS\nA01|2\n");
  EXPECT_EQ(LoadValidCode("A01"), 0);
  ResetCodeTableCache();
  EXPECT_EQ(LoadValidCode("A01"), 2);
}

TEST_F(CodeTablesTest, TableNamesAreFoundWhateverTheirLetterCase) {
  fs::rename(tables() / "TABA.2KX", tables() / "taba.2kx");
  EXPECT_EQ(IsDueTo("I219", "I10"), 1);
  EXPECT_TRUE(Texts().empty());
}

}  // namespace
}  // namespace plox::quil
