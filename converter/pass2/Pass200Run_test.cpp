/*
 * Runs the second pass over small .2IN files written into a test folder and checks what stays
 * behind: file names, file bytes, counters and dialog texts. A typical test writes its records
 * with Input, calls Run and then looks at p and the folder. Run builds a new pass state and passes
 * the record step, the fixed run day and the free-space probe to RunPass200. The folder, the table
 * path and the dialog recorder belong to the fixture, so a test that needs other tables sets them
 * before it calls Run.
 */
#include "converter/pass2/Pass200Run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/base/FakeProgressView.h"
#include "common/platform/atomic_file.h"
#include "common/platform/file_renames.h"
#include "converter/pass2/ConvertRecord.h"
#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200 {
namespace {

namespace fs = std::filesystem;
using testing_support::Pass2In;

// A run over a .2IN file of its own, converted against the sample tables.
class RunTest : public ::testing::Test {
 protected:
  RunTest() : scoped_(dialogs) {}

  // Writes B1.2IN from the records (each a line ending in CR LF; "" an empty line).
  void Input(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    ASSERT_TRUE(WriteFileAtomically(dir / "B1.2IN", bytes));
  }
  // The remainder keeps the certificate number within six digits, so it fits the buffer with its
  // terminator: 7 gives 000007 and 1000001 gives 000001.
  static std::string Record(int n) {
    char cert[8];
    std::snprintf(cert, sizeof cert, "%06d", n % 1000000);
    return Pass2In().Set("cert", cert).Term(1, 1, "093870").Term(2, 1, "102311").Line();
  }
  std::vector<std::string> Records(int count) {
    std::vector<std::string> lines;
    // Numbering starts at 1, so the last of ten records carries 000010, the number the progress
    // test looks for.
    for (int n = 1; n <= count; ++n) lines.push_back(Record(n));
    return lines;
  }

