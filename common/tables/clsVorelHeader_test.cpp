#include "common/tables/clsVorelHeader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

// A made-up state table: alpha code, older code, FIPS code, name. XY keeps the same number in
// both code sets; the others differ.
constexpr const char* kStates =
    "ZA0151Zarland\r\n"
    "QB0207Quibble Bay\r\n"
    "XY1313Xyland\r\n"
    "KV4490Kevlar Coast\r\n";

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class HeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(tables);
    WriteText(tables / "STATES03.TXT", kStates);  // found whatever its letter case
  }
  HeaderStateLookup Lookup() const { return {true, tables.string()}; }

  TestFolder dir;
  std::filesystem::path tables = dir / "Tables";
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
};

TEST(HeaderText, LineStructureDecidesValidity) {
  const std::string seven = "001\r\n0042\r\n1\r\n2003\r\nZA\r\n3\r\n0\r\n";
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"seven lines as written", seven, true},
      {"seven lines with bare LF", "001\n0042\n1\n2003\nZA\n3\n0\n", true},
      {"seven lines and two blank lines", seven + "\r\n  \r\n", true},
      {"eight lines", seven + "extra\r\n", true},
      {"eight lines without a final break", seven + "extra", true},
      {"eight lines and blank lines", seven + "extra\r\n\r\n\r\n", true},
      {"seven lines without a final break", "001\r\n0042\r\n1\r\n2003\r\nZA\r\n3\r\n0", false},
      {"six lines", "001\r\n0042\r\n1\r\n2003\r\nZA\r\n3\r\n", false},
      {"nine lines", seven + "extra\r\nmore\r\n", false},
      {"a blank eighth and a ninth line", seven + "\r\nmore\r\n", false},
      {"empty file", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TVorelHeader::IsValidText(c.text), c.valid) << c.what;
}

TEST(HeaderText, IsAllDigits) {
  struct Case {
    const char* text;
    bool digits;
  };
  const Case cases[] = {{"  ", true}, {"", true}, {"05", true}, {" 1 2", true}, {"N1", false}, {"1-", false}};
  for (const Case& c : cases) EXPECT_EQ(TVorelHeader::IsAllDigits(c.text), c.digits) << "'" << c.text << "'";
}

