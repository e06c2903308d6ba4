// Coder statistics: the minutes of a work period (a fixed clock, across midnight), the rows of
// the coder-time table, the report's arithmetic as a table of cases and as golden VRLTIME.RPT
// files, the range dialog's rules, the report and the export from the controller's commands with
// a stand-in removable drive (the drive's table replaced only when complete, the data folder
// refused, no disk, the cancels).
#include "entry/app/clsCoderStats.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/file_renames.h"
#include "common/platform/removable_drives.h"
#include "common/platform/temporary_files.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_faults.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsCoderStatsDlgRules.h"
#include "entry/certificate/DateChecks.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing_support::ScriptedDialogs;

// The clock answers the same moment however often it is asked, so the minutes and the day of a
// recorded row are fixed for the test.
LocalClock At(int year, int month, int day, int hour, int minute, int second) {
  return [=] { return LocalDateTime{year, month, day, hour, minute, second}; };
}

// Minutes come before records here, while AppendTimeRow takes status, mode, records and then
// minutes. Both counts are plain integers, so a swap between the two would compile.
TimeRow Row(const char* coder, const char* date, int minutes, int records, char mode, int status) {
  TimeRow row;
  row.coderId = coder;
  row.date = date;
  row.minutes = minutes;
  row.records = records;
  row.mode = mode;
  row.coderStatus = status;
  return row;
}

// Reads the table through its own xBase context, so it sees what is in the file and not what the
// code under test holds. A table that does not open gives an empty list, the same as a table
// without rows; the tests therefore check the number of rows before they look at one.
std::vector<TimeRow> ReadRows(const fs::path& folder) {
  std::vector<TimeRow> rows;
  xbase::Code4 code;
  TVorelFile file(code, folder, kTimeFile);
  if (file.OpenTimeFile(kCoderTimeTableName) != 0) return rows;
  TimeRow row;
  // Any code other than 0 ends the loop, the end of the table and a failed read alike.
  for (int rc = file.ReadTimeRow(kTimeFirst, row); rc == 0; rc = file.ReadTimeRow(kTimeNext, row)) rows.push_back(row);
  file.CloseTimeFile();
  return rows;
}

// One text per row, so a failed comparison shows the whole row. The order is coder, date, minutes,
// certificates, mode and status: "CODER1 12/31/09 29 12 A 3" is 29 minutes with 12 certificates.
std::string RowText(const TimeRow& r) {
  return r.coderId.Str() + " " + r.date.Str() + " " + std::to_string(r.minutes) + " " + std::to_string(r.records) + " " +
         r.mode + " " + std::to_string(r.coderStatus);
}

TEST(CoderStats, WorkPeriodMinutes) {
  struct Case {
    int start, now, minutes;
  };
  // From 23:59:30 (86370) to 00:01:10 (70) the difference is -86300; a day of 86400 seconds added
  // gives 100 seconds, which is 1 whole minute. Equal times count as no time passed and are raised
  // to 1, not taken for a full day of 1440.
  const Case cases[] = {
      {8 * 3600, 8 * 3600 + 40, 1},                 // 40 seconds
      {23 * 3600 + 59 * 60 + 30, 60 + 10, 1},        // 23:59:30 to 00:01:10: 100 seconds
      {23 * 3600, 3600, 120},                        // across midnight
      {8 * 3600, 8 * 3600 + 30 * 60 + 59, 30},       // the remainder dropped
      {8 * 3600, 8 * 3600, 1},                        // nothing at all
      {0, 86399, 1439},
  };
  for (const Case& c : cases) EXPECT_EQ(WorkPeriodMinutes(c.start, c.now), c.minutes) << c.start << " " << c.now;
}

