/*
 * Checks the table look-ups against small tables built from text rows in the run's folder. A
 * fixture test calls Build, which turns the rows into fixed-size records by the layout of the file
 * name and hands them to Write; Write stores the file and names the table folder again, after
 * which the readers see the new bytes. The readers share the run's work record and dialogs, so a
 * test can check return values, filled fields and messages together. Tests without the fixture
 * call the searches, the text helpers or a TTableFiles of their own directly.
 */
#include "converter/pass2/Pass200Tables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/FixedTable.h"
#include "common/xbase/bytes4.h"
#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Pass2In;
using testing_support::Pass2Run;
namespace fs = std::filesystem;

// A table built from source rows in the run's table folder.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run.Load(Pass2In().Line());
    SetTableFolder(*run.p, run.dir.path());
  }
  std::string Build(const std::string& fileName, const std::string& source) {
    const FixedTableLayout* layout = FindFixedTableLayout(fileName);
    // A function that returns a value cannot use ASSERT_NE, so the failure is recorded here and a
    // null layout is turned away below, before it is dereferenced.
    EXPECT_NE(layout, nullptr) << fileName;
    std::string bytes;
    if (layout == nullptr) return bytes;
    const RowReadResult result = BuildFixedTableFromText(*layout, source, fileName, bytes);
    EXPECT_EQ(result.status, RowReadResult::kRead) << result.message;
    Write(fileName, bytes);
    return bytes;
  }
  void Write(const std::string& fileName, const std::string& bytes) {
    ASSERT_TRUE(WriteFileAtomically(run.dir / fileName, bytes));
    // A table is kept from its first look-up until the folder is named again. Without this call a
    // test that writes LST1FIL.W99 twice would still be answered from the first content.
    SetTableFolder(*run.p, run.dir.path());
  }
  // The first flag word of the LST1FIL record found for the entity number, -1 when none.
  int List1Word(const char* ern) {
    char record[kLst1Size];
    if (ReadSurgeryList1(*run.p, record, ern) != 0) return -1;
    return RecordWord(record, 4);
  }

  Pass2Run run;
};

TEST_F(TableTest, EveryTableOfTheListIsBuiltInItsRecordSizeAndKey) {
  for (const Pass200TableFile& t : Pass200TableList()) {
    const FixedTableLayout* layout = FindFixedTableLayout(t.name);
    ASSERT_NE(layout, nullptr) << t.name;
    EXPECT_EQ(layout->RecordLength(), t.recordSize) << t.name;
    int keyWidth = 0;
    bool integerKey = false;
    // Key columns stand first in a layout, so the loop ends at the first column that is not one.
    // The widths are summed because a pair table has two six-character key columns, which together
    // give the 12 of kText12.
    for (const FixedColumn& c : layout->columns) {
      if (!c.key) break;
      integerKey = c.kind == FixedColumnKind::kInt32;
      keyWidth += c.width;
    }
    if (t.key == TableKey::kLong) EXPECT_TRUE(integerKey && keyWidth == 4) << t.name;
    else EXPECT_EQ(keyWidth, KeyWidth(t.key)) << t.name;
  }
  for (const char* name : {"CVTERN.W99", "CVTERN.2K8", "ICSTIN.2K8", "ICSTIN.W99", "CANTIN.W99", "RHDTIN.W99",
                           "RMTABLE.W99", "RMEDEMA.W99", "RMCALC.W99", "ECCVTIN.W99", "DRUGCOMP.W99", "LST1FIL.W99",
                           "LST2FIL.W99"})
    EXPECT_TRUE(fs::exists(testing_support::SampleTables() / name)) << name << " is built for the tests and the demo";
}

TEST_F(TableTest, HalvingSearchEdges) {
  // Flag texts are left-aligned in the word: the first character is bit 15, so "1" gives 0x8000,
  // "01" 0x4000 and "001" 0x2000. Each record thus has its own word, which shows which one was
  // found.
  Build("LST1FIL.W99",
        "ERN | FLAGS\n"
        "100001 | 1\n"
        "100005 | 01\n"
        "100009 | 001\n");
  EXPECT_EQ(List1Word("100001"), 0x8000);
  EXPECT_EQ(List1Word("100005"), 0x4000);
  EXPECT_EQ(List1Word("100009"), 0x2000);
  // The misses lie before the first key, between two keys and after the last, so the halving has
  // to run out on either side.
  for (const char* missing : {"100000", "100004", "100010", "999999", "000000"}) EXPECT_EQ(List1Word(missing), -1) << missing;
  EXPECT_TRUE(run.dialogs.requests.empty());

  Build("LST1FIL.W99", "ERN | FLAGS\n100005 | 1\n");
  EXPECT_EQ(List1Word("100005"), 0x8000) << "a table of one record";
  EXPECT_EQ(List1Word("100004"), -1);
  EXPECT_EQ(List1Word("100006"), -1);
}

