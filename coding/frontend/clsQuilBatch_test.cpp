// The batch mode of the coding front end with the stages behind a stand-in: the switches in their
// order, the batch names and the refusals, the log QUILBAT.LOG, the table listing after each
// batch, and the exit status over RunBatch's result and every recorded stage outcome.
#include "coding/frontend/clsQuilBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "coding/frontend/clsQuil.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/platform/end_signals.h"

namespace plox::quil {
namespace {

using testing::CrLfLines;
using testing::FixtureBatch;
using testing::FrontEndTest;

// Each test starts with a valid ABC1234.QIN in the data folder, so a test that names only that
// batch needs no further files.
class BatchTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    WriteRecords("ABC1234.QIN", FixtureBatch());
  }
  struct Run {
    int status = -1;
    std::string log;  // the lines this run appended
  };
  // Runs the batch mode once and returns its status with only the log text this run added. The log
  // is read before and after, and the earlier length is cut off the front; a log that had become
  // shorter would make substr throw. Every call makes a new controller, so a switch set in one run
  // cannot reach the next.
  Run RunWith(const std::vector<std::string>& arguments) {
    const std::string before = exists("QUILBAT.LOG") ? bytes("QUILBAT.LOG") : std::string();
    auto quil = MakeController();
    Run run;
    run.status = RunQuilBatch(*quil, arguments);
    run.log = bytes("QUILBAT.LOG").substr(before.size());
    return run;
  }
  std::string Path(const std::string& name) const { return file(name).string(); }
  // The date is fixed text, so the comparisons with it hold only while the controller under test
  // works with that same day.
  static std::string Heading() { return "BATCH RAN ON.....: 07/04/2031\r\n"; }
};

TEST_F(BatchTest, OneBatchIsSortedRunListedAndLogged) {
  // The records go in backwards so that the sort has something to do; with records already in
  // order, the check of the sorted input would also pass without a sort.
  std::vector<std::string> unsorted = FixtureBatch();
  std::reverse(unsorted.begin(), unsorted.end());
  WriteRecords("ABC1234.QIN", unsorted);
  const Run run = RunWith({"ABC1234"});
  EXPECT_EQ(run.status, kQuilExitDone);
  EXPECT_EQ(run.log, Heading() + "File processed:  - " + Path("ABC1234.QIN") + "\r\n");
  EXPECT_EQ(calls.runs, std::vector<std::string>{"input"});
  EXPECT_EQ(calls.inputs, std::vector<std::string>{Path("ABC1234.QIN")});
  EXPECT_EQ(calls.startedWithArguments, std::vector<bool>{true});
  EXPECT_TRUE(calls.reprocessSwitches.empty());
  // The input now holds the sorted records, while the .BAK below still has the reversed ones: the
  // backup is taken before the sort rewrites the file.
  EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines(FixtureBatch()));
  EXPECT_EQ(bytes("ABC1234.BAK"), CrLfLines(unsorted));
  EXPECT_TRUE(exists("ABC1234.TBQ"));
  EXPECT_TRUE(Texts().empty());
  // The log is appended to.
  EXPECT_EQ(RunWith({"ABC1234"}).log, run.log);
  EXPECT_EQ(bytes("QUILBAT.LOG"), run.log + run.log);
}