// Runs TCoderStats directly on a temporary data folder, with the message, shared and range dialogs
// replaced. A test sets `range` to the answer of the range dialog; left empty, the dialog is
// cancelled.
class CoderStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writes the texts straight into the rules and answers OK, so no date check runs here; the
    // rules have their own tests below.
    SetCoderStatsDialogRunner([this](TCoderStatsDlgRules& rules) {
      captions.push_back(rules.caption);
      // The casts give each return of the lambda the same type, which the deduced return type
      // needs.
      if (range.empty()) return int(mrCancel);
      rules.beginText = range[0];
      rules.endText = range[1];
      return int(mrOk);
    });
  }
  // The runner is installed globally and holds a pointer to this fixture, so it must be taken out
  // before the fixture is destroyed.
  void TearDown() override {
    SetCoderStatsDialogRunner({});
    SetRemovableFolderSource({});
  }
  void Record(TCoderStats& stats, int start, int certificates, char mode) {
    EXPECT_EQ(stats.RecordCoderSession(start, certificates, mode), 1);
  }

  TestFolder dir;
  ScriptedDialogs dialogs;
  ScopedUserDialogs scopedDialogs{dialogs};
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared{shared};
  std::vector<std::string> range;
  std::vector<std::string> captions;
};

TEST_F(CoderStatsTest, EachWorkPeriodIsARowOfTheTableMadeWhenMissing) {
  {
    // 23:30:00 to 23:59:50 is 1790 seconds, so 29 minutes. The block destroys this object before
    // the next one opens the same table.
    TCoderStats stats(dir.path(), "CODER1", 3, At(2009, 12, 31, 23, 59, 50));
    Record(stats, 23 * 3600 + 30 * 60, 12, 'A');
  }
  {
    // The period starts on 12/31 and ends 100 seconds later on 01/01, and the row carries the day
    // of its end. As text "01/01/10" sorts before "12/31/09", so this later row is read first.
    TCoderStats stats(dir.path(), "CODER1", 4, At(2010, 1, 1, 0, 1, 10));
    Record(stats, 23 * 3600 + 59 * 60 + 30, 3, 'E');
  }
  const std::vector<TimeRow> rows = ReadRows(dir.path());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(RowText(rows[0]), "CODER1 01/01/10 1 3 E 4");  // DATE_TAG order: the date texts
  EXPECT_EQ(RowText(rows[1]), "CODER1 12/31/09 29 12 A 3");
  EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(CoderStatsTest, ATableThatDoesNotOpenLosesThePeriodWithItsMessage) {
  // The file exists but is no table. That must not be taken for a missing table, which would be
  // made anew over it.
  ASSERT_TRUE(WriteFileAtomically(dir / "VRLTIME.DBF", "not a table"));
  TCoderStats stats(dir.path(), "CODER1", 3, At(2010, 3, 18, 9, 0, 0));
  EXPECT_EQ(stats.RecordCoderSession(8 * 3600, 1, 'A'), -1);
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{CoderTableDamagedMessage(dir / "VRLTIME.DBF")});
}