  TSecondPassNames Names(bool messageFiles = true, bool multipleCauseActive = true) {
    TSecondPassNames names;
    names.batchName = "B1";
    names.pass1Output = dir / "B1.2IN";
    names.dataFolder = dir.path();
    names.tableFolder = tables;
    names.messageFiles = messageFiles;
    names.multipleCauseActive = multipleCauseActive;
    return names;
  }
  // A second Run in one test starts from a new TPass200 and shares just the folder and the files
  // in it with the first. p outlives the call so that the test can read the counters.
  int Run(const TSecondPassNames& names, FreeSpaceProbe freeSpace = {}) {
    p = std::make_unique<TPass200>();
    p->clock = [] { return testing_support::kRunDay; };
    TPass200Run run;
    run.names = names;
    run.convert = &ConvertRecord;
    run.freeSpace = std::move(freeSpace);
    return RunPass200(*p, run);
  }
  // The statistics' line of the records read.
  static std::string RecordsReadLine(long count) {
    char line[80];
    // The widths are those of Stats200Text, 47 for the label and 6 for the count. The seven blanks
    // before the label are left out, as the tests search for this text inside the file.
    std::snprintf(line, sizeof line, "%-47s%6ld", "TOTAL RECORDS READ", count);
    return line;
  }
  bool Exists(const std::string& name) const { return fs::exists(dir / name); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    // directory_iterator gives the names in no set order, so they are sorted before they are
    // compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  TestFolder dir;
  fs::path tables = testing_support::SampleTables();
  FakeUserDialogs dialogs;
  std::unique_ptr<TPass200> p;

 private:
  // Must stay declared after dialogs: members are built in order of declaration and destroyed in
  // reverse, so dialogs is alive for the whole life of this scope.
  ScopedUserDialogs scoped_;
};

TEST_F(RunTest, TenRecordsWithTheirEstimateAndProgress) {
  Input(Records(10));
  FakeProgress progress;
  EXPECT_EQ(Run(Names()), 1);
  EXPECT_EQ(p->counts.recordsRead, 10);
  EXPECT_EQ(p->counts.recordsWritten, 10);
  ASSERT_FALSE(progress.Texts().empty());
  EXPECT_EQ(progress.LastText(), "Cert# 000010   Record # 00010 of 00010");
  ASSERT_FALSE(progress.Record().captions.empty());
  EXPECT_EQ(progress.Record().captions.front(), "Processing VOREL200 file:  B1.2IN ...");
  // The whole folder is compared, so a temporary name left behind fails the test just as a missing
  // file does.
  EXPECT_EQ(Files(), (std::vector<std::string>{"B1.2ER", "B1.2IN", "B1.2MS", "B1.2ST", "B1.ECHO", "B1.QIN", "B1.VRJ"}));
  EXPECT_EQ(FileBytes(dir / "B1.ECHO"), "");
  EXPECT_NE(FileBytes(dir / "B1.2ST").find(RecordsReadLine(10)), std::string::npos) << FileBytes(dir / "B1.2ST");
  EXPECT_TRUE(dialogs.Texts().empty());
}

TEST_F(RunTest, EmptyLinesAreSkippedAndNotCounted) {
  // Empty lines stand both between records and at the end: of five lines, two are counted and two
  // reach QIN.
  Input({Record(1), "", Record(2), "", ""});
  EXPECT_EQ(Run(Names()), 1);
  EXPECT_EQ(p->counts.recordsRead, 2);
  std::ifstream qin(dir / "B1.QIN");
  int lines = 0;
  for (std::string line; std::getline(qin, line);) ++lines;
  EXPECT_EQ(lines, 2);
}

TEST_F(RunTest, TheConversionSetFollowsTheTableFolder) {
  TestFolder folder;
  for (const auto& e : fs::directory_iterator(tables))
    if (e.path().filename() != "CVTERN.2K8") fs::copy_file(e.path(), folder / e.path().filename().string());
  tables = folder.path();
  Input(Records(1));
  EXPECT_EQ(Run(Names()), 1);
  EXPECT_FALSE(p->use2K8);
  // The folder has just changed, and the second run asks with a new pass state, so the added file
  // is seen and use2K8 turns true.
  fs::copy_file(testing_support::SampleTables() / "CVTERN.2K8", folder / "CVTERN.2K8");
  EXPECT_EQ(Run(Names()), 1);
  EXPECT_TRUE(p->use2K8);
}

TEST_F(RunTest, AnEarlierSecondStageOutputIsMovedAsideKeepingOneBackup) {
  Input(Records(1));
  ASSERT_TRUE(WriteFileAtomically(dir / "B1.OBX", "new"));
  ASSERT_TRUE(WriteFileAtomically(dir / "B1.OB$", "older"));
  EXPECT_EQ(Run(Names()), 1);
  EXPECT_FALSE(Exists("B1.OBX"));
  // The names move along by one: B1.OBX becomes B1.OB$, and the B1.OB$ of before becomes B1.BAK.
  EXPECT_EQ(FileBytes(dir / "B1.OB$"), "new");
  EXPECT_EQ(FileBytes(dir / "B1.BAK"), "older");
}

TEST_F(RunTest, WithTheMessageFilesOffOnlyQinTheRejectFileAndTheStatistics) {
  Input(Records(2));
  EXPECT_EQ(Run(Names(/*messageFiles=*/false, /*multipleCauseActive=*/false)), 1);
  // With both switches off the reject file is B1.2RJ, where the first test finds B1.VRJ.
  EXPECT_EQ(Files(), (std::vector<std::string>{"B1.2IN", "B1.2RJ", "B1.2ST", "B1.QIN"}));
}

TEST_F(RunTest, CancelKeepsOnlyTheStatisticsOfTheRecordsRead) {
  Input(Records(6));
  FakeProgress progress;
  // Record 3 of 6 brings the position to 50, so the cancel comes with three records read. The
  // check for an empty list must come first, because back() needs an element.
  progress.CancelWhen([](const FakeProgressRecord& r) { return !r.positions.empty() && r.positions.back() == 50; });
  EXPECT_EQ(Run(Names()), 0);
  EXPECT_EQ(p->counts.recordsRead, 3);
  EXPECT_EQ(Files(), (std::vector<std::string>{"B1.2IN", "B1.2ST"}));
  EXPECT_NE(FileBytes(dir / "B1.2ST").find(RecordsReadLine(3)), std::string::npos);
}

TEST_F(RunTest, AFullDiskEndsThePassAsFailed) {
  Input(Records(3));
  int calls = 0;
  // The first call reports 100000 free and later calls report 0, so the pass stops after one
  // record.
  EXPECT_EQ(Run(Names(), [&](const fs::path&) { return ++calls < 2 ? 100000LL : 0LL; }), 0);
  EXPECT_EQ(p->counts.recordsRead, 1);
  EXPECT_FALSE(Exists("B1.QIN"));
  EXPECT_FALSE(Exists("B1.VRJ"));
  ASSERT_FALSE(dialogs.Texts().empty());
  EXPECT_EQ(dialogs.Texts().front(), "Out of disk space.  Clear space on drive and reprocess.");
  // An unknown free space does not stop the pass.
  EXPECT_EQ(Run(Names(), [](const fs::path&) { return -1LL; }), 1);
}

TEST_F(RunTest, ARejectFileThatCannotBeCreatedFailsThePass) {
  Input(Records(1));
  TSecondPassNames names = Names();
  // No folder "missing" is made, so the reject file cannot be created there.
  names.rejectFile = dir / "missing" / "B1.VRJ";
  EXPECT_EQ(Run(names), 0);
  EXPECT_FALSE(Exists("B1.QIN"));
  ASSERT_FALSE(dialogs.Texts().empty());
  // rfind with position 0 matches at the start of the text alone, which leaves the system's own
  // error wording out of the comparison.
  EXPECT_EQ(dialogs.Texts().front().rfind("Cannot open - " + names.rejectFile.string() + " ", 0), 0u);
}

TEST_F(RunTest, AMissingInputFileIsReported) {
  EXPECT_EQ(Run(Names()), 0);
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  EXPECT_EQ(dialogs.Texts().front(), "Cannot open -- " + (dir / "B1.2IN").string() + "\nFile does not exist.");
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(RunTest, MovingAsideNeverOverwritesAName) {
  ASSERT_TRUE(WriteFileAtomically(dir / "A.OBX", "a"));
  EXPECT_TRUE(MoveAsideOldFile(dir / "A.OBX", dir / "A.OB$"));
  EXPECT_EQ(FileBytes(dir / "A.OB$"), "a");
  ASSERT_TRUE(WriteFileAtomically(dir / "A.OBX", "b"));
  ASSERT_TRUE(WriteFileAtomically(dir / "A.BAK", "stale"));
  // At this second move A.OB$ holds "a". It goes to A.BAK in place of "stale", and then "b" takes
  // the name A.OB$.
  EXPECT_TRUE(MoveAsideOldFile(dir / "A.OBX", dir / "A.OB$"));
  EXPECT_EQ(FileBytes(dir / "A.OB$"), "b");
  EXPECT_EQ(FileBytes(dir / "A.BAK"), "a");
}

}  // namespace
}  // namespace plox::vorel200