TEST_F(HeaderTest, ReadCompletesStateCodes) {
  struct Case {
    const char* what;
    const char* year;
    const char* line5;
    bool lookups;
    const char* alpha;
    const char* numeric;
    bool complete;
    bool rewritten;  // line 5 of the file afterwards holds the alpha code
  };
  const Case cases[] = {
      {"alpha, older code up to 2002", "2002", "ZA", true, "ZA", "01", true, false},
      {"alpha, FIPS code from 2003", "2003", "ZA", true, "ZA", "51", true, false},
      {"alpha in lower case", "2003", "kv", true, "kv", "90", true, false},
      {"older numeric code rewritten to alpha", "1999", "02", true, "QB", "02", true, true},
      {"FIPS code rewritten to alpha", "2005", "07", true, "QB", "07", true, true},
      {"numeric code the table lacks", "2003", "99", true, "", "99", false, false},
      {"alpha code the table lacks", "2003", "QQ", true, "QQ", "", false, false},
      {"empty fifth line", "2003", "", true, "", "", false, false},
      {"single digit is padded after the look-up", "2003", "7", true, "", "07", false, false},
      {"no look-ups: alpha in both fields", "2003", "ZA", false, "ZA", "ZA", true, false},
      {"no look-ups: numeric leaves alpha empty", "2003", "51", false, "", "51", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = std::string("001\r\n0042\r\n1\r\n") + c.year + "\r\n" + c.line5 + "\r\n3\r\n77\r\n";
    WriteText(dir / "ABCDEFG.HDR", text);
    HeaderRecord record;
    record.alphaState = "??";
    HeaderStateLookup lookup = Lookup();
    lookup.enabled = c.lookups;
    TVorelHeader header(dir.path(), "ABCDEFG.HDR", 0, record, lookup);
    ASSERT_TRUE(header.Read());
    EXPECT_EQ(record.shipment, "001");
    EXPECT_EQ(record.lot, "0042");
    EXPECT_EQ(record.section, "1");
    EXPECT_EQ(record.dataYear, c.year);
    EXPECT_EQ(record.alphaState, c.alpha);
    EXPECT_EQ(record.numericState, c.numeric);
    EXPECT_EQ(record.coderStatus, "3");
    EXPECT_EQ(header.Value(), 77);
    EXPECT_EQ(header.StateCodesComplete(), c.complete);
    EXPECT_FALSE(header.InProgress());
    const std::string after = FileBytes(dir / "ABCDEFG.HDR");
    if (c.rewritten) {
      EXPECT_EQ(after, std::string("001\r\n0042\r\n1\r\n") + c.year + "\r\n" + c.alpha + "\r\n3\r\n77\r\n");
    } else {
      EXPECT_EQ(after, text);
    }
  }
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(HeaderTest, OutOfRangeCoderStatusAndNegativeSectionReadAsZero) {
  struct Case {
    const char* section;
    const char* coder;
    const char* wantSection;
    const char* wantCoder;
  };
  const Case cases[] = {{"-1", "12", "0", "0"}, {"2", "-3", "2", "0"}, {"1", "9", "1", "9"}};
  for (const Case& c : cases) {
    WriteText(dir / "ABCDEFG.HDR", std::string("001\n0042\n") + c.section + "\n2003\nZA\n" + c.coder + "\n0\n");
    HeaderRecord record;
    TVorelHeader header(dir.path(), "ABCDEFG.HDR", 0, record, Lookup());
    ASSERT_TRUE(header.Read());
    EXPECT_EQ(record.section, c.wantSection) << c.section;
    EXPECT_EQ(record.coderStatus, c.wantCoder) << c.coder;
  }
}

TEST_F(HeaderTest, EightLineFileReadsItsFirstSeven) {
  WriteText(dir / "ABCDEFG.HDR", "001\r\n0042\r\n1\r\n2003\r\nXY\r\n3\r\n5\r\nanything\r\n");
  HeaderRecord record;
  TVorelHeader header(dir.path(), "ABCDEFG.HDR", 0, record, Lookup());
  ASSERT_TRUE(header.Read());
  EXPECT_EQ(record.numericState, "13");
  EXPECT_EQ(header.Value(), 5);
}

TEST_F(HeaderTest, InvalidOrMissingFileLeavesTheRecordUntouched) {
  WriteText(dir / "SIXLINE.HDR", "001\r\n0042\r\n1\r\n2003\r\nZA\r\n3\r\n");
  for (const char* name : {"SIXLINE.HDR", "MISSING.HDR", "../escape.HDR"}) {
    HeaderRecord record;
    record.shipment = "999";
    record.alphaState = "KV";
    TVorelHeader header(dir.path(), name, 4, record, Lookup());
    EXPECT_FALSE(header.IsValid()) << name;
    EXPECT_FALSE(header.Read()) << name;
    EXPECT_EQ(record.shipment, "999");
    EXPECT_EQ(record.alphaState, "KV");
    EXPECT_EQ(header.Value(), 4);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.HDR"));
}

TEST_F(HeaderTest, MissingStateTableIsReportedAndNothingIsRewritten) {
  std::filesystem::remove(tables / "STATES03.TXT");
  const std::string text = "001\r\n0042\r\n1\r\n1999\r\n02\r\n3\r\n0\r\n";
  WriteText(dir / "ABCDEFG.HDR", text);
  {
    HeaderRecord record;
    TVorelHeader header(dir.path(), "ABCDEFG.HDR", 0, record, Lookup());
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_EQ(dialogs.Texts()[0], TStateList::kNotFoundMessage);
    ASSERT_TRUE(header.Read());
    EXPECT_EQ(record.numericState, "02");
    EXPECT_EQ(record.alphaState, "");
    EXPECT_FALSE(header.StateCodesComplete());
  }
  EXPECT_EQ(FileBytes(dir / "ABCDEFG.HDR"), text);
}

TEST_F(HeaderTest, WriteReadsBackAndKeepsAnUnknownNumericState) {
  HeaderRecord record;
  record.shipment = "012";
  record.lot = "3456";
  record.section = "7";
  record.dataYear = "2004";
  record.numericState = "90";
  record.alphaState = "KV";
  record.coderStatus = "2";
  {
    TVorelHeader header(dir.path(), "BATCH01.HDR", 31, record, Lookup());
    ASSERT_TRUE(header.Write());
  }
  EXPECT_EQ(FileBytes(dir / "BATCH01.HDR"), "012\r\n3456\r\n7\r\n2004\r\nKV\r\n2\r\n31\r\n");

  HeaderRecord back;
  TVorelHeader reader(dir.path(), "batch01.hdr", 0, back, Lookup());
  ASSERT_TRUE(reader.IsValid());
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(back.shipment, "012");
  EXPECT_EQ(back.lot, "3456");
  EXPECT_EQ(back.section, "7");
  EXPECT_EQ(back.dataYear, "2004");
  EXPECT_EQ(back.numericState, "90");
  EXPECT_EQ(back.alphaState, "KV");
  EXPECT_EQ(back.coderStatus, "2");
  EXPECT_EQ(reader.Value(), 31);

  // A state the table lacks is known only by its number: writing keeps that number on line 5.
  back.alphaState.Clear();
  back.numericState = "99";
  ASSERT_TRUE(reader.Write());
  EXPECT_EQ(FileBytes(dir / "BATCH01.HDR"), "012\r\n3456\r\n7\r\n2004\r\n99\r\n2\r\n31\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "batch01.hdr"));  // the existing file was replaced
}

TEST_F(HeaderTest, FailedWriteIsReportedAndOwedUntilDestruction) {
  const auto folder = dir / "Later";  // not there yet: the write cannot be made
  HeaderRecord record;
  record.shipment = "001";
  record.alphaState = "ZA";
  {
    TVorelHeader header(folder, "ABCDEFG.HDR", 9, record, Lookup());
    EXPECT_FALSE(header.Write());
    EXPECT_TRUE(header.InProgress());
    std::filesystem::create_directory(folder);
  }
  EXPECT_EQ(FileBytes(folder / "ABCDEFG.HDR"), "001\r\n\r\n\r\n\r\nZA\r\n\r\n9\r\n");
}

TEST_F(HeaderTest, StateListFromProgramFolderWhenTableFolderIsBlank) {
  TStateList states;
  SetProgramFolder(tables);
  EXPECT_TRUE(states.Load("   "));
  SetProgramFolder({});
  ASSERT_EQ(states.Count(), 4u);
  EXPECT_EQ(states.StateNames()[3], "Kevlar Coast");
  EXPECT_EQ(states.AlphaCodes()[2], "XY");
  EXPECT_EQ(states.NameForAlpha("qb"), "Quibble Bay");
  EXPECT_EQ(states.NumericForAlpha("QB", 2002), "02");
  EXPECT_EQ(states.NumericForAlpha("QB", 2003), "07");
  EXPECT_EQ(states.AlphaForNumeric("44", 2002), "KV");
  EXPECT_FALSE(states.AlphaForNumeric("44", 2003));
  EXPECT_FALSE(states.NumericForAlpha("", 2003));
}

TEST(StateListText, ShortLinesGiveShortEntriesAndBareLfIsRead) {
  TStateList states;
  states.LoadFromText("ZA0151Zarland\nQB02\n\nXY1313Xyland");
  ASSERT_EQ(states.Count(), 4u);
  EXPECT_EQ(states.OldCodes()[1], "02");
  EXPECT_EQ(states.FipsCodes()[1], "");
  EXPECT_EQ(states.AlphaCodes()[2], "");
  EXPECT_EQ(states.StateNames()[3], "Xyland");
  EXPECT_EQ(TStateList::IndexOf(states.AlphaCodes(), "xy"), 3u);
  EXPECT_FALSE(TStateList::IndexOf(states.AlphaCodes(), ""));  // a blank line is no state
}

}  // namespace
}  // namespace plox