TEST(CoderStatsReport, Arithmetic) {
  struct Case {
    const char* what;
    std::vector<TimeRow> rows;
    std::string report;
  };
  // The page's opening lines, shared by the cases. They show the range with four-digit years,
  // while the rows carry two-digit ones.
  const std::string head = "PLOX Coder Statistics Report - Coder Status 3\n\nUser ID: CODER1    Period: 03/01/2010 - 03/31/2010\n\n";
  // These column lines stand in a section even when it has no dates; such a section has no period
  // line, and the next heading follows at once.
  const std::string columns = "   DATE          TIME      # CERTS       CERTS/HR\n\n";
  // The rate is certificates times 60 over minutes: 12 in 30 minutes is 24.00, and both modes
  // together give 15 in 45 minutes, 20.00. A period's rate comes from its totals and is not the
  // mean of the daily rates: 108 certificates in 60 + 130 minutes is 34.11. Rows of one date and
  // mode are added up, 125 + 5 minutes being 2:10, and coder IDs must match exactly, so a trailing
  // blank or lower case leaves a row out.
  const Case cases[] = {
      {"an add and an edit period of one day",
       {Row("CODER1", "03/18/10", 30, 12, 'A', 3), Row("CODER1", "03/18/10", 15, 3, 'E', 3)},
       head + "Data Entry Statistics:\n\n" + columns + "   03/18/10     0:30         12         24.00\n" +
           "\n    PERIOD        0:30         12         24.00\n\n\n" + "Data Editing Statistics:\n\n" + columns +
           "   03/18/10     0:15          3         12.00\n" + "\n    PERIOD        0:15          3         12.00\n\n\n" +
           "Combined Statistics:\n\n" + columns + "   03/18/10     0:45         15         20.00\n" +
           "\n    PERIOD        0:45         15         20.00\n\n\n"},
      {"two days of adding only, hours and minutes",
       {Row("CODER1", "03/02/10", 125, 100, 'A', 3), Row("CODER1", "03/01/10", 60, 1, 'A', 3),
        Row("CODER1", "03/02/10", 5, 7, 'A', 3)},
       head + "Data Entry Statistics:\n\n" + columns + "   03/01/10     1:00          1          1.00\n" +
           "   03/02/10     2:10        107         49.38\n" + "\n    PERIOD        3:10        108         34.11\n\n\n" +
           "Data Editing Statistics:\n\n" + columns + "Combined Statistics:\n\n" + columns +
           "   03/01/10     1:00          1          1.00\n" + "   03/02/10     2:10        107         49.38\n" +
           "\n    PERIOD        3:10        108         34.11\n\n\n"},
      {"rows left out by range, user and status",
       {Row("CODER1", "02/28/10", 30, 1, 'A', 3), Row("CODER1", "04/01/10", 30, 1, 'A', 3),
        Row("CODER2", "03/10/10", 30, 1, 'A', 3), Row("CODER1 ", "03/10/10", 30, 1, 'A', 3),
        Row("coder1", "03/10/10", 30, 1, 'A', 3)},
       ""},
      {"the ends of the range counted",
       {Row("CODER1", "03/01/10", 1, 0, 'E', 3), Row("CODER1", "03/31/10", 1, 2, 'E', 3)},
       head + "Data Entry Statistics:\n\n" + columns + "Data Editing Statistics:\n\n" + columns +
           "   03/01/10     0:01          0          0.00\n" + "   03/31/10     0:01          2        120.00\n" +
           "\n    PERIOD        0:02          2         60.00\n\n\n" + "Combined Statistics:\n\n" + columns +
           "   03/01/10     0:01          0          0.00\n" + "   03/31/10     0:01          2        120.00\n" +
           "\n    PERIOD        0:02          2         60.00\n\n\n"},
  };
  for (const Case& c : cases) {
    // One range serves all the cases, so 02/28 and 04/01 lie a day outside it and 03/01 and 03/31
    // are its ends. Without a matching row the text is empty, with no page heading.
    EXPECT_EQ(CoderStatsReportText(c.rows, "CODER1", "03/01/2010", "03/31/2010"), c.report) << c.what;
  }
}

TEST(CoderStatsReport, APagePerStatusTheFirstWithoutAFormFeed) {
  // Status 7 is passed in first, yet the page of status 0 must come first: pages follow the status
  // digit and not the order of the rows.
  const std::string report = CoderStatsReportText(
      {Row("CODER1", "03/18/10", 30, 1, 'A', 7), Row("CODER1", "03/18/10", 30, 1, 'A', 0)}, "CODER1", "03/01/2010",
      "03/31/2010");
  // A reverse search limited to position 0 is a test of how the text begins.
  EXPECT_EQ(report.rfind("PLOX Coder Statistics Report - Coder Status 0\n", 0), 0u);
  const size_t feed = report.find("\f\nPLOX Coder Statistics Report - Coder Status 7\n");
  EXPECT_NE(feed, std::string::npos);
  // The first form feed of the text is the one between the two pages, so none precedes the first
  // page.
  EXPECT_EQ(report.find('\f'), feed);
}

// The golden reports of the table's rows written with the controller's operation over a range
// of its dialog: a year end, more than thirty dates, and a coder with no rows.
class CoderReportGolden : public CoderStatsTest {
 protected:
  void Check(const std::vector<TimeRow>& rows, const std::string& begin, const std::string& end, const char* golden) {
    {
      // The block closes the table and ends its context before TCoderStats opens the same file.
      xbase::Code4 code;
      TVorelFile file(code, dir.path(), kTimeFile);
      ASSERT_EQ(file.CreateTimeFile(dir / kCoderTimeTableName), 0);
      for (const TimeRow& r : rows) {
        ASSERT_EQ(file.AppendTimeRow(r.coderId.View(), r.date.View(), r.coderStatus, r.mode, r.records, r.minutes), 0);
      }
      file.CloseTimeFile();
    }
    range = {begin, end};
    TCoderStats stats(dir.path(), "CODER1", 3, At(2010, 3, 18, 9, 0, 0));
    ASSERT_EQ(stats.WriteCoderStatsReport(), 1);
    const fs::path expected = fs::path(PLOX_SOURCE_DIR) / "entry/app/testdata/coder_stats" / golden;
    // Whole files are compared byte for byte, so the line ends of a golden file count as well; the
    // report on disk ends its lines with CR LF, although CoderStatsReportText uses "\n".
    EXPECT_EQ(FileBytes(dir / kCoderReportName), FileBytes(expected)) << golden;
    EXPECT_EQ(captions, std::vector<std::string>{kCheckRangeCaption});
  }
};