TEST_F(TableTest, ARepeatedKeyFindsTheRecordTheHalvingMeetsFirst) {
  // Four records 5, 5, 7, 9: the halving looks at the second record first.
  Build("LST1FIL.W99", "ERN | FLAGS\n000005 | 1\n000005 | 01\n000007 | 001\n000009 | 0001\n");
  // A record here is 8 bytes. Halving records 0 to 3 starts at (0 + 3) / 2 = 1, which is offset 8,
  // and that record has the flags 01, hence 0x4000 below. A search for the lowest equal key would
  // answer 0 instead.
  EXPECT_EQ(SearchTableLong(*run.p, 5, Pass200Table::kLst1fil), 8);
  EXPECT_EQ(List1Word("000005"), 0x4000);
}

// The search over the keys alone, which the look-ups use, meets the record that the search over
// the records meets, among runs of repeated keys and for keys between and beyond them.
TEST(HalvingSearch, TheKeysAloneMeetTheRecordsThatTheRecordsMeet) {
  std::vector<int32_t> keys;
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    // i / 3 makes runs of three equal keys, 0 0 0 2 2 2 and so on, with a single 26 at the end
    // because i stops at 39. Odd keys fall between the runs, and -1 and 27 to 30 fall outside
    // them.
    keys.push_back(2 * (i / 3));
    char record[8] = {};
    xbase::PutLe32(record, static_cast<uint32_t>(keys.back()));
    bytes.append(record, sizeof record);
  }
  for (int32_t key = -1; key <= 30; ++key) {
    const long index = HalvingSearchKeys(keys, key);
    EXPECT_EQ(HalvingSearchLong(bytes, 8, key), index < 0 ? -1 : index * 8) << key;
    // The even keys from 0 to 26 are all in the table. Comparing the two searches is not enough
    // for them, since two misses would agree; here a miss yields -1, which none of these keys
    // equals.
    if (key % 2 == 0 && key <= 26) {
      EXPECT_EQ(index >= 0 ? keys[static_cast<size_t>(index)] : -1, key);
    }
  }
}

TEST_F(TableTest, ATailShorterThanARecordIsNeverRead) {
  std::string bytes = Build("LST1FIL.W99", "ERN | FLAGS\n000001 | 1\n000002 | 1\n");
  // The tail holds a complete key, 300, in its first four bytes but is one byte short of a record.
  // The file is 2 * 8 + 7 = 23 bytes, and 23 / 8 = 2 leaves the tail out of the search.
  char tail[7] = {};
  xbase::PutLe32(tail, 300);
  bytes.append(tail, sizeof tail);
  Write("LST1FIL.W99", bytes);
  EXPECT_EQ(List1Word("000300"), -1);
  EXPECT_EQ(List1Word("000002"), 0x8000);
  EXPECT_EQ(HalvingSearchLong(std::string_view(tail, 4), 8, 300), -1) << "shorter than one record";
}

TEST_F(TableTest, AnEmptyTableFindsNothingAndAMissingOneSaysSoAtEveryLookUp) {
  // A file of no bytes still opens, so looking in it is a plain miss without a message.
  // LST2FIL.W99, which is not in the folder, brings a message each time.
  Write("LST1FIL.W99", "");
  EXPECT_EQ(List1Word("000001"), -1);
  EXPECT_TRUE(run.dialogs.requests.empty());

  EXPECT_EQ(ReadSurgeryList2Numbers(*run.p, "106000"), 0);
  EXPECT_EQ(ReadSurgeryList2Numbers(*run.p, "106000"), 0);
  const std::string message = "Cannot open - " + run.dir.path().string() + "/LST2FIL.W99 No such file or directory";
  EXPECT_EQ(run.dialogs.Texts(), (std::vector<std::string>{message, message}));

  char record[kDrugCompSize];
  EXPECT_EQ(ReadDrugComplication(*run.p, record, "110200"), 0);
  EXPECT_EQ(run.dialogs.Texts().size(), 2u) << "the drug complications are looked up without the message";
}

