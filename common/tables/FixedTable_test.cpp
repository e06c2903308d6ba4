// The fixed-record table builder: typed columns, the sort with repeated keys in source order,
// group marks, refusals that name the file and line, and the sample sources as the build tool
// turns them into table files.
#include "common/tables/FixedTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using K = FixedColumnKind;

// Without `result` a build that is refused fails the running test; with it the caller gets the
// status and message and judges them itself, as the refusal tests do.
std::string Build(const FixedTableLayout& layout, std::string_view text, RowReadResult* result = nullptr) {
  std::string bytes;
  RowReadResult r = BuildFixedTableFromText(layout, text, "T.txt", bytes);
  if (result != nullptr) *result = r;
  else EXPECT_EQ(r.status, RowReadResult::kRead) << r.message;
  return bytes;
}

// The records of a table, one text each.
std::vector<std::string> Records(const std::string& bytes, size_t length) {
  std::vector<std::string> out;
  // Only whole records are cut out, so leftover bytes at the end would go unseen here. `length`
  // must be above 0, or the loop would not advance.
  for (size_t at = 0; at + length <= bytes.size(); at += length) out.push_back(bytes.substr(at, length));
  return out;
}

// The fill and the mark have no name and so no field in the source: three header names make five
// columns, 6 + 2 + 2 + 4 + 1 = 15 bytes.
TEST(FixedTable, TypedColumnsLayOutOneRecord) {
  const FixedTableLayout layout{"X.FIL",
                                {{"NAME", K::kText, 6, true},
                                 {nullptr, K::kFill, 2, false, '#'},
                                 {"FLAGS", K::kInt16, 2},
                                 {"NUMBER", K::kInt32, 4},
                                 {nullptr, K::kGroupMark, 1}}};
  EXPECT_EQ(layout.RecordLength(), 15);
  // The blanks around the bars and the CR are part of the test: neither may reach the record.
  const std::string bytes = Build(layout, "NAME|FLAGS|NUMBER\r\nAB | -2 | 70000\r\n");
  ASSERT_EQ(bytes.size(), 15u);
  EXPECT_EQ(bytes.substr(0, 8), "AB    ##");
  // -2 in 16 bits is 0xFFFE, stored low byte first: FE at offset 8, after the 6 bytes of text and
  // 2 of fill, then FF.
  EXPECT_EQ(static_cast<unsigned char>(bytes[8]), 0xFE);
  EXPECT_EQ(static_cast<unsigned char>(bytes[9]), 0xFF);
  int32_t number = 0;
  std::memcpy(&number, bytes.data() + 10, 4);  // the build machine is little-endian
  EXPECT_EQ(number, 70000);
  // A record that stands alone is the first of its group, so it carries the mark.
  EXPECT_EQ(bytes[14], '\x1f');
}

TEST(FixedTable, BlankNumbersAreZeroAndBlankTextsAreBlanks) {
  const FixedTableLayout layout{"X.FIL", {{"K", K::kText, 3, true}, {"N", K::kInt32, 4}}};
  // The second line is a row and not a blank line, because the bar makes it two empty values. Even
  // the key may be blank.
  const std::string bytes = Build(layout, "K|N\n|\n");
  // The length 7 is given because the text holds zero bytes, at which a plain C string would end.
  EXPECT_EQ(bytes, std::string("   \0\0\0\0", 7));
}

// The byte E9 is 233 unsigned but negative as a signed char, so a signed comparison would put its
// row first. "A" comes before "AB" because its padding blank is lower than "B". The three "B" rows
// keep the order 1, 4, 6, which a sort that is not stable could break.
TEST(FixedTable, TextKeysSortByUnsignedBytesAndRepeatedKeysKeepSourceOrder) {
  const FixedTableLayout layout{"X.FIL", {{"CODE", K::kText, 3, true}, {"TAG", K::kText, 1}}};
  const std::string bytes = Build(layout,
                                  "CODE|TAG\n"
                                  "B|1\n"
                                  "\xE9|2\n"  // above every ASCII byte
                                  "A|3\n"
                                  "B|4\n"
                                  "AB|5\n"
                                  "B|6\n");
  EXPECT_EQ(Records(bytes, 4), (std::vector<std::string>{"A  3", "AB 5", "B  1", "B  4", "B  6", "\xE9  2"}));
}