// In the table's text order 01/02/10 comes before 12/30/09, and the report must turn that round.
// The row of status 5 needs a page of its own, and the row of OTHER must not appear.
TEST_F(CoderReportGolden, AYearEndInCalendarOrder) {
  Check({Row("CODER1", "01/02/10", 45, 20, 'A', 3), Row("CODER1", "12/30/09", 61, 30, 'A', 3),
         Row("CODER1", "12/31/09", 20, 4, 'E', 3), Row("CODER1", "01/02/10", 10, 1, 'E', 3),
         Row("CODER1", "12/31/09", 90, 45, 'A', 5), Row("OTHER", "12/31/09", 90, 45, 'A', 3)},
        "12/15/2009", "01/15/2010", "YEAREND.RPT");
}

// 31 dates of adding and 5 of editing make 36 lines in the combined section. Adding totals 31 * 10
// + 496 = 806 minutes and 496 certificates, so 13:26 and 36.92 an hour; editing totals 300 minutes
// and 30 certificates, so 5:00 and 6.00.
TEST_F(CoderReportGolden, MoreThanThirtyDates) {
  std::vector<TimeRow> rows;
  for (int day = 1; day <= 31; ++day) {
    char date[16];
    // The day is padded to two digits, because the date texts have the fixed form MM/DD/YY and are
    // ordered as text.
    std::snprintf(date, sizeof date, "01/%02d/10", day);
    rows.push_back(Row("CODER1", date, 10 + day, day, 'A', 3));
  }
  for (int day = 1; day <= 5; ++day) {
    char date[16];
    std::snprintf(date, sizeof date, "02/%02d/10", day);
    rows.push_back(Row("CODER1", date, 60, 2 * day, 'E', 3));
  }
  Check(rows, "01/01/2010", "02/28/2010", "THIRTYSIX.RPT");
}

TEST_F(CoderReportGolden, NoRowsOfTheCoderAnEmptyReport) {
  // Having nothing to report is no failure: Check still expects the answer 1 and a report file.
  Check({Row("OTHER", "03/18/10", 30, 1, 'A', 3)}, "03/01/2010", "03/31/2010", "EMPTY.RPT");
}

// ---- the range dialog's rules ----------------------------------------------------------------

TEST(CoderStatsDlgRules, TheBeginningDate) {
  ScriptedDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TCoderStatsDlgRules rules;
  // Replaces the default system clock, so that the answers of ValidateDate cannot change with the
  // day the test runs.
  rules.clock = At(2010, 3, 18, 9, 0, 0);
  struct Case {
    std::string text;
    CoderStatsControl focus;
    std::string after;
    std::string message;  // "" none; "*" ValidateDate's own
  };
  // 1990 is the first year accepted, so the two dates on either side of that new year get
  // different answers. An untouched field is refused without a message, while an impossible date
  // brings one.
  const Case cases[] = {
      {"03/01/2010", CoderStatsControl::None, "03/01/2010", ""},
      {"01/01/1990", CoderStatsControl::None, "01/01/1990", ""},
      {"12/31/1989", CoderStatsControl::BeginDate, TCoderStatsDlgRules::kEmptyDate, kYearNotValidMessage},
      {"02/30/2009", CoderStatsControl::BeginDate, TCoderStatsDlgRules::kEmptyDate, "*"},
      {"99/99/9999", CoderStatsControl::BeginDate, TCoderStatsDlgRules::kEmptyDate, "*"},
      {"  /  /    ", CoderStatsControl::BeginDate, TCoderStatsDlgRules::kEmptyDate, ""},
  };
  for (const Case& c : cases) {
    // One rules object serves all the cases, so the messages and the text are set anew for each.
    dialogs.texts.clear();
    rules.beginText = c.text;
    EXPECT_EQ(rules.BeginDateValExit(), c.focus) << c.text;
    EXPECT_EQ(rules.beginText, c.after) << c.text;
    if (c.message == "*") {
      // The wording belongs to ValidateDate, so only the number of messages is checked.
      EXPECT_EQ(dialogs.texts.size(), 1u) << c.text;
    } else if (c.message.empty()) {
      EXPECT_TRUE(dialogs.texts.empty()) << c.text;
    } else {
      EXPECT_EQ(dialogs.texts, std::vector<std::string>{c.message}) << c.text;
    }
  }
  // The mask fills untyped places with blanks: this text has ten characters but nine once trimmed,
  // so the focus stays.
  rules.beginText = "03/01/201 ";
  EXPECT_EQ(rules.BeginDateValChange(), CoderStatsControl::None);
  rules.beginText = "03/01/2010";
  EXPECT_EQ(rules.BeginDateValChange(), CoderStatsControl::EndDate);
}

