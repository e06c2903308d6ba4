/*
 * Checks the action log from the formatted line up to the file on disk. The pure functions for
 * stamp, line and path are compared with literal text. The file tests give TActionLog a fixed
 * clock and a temporary folder, then read the log back byte by byte, so a change in spacing, line
 * ends or order fails them.
 */
#include "entry/app/clsActionLog.h"

#include <gtest/gtest.h>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/ActionTexts.h"

namespace plox {
namespace {

TEST(ActionLog, FileOpenLineOfTheAfternoon) {
  // The values stand in the order year, month, day, hour, minute, second, while the line prints
  // month and day first.
  LocalDateTime when{2010, 3, 18, 14, 7, 45};
  EXPECT_EQ(ActionLogLine(when, action_text::kFileOpen), "03/18/2010, 02:07:45 PM  --  File|Open\r\n");
}

TEST(ActionLog, TwelveHourClock) {
  struct Case {
    int hour;
    const char* expected;
  } cases[] = {
      {0, "01/02/2011, 12:05:09 AM"}, {1, "01/02/2011, 01:05:09 AM"},  {11, "01/02/2011, 11:05:09 AM"},
      {12, "01/02/2011, 12:05:09 PM"}, {13, "01/02/2011, 01:05:09 PM"}, {23, "01/02/2011, 11:05:09 PM"},
  };
  for (const Case& c : cases) {
    // The hour is added to the failure text, since the loop runs all cases through this one check.
    EXPECT_EQ(FormatActionTime({2011, 1, 2, c.hour, 5, 9}), c.expected) << c.hour;
  }
}

TEST(ActionLog, PathReplacesOrAddsTheKind) {
  EXPECT_EQ(ActionLogPath("/data/AL10001.DBF"), std::filesystem::path("/data/AL10001.EEL"));
  EXPECT_EQ(ActionLogPath("/data/AL10001"), std::filesystem::path("/data/AL10001.EEL"));
  EXPECT_EQ(ActionLogPath(""), std::filesystem::path(".EEL"));
}

TEST(ActionLog, AppendsLinesWithTheirTextsUnchanged) {
  TestFolder folder;
  LocalDateTime now{2010, 3, 18, 14, 7, 45};
  // The clock captures `now` by reference, so changing its seconds below moves the stamp of the
  // next line.
  TActionLog log([&now] { return now; });
  auto batch = folder / "AL10001.DBF";
  EXPECT_TRUE(log.LogAction(batch, action_text::kFileClose));
  EXPECT_TRUE(log.LogAction(batch, action_text::kFileOpen));  // same second, same stamp
  now.second = 46;
  // The percent signs show that the text is appended as it is and never read as a format.
  EXPECT_TRUE(log.LogAction(batch, "Process|All_Records 100% %s %d"));

  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(folder / "AL10001.EEL", bytes));
  EXPECT_EQ(bytes,
            "03/18/2010, 02:07:45 PM  --  File|Close\r\n"
            "03/18/2010, 02:07:45 PM  --  File|Open\r\n"
            "03/18/2010, 02:07:46 PM  --  Process|All_Records 100% %s %d\r\n");
  // Only the batch's name is used; logging does not create its table.
  EXPECT_FALSE(std::filesystem::exists(folder / "AL10001.DBF"));
}

TEST(ActionLog, ALogInOtherLettersIsTheBatchsLog) {
  TestFolder folder;
  ASSERT_TRUE(WriteFileAtomically(folder / "al10001.eel", "03/17/2010, 09:00:00 AM  --  File|Open\r\n"));
  TActionLog log([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
  EXPECT_TRUE(log.LogAction(folder / "AL10001.DBF", action_text::kFileClose));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(folder / "al10001.eel", bytes));
  EXPECT_EQ(bytes, "03/17/2010, 09:00:00 AM  --  File|Open\r\n03/18/2010, 02:07:45 PM  --  File|Close\r\n");
  // A second file under the upper-case name would split the batch's log in two.
  EXPECT_FALSE(std::filesystem::exists(folder / "AL10001.EEL"));
}

// An empty name names no batch: nothing is written, in particular no ".EEL" in the process's
// working folder (each test of this program has one of its own, empty at its start).
TEST(ActionLog, AnEmptyNameWritesNothing) {
  TActionLog log([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
  EXPECT_TRUE(log.LogAction("", action_text::kFileClose));
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

TEST(ActionLog, UnwritableLogIsLostSilently) {
  TestFolder folder;
  TActionLog log([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
  // Opening the log can create a file but not its folder, so the append fails here, and LogAction
  // still answers true.
  EXPECT_TRUE(log.LogAction(folder / "missing" / "AL10001.DBF", action_text::kFileOpen));
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
}  // namespace plox