TEST_F(TableTest, TextKeysCompareAsUnsignedBytes) {
  // The rows are given out of order and the build sorts them: A00, W11, then the key that begins
  // with 0xC9. As a signed char 0xC9 is -55 and would compare below A, sending the halving the
  // wrong way. Records are 35 bytes, so the third is at 2 * 35 = 70.
  Build("ECCVTIN.W99",
        "ECODE | SUICIDE | HOMICIDE | UNDETERMINED | LATEEFFECT | NCODE | ALTERNATIVE\n"
        "W11   | X80 | Y30 | Y30 | Y86 | T149 | 0\n"
        "\xC9X01 | X81 | Y31 | Y31 | Y86 | T148 | 0\n"
        "A00   | X82 | Y32 | Y32 | Y86 | T147 | 0\n");
  char record[35];
  ASSERT_TRUE(LookUpTableRecord(*run.p, Pass200Table::kEccvtin, "\xC9X01", record));
  EXPECT_EQ(std::string_view(record + 5, 5), "X81  ");
  ASSERT_TRUE(LookUpTableRecord(*run.p, Pass200Table::kEccvtin, "A00  ", record));
  EXPECT_EQ(std::string_view(record + 5, 5), "X82  ");
  EXPECT_TRUE(LookUpTableRecord(*run.p, Pass200Table::kEccvtin, "W11", record)) << "a short key is blank-padded";
  EXPECT_FALSE(LookUpTableRecord(*run.p, Pass200Table::kEccvtin, "W12  ", record));
  EXPECT_EQ(SearchTableText5(*run.p, "\xC9X01 ", Pass200Table::kEccvtin), 70) << "the byte 0xC9 sorts after W";
}

TEST_F(TableTest, PairTablesAreKeyedOnTwelveCharacters) {
  // Both anchors are equal, so the order rests on the second half of the key: 093870 comes first,
  // at offset 0, and 110200 follows at 16. A record is twelve key characters and a four-byte
  // result.
  Build("IPTABLE.W99", "ANCHOR | SUBANCHOR | RESULT\n108748 | 110200 | 108749\n108748 | 093870 | 108750\n");
  EXPECT_EQ(SearchTableText12(*run.p, "108748093870", Pass200Table::kIptable), 0);
  EXPECT_EQ(SearchTableText12(*run.p, "108748110200", Pass200Table::kIptable), 16);
  EXPECT_EQ(SearchTableText12(*run.p, "108748110201", Pass200Table::kIptable), -1);
  char record[16];
  ASSERT_TRUE(ReadTableRecordAt(*run.p, Pass200Table::kIptable, 16, record));
  EXPECT_EQ(RecordInt32(record, 12), 108749);
  EXPECT_FALSE(ReadTableRecordAt(*run.p, Pass200Table::kIptable, 32, record)) << "past the last record";
  EXPECT_FALSE(ReadTableRecordAt(*run.p, Pass200Table::kIptable, -1, record));
  char small[8];
  EXPECT_FALSE(ReadTableRecordAt(*run.p, Pass200Table::kIptable, 0, small)) << "a buffer smaller than a record";
}

TEST(Pass200TableFlags, ExpandFlagBits) {
  char flags[16];
  // Bits 15 and 0 of 0x8001 become the first and the last character. A smaller count keeps the
  // high end of the word, so four characters give 1000.
  ExpandFlagBits(flags, 0x8001, 16);
  EXPECT_EQ(std::string_view(flags, 16), "1000000000000001");
  char four[5] = "xxxx";
  ExpandFlagBits(std::span<char>(four, 4), 0x8001, 4);
  EXPECT_EQ(std::string_view(four, 4), "1000");
  char two[2] = {'x', 'x'};
  ExpandFlagBits(two, 0xFFFF, 16);
  EXPECT_EQ(std::string_view(two, 2), "11") << "never past the destination";
}