// Arguments are worked from left to right, and a switch counts from its position on. With ABC1234,
// !, ABC1234 the first name runs only the input stage; then the switch is set, and the second name
// runs input and oblonix, which gives input, input, oblonix. A $ turns the second stage into its
// trace form, and + keeps the second stage from running even though ! follows it.
TEST_F(BatchTest, TheSwitchesTakeEffectForTheNamesAfterThem) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> runs;
    std::vector<std::string> reprocess;
  } cases[] = {
      {"a switch after the name", {"ABC1234", "$"}, {"input"}, {}},
      {"the second stage", {"!", "ABC1234"}, {"input", "oblonix"}, {}},
      {"the second stage with its trace", {"$", "!", "ABC1234"}, {"input", "oblonix trace"}, {}},
      {"reprocess: no second stage", {"+", "!", "ABC1234"}, {"input"}, {"+"}},
      {"switches with folders", {"/some/where/!", "ABC1234"}, {"input", "oblonix"}, {}},
      {"the second stage for the second batch only", {"ABC1234", "!", "ABC1234"}, {"input", "input", "oblonix"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder belongs to the fixture and collects across runs, so it is emptied before each
    // case; otherwise the second case would still see the first one's stage runs.
    calls = {};
    const Run run = RunWith(c.arguments);
    EXPECT_EQ(run.status, kQuilExitDone);
    EXPECT_EQ(calls.runs, c.runs);
    EXPECT_EQ(calls.reprocessSwitches, c.reprocess);
  }
}

// Only the stem of an argument counts. The folder elsewhere exists but holds no batch, and the
// argument there ends in .OBX, yet the run takes ABC1234.QIN from the data folder. Upper and lower
// case are matched both ways: abc1234 finds ABC1234.QIN, and XYZ9876 finds the file written as
// xyz9876.qin. The log and the stage get the upper-case name.
TEST_F(BatchTest, NamesAreLookedForInTheDataFolderWithTheKindQin) {
  const fs::path elsewhere = program() / "elsewhere";
  fs::create_directories(elsewhere);
  WriteRecords("xyz9876.qin", FixtureBatch());
  struct Case {
    const char* what;
    std::string argument;
    std::string logged;
  } cases[] = {
      {"a name with a folder and a kind", (elsewhere / "ABC1234.OBX").string(), "ABC1234.QIN"},
      {"a lower-case name", "abc1234", "ABC1234.QIN"},
      {"a lower-case file", "XYZ9876", "XYZ9876.QIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls = {};
    const Run run = RunWith({c.argument});
    EXPECT_EQ(run.status, kQuilExitDone);
    EXPECT_EQ(run.log, Heading() + "File processed:  - " + Path(c.logged) + "\r\n");
    EXPECT_EQ(calls.inputs, std::vector<std::string>{Path(c.logged)});
  }
  EXPECT_TRUE(exists("XYZ9876.TBQ"));
}

// One refused name makes the whole status 1, but the names after it still run: of the three
// arguments, only ABC1234 reaches the stage. The reject file is written in lower case and must be
// found all the same.
TEST_F(BatchTest, AMissingBatchAndOneWithConverterRejectsAreRefusedAndTheOthersRun) {
  WriteRecords("DEF5678.QIN", FixtureBatch());
  WriteData("def5678.vrj", CrLfLines(FixtureBatch()));
  const std::string untouched = bytes("DEF5678.QIN");
  const Run run = RunWith({"NONE000", "DEF5678", "ABC1234"});
  EXPECT_EQ(run.status, kQuilExitBatchFailed);
  EXPECT_EQ(run.log, Heading() + "**ERROR** File not found:  - " + Path("NONE000.QIN") + "\r\n" +
                         "**ERROR** .VRJ found:  - " + Path("DEF5678.VRJ") + "\r\n" + "File processed:  - " +
                         Path("ABC1234.QIN") + "\r\n");
  EXPECT_EQ(calls.inputs, std::vector<std::string>{Path("ABC1234.QIN")});
  EXPECT_EQ(bytes("DEF5678.QIN"), untouched);
  // Processing leaves a .BAK behind, so its absence shows that the refusal comes before the backup
  // and the sort. Looking for a missing batch must not create its file either.
  EXPECT_FALSE(exists("DEF5678.BAK"));
  EXPECT_FALSE(exists("NONE000.QIN"));
}

TEST_F(BatchTest, ANameThatIsNoFileNameIsNotFound) {
  for (const char* argument : {"..", "", "/", "."}) {
    SCOPED_TRACE(argument);
    const Run run = RunWith({argument});
    EXPECT_EQ(run.status, kQuilExitBatchFailed);
    // Only the label is searched for, because the path logged after it differs from argument to
    // argument.
    EXPECT_NE(run.log.find("**ERROR** File not found:  - "), std::string::npos) << run.log;
  }
  // The recorder is not emptied inside the loop, so this one check covers all four arguments.
  EXPECT_TRUE(calls.runs.empty());
}

TEST_F(BatchTest, TheExitStatusFollowsTheResultAndEveryStageOutcome) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    // One planned outcome for each stage run, in the order of the runs; a run without a planned
    // outcome works to its end, as the first row shows.
    std::vector<StageOutcome> outcomes;
    int status;
    // Both counts are 0 unless a row sets them. The missing batch expects neither line, since it
    // is logged under a label of its own, "File not found".
    int processed = 0;  // "File processed: " lines of the run
    int failed = 0;     // "**ERROR** File not processed: " lines
    bool endSignal = false;  // SIGTERM comes during the first stage run
  } cases[] = {
      {"worked to its end", {"ABC1234"}, {}, kQuilExitDone, 1},
      {"both stages worked to their end", {"!", "ABC1234"}, {{StageEnd::kFinished}, {StageEnd::kFinished}}, kQuilExitDone, 1},
      {"a missing batch", {"NONE000"}, {}, kQuilExitBatchFailed},
      {"cancelled", {"ABC1234"}, {{StageEnd::kStopped, StopCause::kCancelled}}, kQuilExitBatchFailed, 0, 1},
      {"out of disk", {"ABC1234"}, {{StageEnd::kStopped, StopCause::kOutOfDisk}}, kQuilExitBatchFailed, 0, 1},
      {"a failed write", {"ABC1234"}, {{StageEnd::kStopped, StopCause::kWriteFailure}}, kQuilExitBatchFailed, 0, 1},
      {"certificate not found", {"ABC1234"}, {{StageEnd::kStopped, StopCause::kCertificateNotFound}},
       kQuilExitBatchFailed, 0, 1},
      {"a missing table", {"ABC1234"}, {{StageEnd::kMissingTable}}, kQuilExitBatchFailed, 0, 1},
      {"not started", {"ABC1234"}, {{StageEnd::kNotStarted, StopCause::kInputMissing}}, kQuilExitBatchFailed, 0, 1},
      {"the second stage out of disk", {"!", "ABC1234"},
       {{StageEnd::kFinished}, {StageEnd::kStopped, StopCause::kOutOfDisk}}, kQuilExitBatchFailed, 0, 1},
      {"the second stage's failed write", {"!", "ABC1234"},
       {{StageEnd::kFinished}, {StageEnd::kStopped, StopCause::kWriteFailure}}, kQuilExitBatchFailed, 0, 1},
      {"the first batch failed, the second worked", {"ABC1234", "ABC1234"},
       {{StageEnd::kStopped, StopCause::kCancelled}, {StageEnd::kFinished}}, kQuilExitBatchFailed, 1, 1},
      // The stage stops as after Esc, and no later batch starts (its stage would begin by
      // emptying that batch's earlier outputs).
      {"an end signal in the first batch", {"ABC1234", "ABC1234", "!", "ABC1234"},
       {{StageEnd::kStopped, StopCause::kCancelled}}, kQuilExitBatchFailed, 0, 1, true},
  };
  // The handlers must be in place before any case raises SIGTERM, whose default action would end
  // the test program itself.
  ASSERT_TRUE(InstallEndSignalHandlers());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls = {};
    calls.planned.assign(c.outcomes.begin(), c.outcomes.end());
    if (c.endSignal) calls.during = [] { std::raise(SIGTERM); };
    const Run run = RunWith(c.arguments);
    // The end request outlasts the run that received it; left standing, it would carry over into
    // later cases.
    ForgetEndSignal();
    if (c.endSignal) {
      // The arguments name three batches, but the recorder holds one stage run: the signal arrived
      // during the first.
      EXPECT_EQ(calls.runs, std::vector<std::string>{"input"});
    }
    EXPECT_EQ(run.status, c.status);
    // A batch is logged as processed only when every stage of it worked to its end.
    auto count = [&](const std::string& label) {
      // Counts the lines that begin with the label. The labels passed in start with the line feed
      // of the line before, and the heading supplies that line feed for the first entry, so no
      // entry is missed and text in the middle of a line does not count.
      int n = 0;
      for (size_t at = run.log.find(label); at != std::string::npos; at = run.log.find(label, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("\nFile processed:  - "), c.processed);
    EXPECT_EQ(count("\n**ERROR** File not processed:  - "), c.failed);
  }
  EXPECT_EQ(QuilBatchExitStatus(true, true), kQuilExitDone);
  EXPECT_EQ(QuilBatchExitStatus(false, true), kQuilExitBatchFailed);
  EXPECT_EQ(QuilBatchExitStatus(true, false), kQuilExitBatchFailed);
}

TEST_F(BatchTest, WithoutALogTheRunGoesOn) {
  // A folder under the log's name makes opening the log fail, whatever rights the user has.
  // RunQuilBatch is called directly here because RunWith would try to read the log back as a file.
  fs::create_directories(file("QUILBAT.LOG"));
  auto quil = MakeController();
  EXPECT_EQ(RunQuilBatch(*quil, {"ABC1234"}), kQuilExitDone);
  EXPECT_EQ(calls.runs, std::vector<std::string>{"input"});
}

}  // namespace
}  // namespace plox::quil