TEST(CoderStatsDlgRules, TheEndingDateClosesTheDialog) {
  ScriptedDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TCoderStatsDlgRules rules;
  rules.clock = At(2010, 3, 18, 9, 0, 0);
  rules.beginText = "03/10/2010";
  struct Case {
    std::string text;
    bool closes;
    std::string message;
  };
  // 03/09/2010 is a day too early. 04/01/2009 has the later month but the earlier year, so it
  // would pass a comparison that began with the month.
  const Case cases[] = {
      {"03/10/2010", true, ""},  // the same day
      {"03/11/2010", true, ""},
      {"03/09/2010", false, kEndBeforeBeginMessage},
      {"04/01/2009", false, kEndBeforeBeginMessage},
      {"13/01/2010", false, "*"},
  };
  for (const Case& c : cases) {
    dialogs.texts.clear();
    rules.endText = c.text;
    // EndDateValExit sets this on each of its paths; the value given here does not affect the
    // answer.
    CoderStatsControl focus = CoderStatsControl::None;
    const bool closes = rules.EndDateValExit(focus);
    EXPECT_EQ(closes, c.closes) << c.text;
    EXPECT_EQ(focus, c.closes ? CoderStatsControl::None : CoderStatsControl::EndDate) << c.text;
    EXPECT_EQ(rules.endText, c.closes ? c.text : std::string(TCoderStatsDlgRules::kEmptyDate)) << c.text;
    if (c.message == kEndBeforeBeginMessage) {
      EXPECT_EQ(dialogs.texts, std::vector<std::string>{c.message}) << c.text;
    }
  }
  // Ten characters typed run the exit at once.
  rules.endText = "03/1 /    ";
  CoderStatsControl focus = CoderStatsControl::None;
  // Trimmed, the text is six characters long, so the exit does not run and the half-typed date
  // stays in the field.
  EXPECT_FALSE(rules.EndDateValChange(focus));
  rules.endText = "03/12/2010";
  EXPECT_TRUE(rules.EndDateValChange(focus));
}

// ---- the controller's commands ----------------------------------------------------------------

class CoderCommandTest : public testing_support::ControllerTest {
 protected:
  // The controller and its window must exist before the flag and the user prompt can be set on
  // them. The prompt's answer makes CODER1 the current coder, whose rows the report selects.
  void SetUp() override {
    MakeFolders();
    CopySampleTables("ZA0151Zarland\r\n");
    StartController();
    controller->CoderStatActiveFlag = true;
    window->State().SetFirstActivation(true);
    window->State().PromptUserId([] { return std::optional<std::string>("CODER1"); });
    SetCoderStatsDialogRunner([this](TCoderStatsDlgRules& rules) {
      captions.push_back(rules.caption);
      if (range.empty()) return int(mrCancel);
      rules.beginText = range[0];
      rules.endText = range[1];
      return int(mrOk);
    });
    fs::create_directories(drive());
    // The list is read at each call, so a test can change `drives` after this and the next export
    // sees the change.
    SetRemovableFolderSource([this] { return drives; });
  }
  void TearDown() override {
    SetCoderStatsDialogRunner({});
    SetRemovableFolderSource({});
    ControllerTest::TearDown();
  }
  fs::path drive() const { return dir.path() / "media" / "STICK"; }
  // The data folder's coder-time table with rows of two coders.
  void Table() {
    xbase::Code4 code;
    TVorelFile file(code, data(), kTimeFile);
    ASSERT_EQ(file.CreateTimeFile(data() / kCoderTimeTableName), 0);
    // The rows are chosen for the ranges used below: March holds one row of each coder, so a
    // report has one and an export two, and April holds a single row.
    for (const TimeRow& r : {Row("CODER1", "03/01/10", 30, 3, 'A', 3), Row("CODER2", "03/02/10", 20, 2, 'E', 1),
                             Row("CODER1", "04/01/10", 10, 1, 'A', 3)}) {
      ASSERT_EQ(file.AppendTimeRow(r.coderId.View(), r.date.View(), r.coderStatus, r.mode, r.records, r.minutes), 0);
    }
    // Closed here so that the controller can open the same table afterwards.
    file.CloseTimeFile();
  }

