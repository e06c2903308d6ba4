#include "entry/batchfiles/clsImportExport.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "entry/batchfiles/import_test_support.h"

namespace plox {
namespace {

TEST(CheckImportDateTest, Results) {
  const std::string today = "06152010";
  struct Case {
    const char* date;
    const char* comparison;
    int result;
  };
  const Case cases[] = {
      {"02292004", "12312004", 0},  // leap year
      {"02292003", "12312003", 1},
      {"02292000", "12312000", 0},  // divisible by 400
      {"02291900", "12311900", 1},  // divisible by 100 only
      {"00152003", "12312003", 2},
      {"13152003", "12312003", 2},
      {"01322003", "12312003", 1},
      {"04312003", "12312003", 1},
      {"04302003", "12312003", 0},
      {"01002003", "12312003", 1},
      {"99999999", "12312003", 0},  // every part unknown
      {"        ", "12312003", 0},  // all blank: unknown
      {"", "12312003", 0},          // a line that ends earlier
      {"  152003", "12312003", 2},  // a blank month alone is not unknown
      {"01992003", "12312003", 0},  // day 99 passes
      {"99452003", "12312003", 0},  // month 99 passes with any day
      {"0199    ", "12312003", 4},  // a blank year alone reads 8888
      {"XX152003", "12312003", 2},  // not a number: 88
      {"01XX2003", "12312003", 1},
      {"06162010", "01012020", 4},  // tomorrow, whatever the comparison
      {"06152010", "01012000", 5},  // today, after the comparison
      {"01011899", "12312003", 3},
      {"12311899", "12312003", 3},  // the last day before 1900
      {"01011900", "12312003", 0},  // 1900 itself is no year before 1900
      {"01011899", "01011800", 5},  // later than the comparison replaces 3
      {"05012003", "04302003", 5},
      {"04302003", "04302003", 0},
      {"04992003", "04302003", 0},  // unknown day is never later
      {"99992003", "04302003", 0},
      {"01019999", "04302003", 0},  // unknown year is never later
      {"0101XXXX", "04302003", 4},  // 8888 is later than today
      {"07012010", "12312010", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TImportExport::CheckImportDate(c.date, c.comparison, today), c.result)
        << c.date << " against " << c.comparison;
  }
}

TEST(CheckImportDateTest, AnUnreadableClockNeverMakesADateLater) {
  EXPECT_EQ(TImportExport::CheckImportDate("06152010", "06152010", "XXXXXXXX"), 0);
}

TEST(IsBlankRecordTest, OnlyTheExactBlankPattern) {
  std::string line(1279, ' ');
  line.replace(33, 9, "0000 9999");
  line[700] = '1';
  EXPECT_EQ(TImportExport::IsBlankRecord(line), 1);
  EXPECT_EQ(TImportExport::IsBlankRecord(line.substr(0, 701)), 1);
  std::string other = line;
  other[900] = 'X';
  EXPECT_EQ(TImportExport::IsBlankRecord(other), 0);
  other = line;
  other[700] = ' ';
  EXPECT_EQ(TImportExport::IsBlankRecord(other), 0);  // nothing after position 41
  other = line;
  other[37] = 'M';
  EXPECT_EQ(TImportExport::IsBlankRecord(other), 0);
  other = line;
  other[701] = '1';
  EXPECT_EQ(TImportExport::IsBlankRecord(other), 0);  // "11"
  EXPECT_EQ(TImportExport::IsBlankRecord(line.substr(0, 42)), 0);
  EXPECT_EQ(TImportExport::IsBlankRecord(""), 0);
}

TEST(StripExtensionTest, CutsAtTheFirstDotOfTheFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\DATA\\ABCDEFG.DBF", "C:\\DATA\\ABCDEFG"},
      {"/data/v1.2/ABCDEFG.E10.OLD", "/data/v1.2/ABCDEFG"},
      {"ABCDEFG.E10", "ABCDEFG"},
      {"A:B.C", "A:B"},
      {"/data.d/NOKIND", "/data.d/NOKIND"},
      {"NOKIND", "NOKIND"},
      {"", ""},
  };
  for (auto [path, expected] : cases) {
    std::string p = path;
    TImportExport::StripExtension(p);
    EXPECT_EQ(p, expected) << path;
  }
}

TEST(ImportExportStateTableTest, TheFiveListsComeFromTheTableLines) {
  TestFolder dir;
  std::ofstream(dir / "STATES03.TXT", std::ios::binary) << import_testing::kStates << "Z\r\n";
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TImportExport ie(dir.path().string());
  EXPECT_TRUE(dialogs.requests.empty());
  ASSERT_EQ(ie.StateLines().size(), 5u);
  EXPECT_EQ(ie.StateLines()[1], "BW0261Brightwater");
  EXPECT_EQ(ie.AlphaCodes()[1], "BW");
  EXPECT_EQ(ie.OldCodes()[1], "02");
  EXPECT_EQ(ie.FipsCodes()[1], "61");
  EXPECT_EQ(ie.StateNames()[1], "Brightwater");
  EXPECT_EQ(ie.AlphaCodes()[4], "Z");  // a short line gives short entries
  EXPECT_EQ(ie.StateNames()[4], "");

  TImportExport missing((dir / "nowhere").string());
  EXPECT_EQ(dialogs.Texts().back(),
            "States03.TXT file not found. Please check the Tools/Options menu for the correct table path!");
  EXPECT_TRUE(missing.AlphaCodes().empty());
}

}  // namespace
}  // namespace plox
