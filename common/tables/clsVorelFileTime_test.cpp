// The coder-time table: created once, opened by name, rows appended and read in date order with
// the rows marked deleted passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox {
namespace {

using tables_testing::FileBytes;

class TimeFileTest : public tables_testing::TableTest {
 protected:
  std::vector<std::string> ReadAll(TVorelFile& f, int first, int then) {
    std::vector<std::string> dates;
    TimeRow row;
    for (int rc = f.ReadTimeRow(first, row); rc == 0; rc = f.ReadTimeRow(then, row)) dates.push_back(row.date.Str());
    return dates;
  }
};

TEST_F(TimeFileTest, RowsAreAppendedAndReadInDateOrder) {
  TVorelFile f(code, data(), kTimeFile);
  ASSERT_EQ(f.CreateTimeFile(data() / "VRLTIME.DBF"), 0);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(f.AppendTimeRow("JANE", "20030312", 2, 'E', 40, 95), 0);
  EXPECT_EQ(f.AppendTimeRow("BOB  ", "20030301", 1, 'A', 12, 30), 0);
  EXPECT_EQ(f.AppendTimeRow("ANN", "20030307", 3, 'A', 5, 7), 0);
  f.CloseTimeFile();
  EXPECT_FALSE(f.IsOpen());
  TimeRow none;
  EXPECT_EQ(f.ReadTimeRow(kTimeFirst, none), -1);

  // An existing table is never replaced.
  const std::string before = FileBytes(data() / "VRLTIME.DBF");
  EXPECT_EQ(f.CreateTimeFile(data() / "VRLTIME.DBF"), -1);
  EXPECT_EQ(FileBytes(data() / "VRLTIME.DBF"), before);

  ASSERT_EQ(f.OpenTimeFile("VRLTIME"), 0);  // ".DBF" is tried
  EXPECT_EQ(ReadAll(f, kTimeFirst, kTimeNext), (std::vector<std::string>{"20030301", "20030307", "20030312"}));
  // Past the last row: -1, and the table stays on that row.
  TimeRow row;
  EXPECT_EQ(f.ReadTimeRow(kTimeNext, row), -1);
  ASSERT_EQ(f.ReadTimeRow(kTimePrior, row), 0);
  EXPECT_EQ(row.date, "20030307");
  EXPECT_EQ(ReadAll(f, kTimeLast, kTimePrior), (std::vector<std::string>{"20030312", "20030307", "20030301"}));
  ASSERT_EQ(f.ReadTimeRow(kTimeFirst, row), 0);
  EXPECT_EQ(row.coderId, "BOB");  // stored with trailing blanks, returned without
  EXPECT_EQ(row.mode, 'A');
  EXPECT_EQ(row.records, 12);
  EXPECT_EQ(row.minutes, 30);
  EXPECT_EQ(row.coderStatus, 1);
  EXPECT_EQ(f.ReadTimeRow(12, row), -1);  // not a move
}

TEST_F(TimeFileTest, ATableOfDeletedRowsReadsNothingAndStaysPut) {
  {
    TVorelFile f(code, data(), kTimeFile);
    ASSERT_EQ(f.CreateTimeFile(data() / "VRLTIME.DBF"), 0);
    ASSERT_EQ(f.AppendTimeRow("JANE", "20030312", 2, 'E', 40, 95), 0);
    ASSERT_EQ(f.AppendTimeRow("ANN", "20030307", 3, 'A', 5, 7), 0);
    xbase::Data4* d = f.TimeTable()->data;
    xbase::d4tagSelect(d, nullptr);
    for (long n = 1; n <= 2; ++n) {
      xbase::d4go(d, n);
      xbase::d4delete(d);
    }
    ASSERT_EQ(f.Flush(), 0);
    xbase::d4tagSelect(d, f.TimeTable()->DATE_TAG);
    xbase::d4go(d, 2);
    TimeRow row;
    EXPECT_EQ(f.ReadTimeRow(kTimeFirst, row), -1);
    EXPECT_EQ(xbase::d4recNo(d), 2);
  }
  // Missing and wrong-layout tables.
  TVorelFile f(code, data(), kTimeFile);
  EXPECT_EQ(f.OpenTimeFile("MASTTIME.DBF"), -1);
  EXPECT_FALSE(std::filesystem::exists(data() / "MASTTIME.DBF"));  // nothing is created
  tables_testing::BuildTable(data() / "OTHER.DBF", tables_testing::FieldsOf<RULE_TBL>(), {});
  EXPECT_EQ(f.OpenTimeFile("OTHER.DBF"), -1);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{std::string(TVorelFile::kWrongTypeMessage)});
  EXPECT_FALSE(f.IsOpen());
  // On another kind only the path is kept.
  TVorelFile main(code, data(), kMainFile);
  EXPECT_EQ(main.OpenTimeFile("VRLTIME.DBF"), 0);
  EXPECT_EQ(main.TablePath(), data() / "VRLTIME.DBF");
  EXPECT_EQ(main.AppendTimeRow("A", "B", 1, 'A', 1, 1), -1);
}

}  // namespace
}  // namespace plox