  std::vector<std::string> range;
  std::vector<std::string> captions;
  // Drive letters follow the order of this list: 'A' is its first entry, and with one entry 'B'
  // finds no drive. The initializer may use `dir` because the base class is built first.
  std::vector<fs::path> drives{dir.path() / "media" / "STICK"};
};

TEST_F(CoderCommandTest, ViewCoderStatisticsShowsTheReportOrSaysWhyNot) {
  const fs::path table = data() / kCoderTimeTableName;
  // A missing table is reported before the dates are asked for, which is why only the next two
  // runs leave a caption.
  EXPECT_EQ(controller->ViewCoderStatistics(), -1);
  EXPECT_EQ(dialogs.texts.back(), CoderTableMissingMessage(table));
  Table();
  EXPECT_EQ(controller->ViewCoderStatistics(), -3);
  EXPECT_EQ(dialogs.texts.back(), kViewCoderStatsCancelled);
  range = {"03/01/2010", "03/31/2010"};
  // Goes through the menu command this time, which must also open the viewer on the written
  // report.
  commands->ReportsCoderClick();
  EXPECT_EQ(captions, (std::vector<std::string>{kCheckRangeCaption, kCheckRangeCaption}));
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(shared.reports[0].caption, "Viewing File: " + (data() / kCoderReportName).string());
  const std::string report = FileBytes(data() / kCoderReportName);
  EXPECT_NE(report.find("User ID: CODER1 "), std::string::npos);
  // 3 certificates in 30 minutes are 6.00 an hour.
  EXPECT_NE(report.find("   03/01/10     0:30          3          6.00\r\n"), std::string::npos);
  EXPECT_EQ(report.find("03/02/10"), std::string::npos);  // another coder's
  EXPECT_EQ(report.find("04/01/10"), std::string::npos);  // out of the range
  ASSERT_TRUE(WriteFileAtomically(table, "damaged"));
  EXPECT_EQ(controller->ViewCoderStatistics(), -2);
  EXPECT_EQ(dialogs.texts.back(), CoderTableDamagedMessage(table));
}

TEST_F(CoderCommandTest, TheExportReplacesTheDrivesTableOnlyWhenComplete) {
  Table();
  // Neither file is a real table or index, so whatever ReadRows finds on the drive later can only
  // come from this export.
  ASSERT_TRUE(WriteFileAtomically(drive() / "VRLTIME.DBF", "an older export"));
  ASSERT_TRUE(WriteFileAtomically(drive() / "VRLTIME.CDX", "its index"));
  shared.backupResult = 'A';
  range = {"03/01/2010", "03/31/2010"};
  EXPECT_EQ(controller->ExportCoderStatistics(), 1);
  ASSERT_EQ(shared.backups.size(), 1u);
  EXPECT_EQ(shared.backups[0].mode, 3);
  EXPECT_EQ(shared.backups[0].caption, kFloppyCaption);
  EXPECT_FALSE(shared.backups[0].removeFilesVisible);
  EXPECT_EQ(captions, std::vector<std::string>{kExportRangeCaption});
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kExportDone});
  // The busy window must be hidden again as well as shown.
  EXPECT_EQ(dialogs.busy, (std::vector<std::string>{"show Exporting database records...|Exporting.\nPlease Wait...", "hide"}));
  // Every coder's rows of the range, nothing else.
  const std::vector<TimeRow> rows = ReadRows(drive());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(RowText(rows[0]), "CODER1 03/01/10 30 3 A 3");
  EXPECT_EQ(RowText(rows[1]), "CODER2 03/02/10 20 2 E 1");
  // The exact list of names also proves that no staging or backup folder is left on the drive.
  EXPECT_EQ(testing_support::FolderNames(drive()), (std::vector<std::string>{"VRLTIME.CDX", "VRLTIME.DBF"}));
  // The export only reads the data folder's table: its April row, outside the range, is still
  // there.
  EXPECT_EQ(ReadRows(data()).size(), 3u);
}