// Stored low byte first, 256 begins with 00 and 1 with 01, so comparing bytes would put 256 before
// 1, and the negative keys, which end in FF, could not be relied on to come first. By value the
// order is -300, -1, 1, 256, 256, which gives the tags e, b, c, a, d; the two rows of key 256 stay
// in source order.
TEST(FixedTable, NumberKeysSortByValueNotByTheirBytes) {
  const FixedTableLayout layout{"X.FIL", {{"KEY", K::kInt32, 4, true}, {"TAG", K::kText, 1}}};
  const std::string bytes = Build(layout, "KEY|TAG\n256|a\n-1|b\n1|c\n256|d\n-300|e\n");
  std::string tags;
  for (const std::string& r : Records(bytes, 5)) tags += r[4];
  EXPECT_EQ(tags, "ebcad");
}

TEST(FixedTable, GroupMarkIsOnTheFirstRecordOfEachGroup) {
  // The lower-case name shows that the lookup ignores letter case.
  const FixedTableLayout* taba = FindFixedTableLayout("taba.2kx");
  ASSERT_NE(taba, nullptr);
  // 5 for the code, 1 for the mark, 5 + 5 for the range and 1 for the last flag.
  EXPECT_EQ(taba->RecordLength(), 17);
  // The rows of the two codes are interleaved, so the mark can only be right if it is set after
  // the sort. The mark belongs to the first row in source order: I219 with I10 stays ahead of I219
  // with E119, since LOW is not a key.
  const std::string bytes = Build(*taba,
                                  "CODE|LOW|HIGH|MAYBE\n"
                                  "I500|I10||\n"
                                  "I219|I10|I159|\n"
                                  "I500|I219|I259|M\n"
                                  "I219|E119|E149|M\n");
  EXPECT_EQ(Records(bytes, 17), (std::vector<std::string>{"I219 \x1fI10  I159  ", "I219  E119 E149 M",
                                                          "I500 \x1fI10        ", "I500  I219 I259 M"}));
}

// OBLXTAB.2KX: a code's "CD" and "CM" rows make one group whose first record is marked; its "DE"
// rows follow unmarked, also for a code with deletion rows only, and the file is in byte order.
TEST(FixedTable, OblxtabGroupsACodesLinkageRowsAndLeavesItsDeletionRowsUnmarked) {
  const FixedTableLayout* oblx = FindFixedTableLayout("OBLXTAB.2KX");
  ASSERT_NE(oblx, nullptr);
  // 5 + 1 + 2 + 3 + 5 + 5 + 5 + 1 + 1, the mark at offset 5 and the table name at offset 6.
  EXPECT_EQ(oblx->RecordLength(), 28);
  // I10 has its "CM" row before its "CD" rows in the source, so the sort by table name decides
  // which row is marked. J189 has no "CD" row, and its "CM" row takes the mark; R54 has only "DE"
  // rows and gets none.
  const std::string bytes = Build(*oblx,
                                  "CODE|TABLE|LOW|HIGH|OUTPUT|INDICATOR|RULE\n"
                                  "I10|DE|R54|||0|\n"
                                  "I10|CM|N189||I129|1|2\n"
                                  "R54|DE|F03|||0|\n"
                                  "I10|CD|I500||I119||\n"
                                  "I10|CD|I219|I259|I119||\n"
                                  "R54|DE|G309|||0|\n"
                                  "J189|CM|C349||J189|0|3\n");
  // The literals are split after the mark because C and D are hex digits: written in one piece,
  // "\x1fCD" would be read as a single longer escape.
  EXPECT_EQ(Records(bytes, 28), (std::vector<std::string>{
                                    "I10  \x1f" "CD   I500      I119   ",
                                    "I10   CD   I219 I259 I119   ",
                                    "I10   CM   N189      I129 12",
                                    "I10   DE   R54            0 ",
                                    "J189 \x1f" "CM   C349      J189 03",
                                    "R54   DE   F03            0 ",
                                    "R54   DE   G309           0 ",
                                }));
}