TEST(Pass200TableFlags, TableIntegersIntoTheirColumns) {
  struct Case {
    int64_t value;
    size_t width;
    const char* text;  // nullptr: does not fit
  };
  const Case cases[] = {{106000, 6, "106000"}, {42, 6, "000042"}, {0, 6, "000000"}, {999999, 6, "999999"},
                        {1000000, 6, nullptr}, {-1, 6, nullptr},  {7, 2, "07"},         {99, 2, "99"},
                        {100, 2, nullptr},     {-32768, 2, nullptr}};
  for (const Case& c : cases) {
    // Seven marks and a closing null: the widest case takes six places, so column[c.width] is
    // still a mark and would show a write past the column.
    char column[8] = "#######";
    const bool fits = TableIntegerText(c.value, std::span<char>(column, c.width));
    EXPECT_EQ(fits, c.text != nullptr) << c.value;
    if (c.text != nullptr) EXPECT_EQ(std::string_view(column, c.width), c.text);
    else EXPECT_EQ(std::string_view(column, 7), "#######") << "nothing written for " << c.value;
    EXPECT_EQ(column[c.width], '#') << "never past the column";
  }
}

TEST_F(TableTest, SurgeryListReaders) {
  Build("LST1FIL.W99", "ERN | FLAGS\n106000 | 1010000000000001\n");
  Build("LST2FIL.W99",
        "ERN    | NUMBER1 | NUMBER2 | NUMBER3 | NUMBER4 | NUMBER5 | MARK\n"
        "106000 | 106001  | 42      | 0       | 0       | 999999  | 1\n"
        "107201 | 107202  | 0       | 0       | 0       | 0       | 0\n"
        "108000 | 1000000 | 0       | 0       | 0       | 0       | 1\n");
  TWorkRecord& rec = run.p->rec;
  // The readers differ in what they answer. The Flags and Numbers readers give 1 for a record
  // found, ReadSurgeryList2 gives 0 for one, and ReadSurgeryList2Marked gives 1 in the cases here
  // whether found or not, with its result in list2Marked.
  EXPECT_EQ(ReadSurgeryList1Flags(*run.p, "106000"), 1);
  EXPECT_EQ(rec.list1Found, '1');
  EXPECT_EQ(rec.list1Flags, "1010000000000001");
  EXPECT_EQ(ReadSurgeryList1Flags(*run.p, "106001"), 0);
  EXPECT_EQ(rec.list1Found, '0');

  EXPECT_EQ(ReadSurgeryList2Numbers(*run.p, "106000"), 1);
  EXPECT_EQ(rec.list2Found, '1');
  EXPECT_EQ(rec.list2Numbers, "106001000042000000000000999999");
  EXPECT_EQ(ReadSurgeryList2Marked(*run.p, "106000"), 1);
  EXPECT_EQ(rec.list2Marked, '1');
  EXPECT_EQ(ReadSurgeryList2Marked(*run.p, "107201"), 1);
  EXPECT_EQ(rec.list2Marked, '0') << "found but not marked";
  EXPECT_EQ(ReadSurgeryList2Marked(*run.p, "107202"), 1);
  EXPECT_EQ(rec.list2Marked, '0') << "not found";
  EXPECT_EQ(ReadSurgeryList2Numbers(*run.p, "107201"), 1);
  EXPECT_EQ(rec.list2Numbers, "107202000000000000000000000000");
  EXPECT_EQ(rec.OutputAt(43), '0');

  // A number of seven digits does not fit its six places: not found, reason 9, the numbers
  // as they were.
  run.Open();
  EXPECT_EQ(ReadSurgeryList2Numbers(*run.p, "108000"), 0);
  EXPECT_EQ(rec.list2Found, '0');
  EXPECT_EQ(rec.list2Numbers, "107202000000000000000000000000");
  EXPECT_EQ(rec.OutputAt(43), '3');
  EXPECT_EQ(run.p->counts.rejectLines[7], 1);
  // The row 108000 has MARK 1, but list2Marked comes out '0', as for a record not found: the
  // number that does not fit outweighs the mark.
  EXPECT_EQ(ReadSurgeryList2Marked(*run.p, "108000"), 1);
  EXPECT_EQ(rec.list2Marked, '0');

  char record[kLst2Size];
  EXPECT_EQ(ReadSurgeryList2(*run.p, record, "106000"), 0);
  EXPECT_EQ(RecordInt32(record, 8), 106001);
  EXPECT_EQ(ReadSurgeryList2(*run.p, record, "106001"), 1);
}