TEST_F(CoderCommandTest, ExportRefusals) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> messages;
  };
  // Each case spoils one thing in a setup that would otherwise export. Not choosing a drive ends
  // without a message, whereas cancelling the dates shows one. In the last case a plain file has
  // the name of the staging folder, so that folder cannot be made.
  const Case cases[] = {
      {"no table", [this] { fs::remove(data() / "VRLTIME.DBF"); }, {CoderTableMissingMessage(data() / "VRLTIME.DBF")}},
      {"the drive not chosen", [this] { shared.backupResult = mrCancel; }, {}},
      {"no disk in the drive", [this] { shared.backupResult = 'B'; }, {kNoDiskMessage}},
      {"the drive's folder gone", [this] { fs::remove_all(drive()); }, {kNoDiskMessage}},
      {"the range cancelled", [this] { range.clear(); }, {kExportCancelled}},
      {"the data folder as the drive",
       [this] { drives = {data()}; },
       {"The coder statistics cannot be exported into the data folder " + data().string() + "."}},
      {"the new table cannot be made",
       [this] { ASSERT_TRUE(WriteFileAtomically(drive() / "~vrltime.tmp$", "in the way")); },
       {kExportCreateFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The index goes with the table so that Table() starts from nothing; remove_all accepts a path
    // that does not exist, as after the first case.
    fs::remove_all(data() / "VRLTIME.DBF");
    fs::remove_all(data() / "VRLTIME.CDX");
    Table();
    fs::remove_all(drive());
    fs::create_directories(drive());
    ASSERT_TRUE(WriteFileAtomically(drive() / "VRLTIME.DBF", "an older export"));
    drives = {drive()};
    shared.backupResult = 'A';
    range = {"03/01/2010", "03/31/2010"};
    dialogs.texts.clear();
    // Comes last, since the steps above would undo what a case arranges.
    c.arrange();
    EXPECT_EQ(controller->ExportCoderStatistics(), 0);
    EXPECT_EQ(dialogs.texts, c.messages);
    // One case removes the drive's folder and another the data table, so each check runs only
    // where its file can exist. Where the drive remains, its old file must be unchanged to the
    // byte.
    if (fs::exists(drive())) {
      EXPECT_EQ(FileBytes(drive() / "VRLTIME.DBF"), "an older export");
    }
    if (fs::exists(data() / "VRLTIME.DBF")) {
      EXPECT_EQ(ReadRows(data()).size(), 3u);
    }
  }
}

// The export killed at each rename and removal of its run: the drive keeps the table of the
// earlier export or gets the new one, and the export again (Backup > Export Coder Statistics, as
// the menu starts it) replaces it as an export never killed does. An export that another program
// still runs to the drive refuses this one and says so.
TEST_F(CoderCommandTest, AnExportKilledAtEachPointLeavesTheDrivesTableForTheNextExport) {
  Table();
  shared.backupResult = 'A';
  // Started from the menu, the export gives no answer back, so the outcome is read from the
  // messages and the drive.
  const auto exportRange = [&](const std::string& begin, const std::string& end) {
    range = {begin, end};
    commands->ExportCoderStatistics1Click();
  };
  const auto arrange = [&] {
    fs::remove_all(drive());
    fs::create_directories(drive());
    dialogs.texts.clear();
    // April yields one row and March two, so the number of rows tells the earlier export from the
    // new one.
    exportRange("04/01/2010", "04/30/2010");  // the earlier export: one row
    ASSERT_EQ(ReadRows(drive()).size(), 1u);
    dialogs.texts.clear();
  };
  const auto exported = [&] {
    const std::vector<TimeRow> rows = ReadRows(drive());
    return rows.size() == 2 && RowText(rows[0]) == "CODER1 03/01/10 30 3 A 3" &&
           RowText(rows[1]) == "CODER2 03/02/10 20 2 E 1";
  };
  for (const WriteOp op : {WriteOp::kRename, WriteOp::kRemove}) {
    // The counting run starts from the same drive as the killed runs, with an earlier table to
    // replace; otherwise its count could miss steps of the replacement.
    arrange();
    CountWriteCallsOf(op);
    exportRange("03/01/2010", "03/31/2010");
    const unsigned long long points = WriteCallsSeen();
    // Ends the counting before the checks and the next arrangement make file calls of their own.
    DisarmWriteFaults();
    ASSERT_TRUE(exported());
    // With no points counted, the loop below would pass without having tested anything.
    ASSERT_GT(points, 0u);
    for (unsigned long long n = 1; n <= points; ++n) {
      SCOPED_TRACE((op == WriteOp::kRename ? "killed at rename " : "killed at removal ") + std::to_string(n));
      arrange();
      // The fault is armed inside the child, so only the child dies and the parent can export
      // normally afterwards. The -1 proves the kill took place; a child that got through would
      // return 0.
      ASSERT_EQ(InChild([&] {
                  ArmWriteFaultAt(op, n, WriteFaultMode::kKill);
                  exportRange("03/01/2010", "03/31/2010");
                  return 0;
                }),
                -1);
      // The same export again, over whatever the killed one left behind: it must succeed with its
      // single message and clear away the leftovers.
      exportRange("03/01/2010", "03/31/2010");
      EXPECT_EQ(dialogs.texts, std::vector<std::string>{kExportDone});
      EXPECT_TRUE(exported());
      EXPECT_EQ(testing_support::FolderNames(drive()), (std::vector<std::string>{"VRLTIME.CDX", "VRLTIME.DBF"}));
    }
  }
  // Another program's export to the drive, in the middle of its swap and still running.
  arrange();
  const fs::path staging = drive() / "~vrltime.tmp$";
  fs::create_directories(staging);
  // The staged files are copies of the drive's own, because only the state of the swap matters
  // here and not the rows.
  for (const char* name : {"VRLTIME.DBF", "VRLTIME.CDX"}) fs::copy_file(drive() / name, staging / name);
  ASSERT_EQ(InChild([&] {
              ArmWriteFaultAt(WriteOp::kRename, 2, WriteFaultMode::kKill);  // after the record's rename
              return SwapIntoFolder(staging, drive(), drive() / "~vrltime.bak$", StagedFileNames(staging)) ? 0 : 1;
            }),
            -1);
  // The child is dead, so the parent takes the lock on its swap record and plays the running
  // program. Without a held lock the record would look like that of a killed export, which the
  // next export recovers from, as above. The descriptor stays open until the checks are done.
  const int held = TakeOverWriterLock(staging / kSwapRecordName, O_RDWR);
  ASSERT_GE(held, 0);
  EXPECT_EQ(controller->ExportCoderStatistics(), 0);
  ASSERT_EQ(dialogs.texts.size(), 1u);
  // The message must begin with the prefix; what follows gives the reason.
  EXPECT_EQ(dialogs.texts[0].rfind(kExportRefusedPrefix, 0), 0u) << dialogs.texts[0];
  EXPECT_NE(dialogs.texts[0].find("still running"), std::string::npos) << dialogs.texts[0];
  ::close(held);
}

TEST_F(CoderCommandTest, AWorkPeriodIsRecordedInTheModeOfTheFormsCaption) {
  // The 7 in this header is the coder status expected at the end of the recorded row.
  ASSERT_TRUE(WriteFileAtomically(data() / "CODE001.HDR", "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n7\r\n0\r\n"));
  testing_support::MakeFixtureBatch(data(), "CODE001", {{"000001", "X"}}, "");
  ASSERT_TRUE(controller->FileOpen((data() / "CODE001.DBF").string()));
  // The period began at 14:00:00 with 5 certificates saved. It lasts 465 seconds, so 7 minutes are
  // recorded and 45 seconds dropped; the opened batch counts as editing, hence the mode E.
  controller->RecordCoderStatistics(14 * 3600, 5);
  const std::vector<TimeRow> rows = ReadRows(data());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(RowText(rows[0]), "CODER1 03/18/10 7 5 E 7");  // 14:00:00 to the clock's 14:07:45
}

}  // namespace
}  // namespace plox