TEST(FixedTable, RefusalsNameTheFileAndLine) {
  const FixedTableLayout layout{"X.FIL", {{"CODE", K::kText, 5, true}, {"N", K::kInt16, 2}}};
  struct Case {
    const char* text;
    RowReadResult::Status status;
    const char* message;
  };
  const Case cases[] = {
      {"# c\nCODE|N\nA|1\nTOOLONG|2\n", RowReadResult::kUnreadable, "T.txt line 4: CODE is longer than 5 characters"},
      {"CODE|N\nA|x1\n", RowReadResult::kUnreadable, "T.txt line 2: N is not a whole number"},
      {"CODE|N\nA|40000\n", RowReadResult::kUnreadable, "T.txt line 2: N does not fit in 16 bits"},
      {"CODE|N\nA|1|2\n", RowReadResult::kUnreadable, "T.txt line 2: 3 fields where the header names 2"},
      {"CODE\nA\n", RowReadResult::kWrongLayout, "T.txt: File is not of the correct type, please reselect"},
      {"# nothing but a comment\n", RowReadResult::kWrongLayout, "T.txt: File is not of the correct type, please reselect"},
  };
  for (const Case& c : cases) {
    RowReadResult result;
    // Passing `result` keeps Build from failing the test over the refusal that is expected here.
    const std::string bytes = Build(layout, c.text, &result);
    EXPECT_EQ(result.status, c.status) << c.text;
    EXPECT_EQ(result.message, c.message) << c.text;
    // A refused source must leave no partial table, not even the rows that were good before the
    // bad one.
    EXPECT_TRUE(bytes.empty()) << c.text;
  }
}

// A header without rows is a valid table of 0 bytes, unlike a text without a header, which is
// refused as the wrong layout.
TEST(FixedTable, AnEmptySourceBuildsAnEmptyTable) {
  RowReadResult result;
  EXPECT_TRUE(Build(*FindFixedTableLayout("VCODES.2KX"), "# no rows\r\nCODE | CLASS\r\n\r\n", &result).empty());
  EXPECT_EQ(result.status, RowReadResult::kRead);
}

// The ending is matched in either letter case and only the last one is removed. An empty name
// means that the file is no table source, which the sample test below uses to skip files.
TEST(FixedTable, SourceNamesAreTableNamesFollowedByTxt) {
  EXPECT_EQ(FixedTableNameOfSource("TABA.2KX.txt"), "TABA.2KX");
  EXPECT_EQ(FixedTableNameOfSource("SUBERN.FIL.TXT"), "SUBERN.FIL");
  EXPECT_EQ(FixedTableNameOfSource(".txt"), "");
  EXPECT_EQ(FixedTableNameOfSource("TABA.2KX"), "");
  EXPECT_EQ(FindFixedTableLayout("NOSUCH.2KX"), nullptr);
}