TEST_F(TableTest, DrugComplications) {
  Build("DRUGCOMP.W99",
        "ERN    | CLASSES | RECODE1 | RECODE2 | RECODE3\n"
        "110200 | ..........1.........2 | 110201 | 110202 | 110203\n");
  char record[kDrugCompSize];
  ASSERT_EQ(ReadDrugComplication(*run.p, record, "110200"), 1);
  // The key takes the first six bytes, so class i is at 6 + i; the row has '1' at position 10 and
  // '2' at position 20.
  EXPECT_EQ(record[6 + 10], '1');
  EXPECT_EQ(record[6 + 20], '2');
  EXPECT_EQ(std::string_view(record + 206, 6), "110201");
  EXPECT_EQ(ReadDrugComplication(*run.p, record, "110201"), 0);
}

// Whether the folder holds a table is the answer of the moment, also for a folder that has
// stood still long enough for the answers to be kept.
TEST(TableFiles, ExistsFollowsTheFolder) {
  TestFolder dir;
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  TTableFiles tables;
  tables.SetFolder(dir.path());
  std::filesystem::last_write_time(dir.path(), longAgo);
  EXPECT_FALSE(tables.Exists(Pass200Table::kIcstin2K8));
  EXPECT_FALSE(tables.Exists(Pass200Table::kIcstin2K8));
  ASSERT_TRUE(WriteFileAtomically(dir.path() / "icstin.2k8", ""));
  EXPECT_TRUE(tables.Exists(Pass200Table::kIcstin2K8));
  // The time is old again but differs from the one asked about at first, so the folder has to be
  // looked at anew. The removal that follows must then undo the answer found here.
  std::filesystem::last_write_time(dir.path(), longAgo + std::chrono::minutes(1));
  EXPECT_TRUE(tables.Exists(Pass200Table::kIcstin2K8));
  EXPECT_FALSE(tables.Exists(Pass200Table::kIcstinW99));
  std::filesystem::remove(dir.path() / "icstin.2k8");
  EXPECT_FALSE(tables.Exists(Pass200Table::kIcstin2K8));
}

// A folder whose clock keeps coarse times may show the same time before and after a change made
// within the same tick: a folder changed a moment ago is read anew at each question. And another
// folder is another folder, even with the same modification time (a copy that kept its times).
TEST(TableFiles, ExistsTrustsNoFreshFolderTimeNorAnotherFoldersAnswers) {
  namespace fs = std::filesystem;
  TestFolder dir;
  TTableFiles tables;
  tables.SetFolder(dir.path());
  const auto aMomentAgo = fs::file_time_type::clock::now() - std::chrono::milliseconds(100);
  fs::last_write_time(dir.path(), aMomentAgo);
  EXPECT_FALSE(tables.Exists(Pass200Table::kIcstin2K8));
  ASSERT_TRUE(WriteFileAtomically(dir.path() / "ICSTIN.2K8", ""));
  // Putting the earlier time back makes the folder look unchanged although the file has come. The
  // answer is right only if the first one was not kept.
  fs::last_write_time(dir.path(), aMomentAgo);
  EXPECT_TRUE(tables.Exists(Pass200Table::kIcstin2K8)) << "the same time, a moment ago";

  TestFolder other;
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(dir.path(), longAgo);
  fs::last_write_time(other.path(), longAgo);
  // The answer found here belongs to the hour-old time, which the other folder has too. The time
  // alone would bring the wrong answer back, so SetFolder has to forget it.
  EXPECT_TRUE(tables.Exists(Pass200Table::kIcstin2K8));
  tables.SetFolder(other.path());
  EXPECT_FALSE(tables.Exists(Pass200Table::kIcstin2K8)) << "the folder without the file";
}

TEST_F(TableTest, TheTableSetIsTakenAsTheFolderStandsAtTheStart) {
  EXPECT_FALSE(run.p->use2K8);
  // use2K8 is settled when the table folder is named, which Write does after storing the file. An
  // empty CVTERN.2K8 is enough, since its presence counts and not its records.
  Write("CVTERN.2K8", "");
  EXPECT_TRUE(run.p->use2K8);
  EXPECT_EQ(ErnKey("106000"), 106000);
  EXPECT_EQ(ErnKey("1060001"), 106000) << "the first six characters";
  EXPECT_EQ(ErnKey("abc"), 0);
}

}  // namespace
}  // namespace plox::vorel200