TEST(FixedTable, FlagColumnsFromTheirCharacters) {
  const FixedTableLayout layout{"F.W99", {{"ERN", K::kInt32, 4, true}, {"WORD", K::kBitsHigh, 2}, {"BYTE", K::kBitsLow, 1}}};
  // Sixteen characters with the first and last set give bits 15 and 0, 0x8001, stored as 01 80.
  // "101" sets bits 0 and 2 of the byte, 5. In the second row "01" reaches only bit 14, 0x4000,
  // stored as 00 40.
  const std::string bytes = Build(layout, "ERN | WORD | BYTE\n7 | 1000000000000001 | 101\n8 | 01 | \n");
  ASSERT_EQ(bytes.size(), 14u);
  EXPECT_EQ(bytes.substr(4, 3), std::string("\x01\x80\x05", 3)) << "bit 15 first in a word, bit 0 first in a byte";
  // A record is 4 + 2 + 1 = 7 bytes, so the flags of the second one start at 7 + 4 = 11.
  EXPECT_EQ(bytes.substr(11, 3), std::string("\x00\x40\x00", 3)) << "missing characters are 0 bits";
  // A character other than 0 and 1, and more characters than the byte or the word has bits, are
  // each refused; only too few are allowed.
  for (const char* row : {"9 | 12 | 0", "9 | 0 | 000000001", "9 | 00000000000000000 | 0"}) {
    RowReadResult result;
    Build(layout, std::string("ERN | WORD | BYTE\n") + row + "\n", &result);
    EXPECT_EQ(result.status, RowReadResult::kUnreadable) << row;
  }
  RowReadResult result;
  Build(layout, "ERN | WORD | BYTE\n9 | 12 | 0\n", &result);
  EXPECT_NE(result.message.find("WORD is not 16 flags of 0 and 1"), std::string::npos) << result.message;
}

TEST(FixedTable, OneSourceBuildsBothConversionTableSets) {
  std::vector<std::string> names;
  for (const FixedTableLayout* layout : FixedTableLayoutsOfSource("cvtern")) names.push_back(layout->fileName);
  // The sets come in the order in which the layouts are listed, not sorted by name.
  EXPECT_EQ(names, (std::vector<std::string>{"CVTERN.W99", "CVTERN.2K8"}));
  EXPECT_EQ(FixedTableLayoutsOfSource("ICSTIN").size(), 2u);
  EXPECT_EQ(FixedTableLayoutsOfSource("SUBERN.FIL").size(), 1u);
  EXPECT_TRUE(FixedTableLayoutsOfSource("CVTERN.W99").empty()) << "a table of a shared source has no source of its own";
  // 4 for the number, 3 x 5 for the codes, 13 for the flag, class and unread bytes and 17 x 4 for
  // the recode numbers.
  EXPECT_EQ(FindFixedTableLayout("cvtern.2k8")->RecordLength(), 100);
}

// Each sample source builds, and the build tool has put exactly those tables into the sample
// table folder (a shared source, CVTERN.txt, makes two).
TEST(FixedTable, SampleSourcesAreTheBuiltSampleTables) {
  // These files come from the build tree, so the build tool must have made the sample tables
  // before this test runs.
  const fs::path tables = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
  // Counts the tables compared, so that folders without any source cannot let the test pass
  // unnoticed.
  int seen = 0;
  std::vector<fs::path> sources;
  for (const char* folder : {"coding", "converter"})
    for (const auto& entry : fs::directory_iterator(fs::path(PLOX_SOURCE_DIR) / "sample" / folder))
      sources.push_back(entry.path());
  for (const fs::path& source : sources) {
    const std::string name = FixedTableNameOfSource(source.filename().string());
    if (name.empty()) continue;
    const std::vector<const FixedTableLayout*> layouts = FixedTableLayoutsOfSource(name);
    // A sample source whose name matches no layout fails here instead of being left out silently.
    ASSERT_FALSE(layouts.empty()) << name;
    std::string text;
    ASSERT_TRUE(ReadWholeFile(source, text));
    for (const FixedTableLayout* layout : layouts) {
      ++seen;
      std::string built, expected;
      ASSERT_EQ(BuildFixedTableFromText(*layout, text, name, expected).status, RowReadResult::kRead) << layout->fileName;
      // Two empty tables would compare equal and prove nothing, so each sample must hold at least
      // one row.
      EXPECT_FALSE(expected.empty()) << layout->fileName;
      ASSERT_TRUE(ReadWholeFile(tables / layout->fileName, built)) << layout->fileName;
      EXPECT_EQ(built, expected) << layout->fileName;
    }
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace plox
