// The batch mode of the converter with its real passes over a small batch whose earlier run left
// every file a run makes: the run's writes fail at each of their points in turn, once or as a
// drive that fills there. At every point the run either converts the batch as an unfailed run
// does, or fails with its message and log line, exit status 1 and no "File processed:", leaving
// the batch's earlier files as they were (but for those a run deletes at its start).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_fault_sweep.h"
#include "converter/app/clsBatchStart.h"
#include "converter/app/clsVrl100200.h"

namespace plox::vorel200 {
namespace {

namespace fs = std::filesystem;

#define ASSERT_TRUE_OR_FALSE(condition) \
  do {                                  \
    if (!(condition)) {                 \
      ADD_FAILURE() << #condition;      \
      return false;                     \
    }                                   \
  } while (false)

constexpr const char* kBatch = "FAULT01";

// Every kind a converter run makes, and those of the coding front end that the run deletes.
const char* const kEarlierKinds[] = {".2IN", ".1TE", ".1ST", ".1MS", ".1RJ", ".1EE", ".QIN", ".VRJ", ".2ST", ".2MS",
                                     ".2ER", ".ECHO", ".3MS", ".QRJ", ".OIN", ".OBX", ".QMS", ".TBV"};

class ConverterFaults {
 public:
  ConverterFaults() {
    fs::create_directories(Data());
    fs::create_directories(Tables());
    const fs::path sample = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
    for (const auto& e : fs::directory_iterator(sample)) fs::copy_file(e.path(), Tables() / e.path().filename());
    fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables" / "States03.txt", Tables() / "States03.txt");
    // Five records of the sample batch: accepted ones, a rejected one, terms not in the
    // dictionary.
    input_ = FirstRecords(5);
  }
  // The batch's .10N: the first `records` records of the sample batch.
  void KeepFirstRecords(int records) {
    input_ = FirstRecords(records);
    Write(std::string(kBatch) + ".10N", input_);
  }
  fs::path Data() const { return dir_ / "Data"; }
  fs::path Tables() const { return dir_ / "Tables"; }

  // The data folder as an earlier run of the batch left it, with another batch beside it, and
  // the settings as they were before the run (the controller stores the file it ran last).
  void Restore() {
    WriteSettings();
    fs::remove_all(Data());
    fs::create_directories(Data());
    Write(std::string(kBatch) + ".10N", input_);
    for (const char* kind : kEarlierKinds) Write(std::string(kBatch) + kind, Earlier(kind));
    Write("OTHER01.QIN", Earlier(" of another batch"));
    Write("VRL2BAT.LOG", "an earlier run\r\n");
  }
  // The batch mode over the arguments; true when it exited with 0. The log lines and messages
  // of the run are kept.
  bool Run(const std::vector<std::string>& arguments) {
    const std::string logBefore = FileBytes(Data() / "VRL2BAT.LOG");
    FakeUserDialogs dialogs;
    ScopedUserDialogs scoped(dialogs);
    int status = -1;
    {
      TVrl100200 controller(dir_);
      status = RunVorel200Batch(controller, arguments);
    }
    log_ = FileBytes(Data() / "VRL2BAT.LOG").substr(logBefore.size());
    messages_ = dialogs.Texts();
    status_ = status;
    return status == 0;
  }
  // VOREL200 started again with the batch as its last file, which it opens at its start (as the
  // window does): true when the batch is open afterwards. The messages it showed are kept.
  bool OpenAtStart() {
    ASSERT_TRUE_OR_FALSE(WriteFileAtomically(dir_ / "PLOX2003.INI",
                                             "[VOREL200]\r\nDataPath=" + Data().string() + "\r\nTablePath=" +
                                                 Tables().string() + "\r\nMultipleCauseActive=true\r\n" +
                                                 "AutoOpenLastFileOpened=true\r\nLastFileOpened=" +
                                                 (Data() / (std::string(kBatch) + ".10N")).string() + "\r\n"));
    FakeUserDialogs dialogs;
    ScopedUserDialogs scoped(dialogs);
    bool open = false;
    {
      TVrl100200 controller(dir_);
      open = controller.FileIsOpen();
    }
    messages_ = dialogs.Texts();
    return open;
  }
  const std::vector<std::string>& Messages() const { return messages_; }
  // What is wrong with a failed run's status, log and messages; `fullDrive` when the log may
  // have lost its line.
  std::string FailedProperly(bool fullDrive) const {
    std::string wrong;
    if (status_ != 1) wrong += "exit status " + std::to_string(status_) + "; ";
    if (log_.find("File processed:") != std::string::npos) wrong += "logged as processed: " + log_ + "; ";
    if (!fullDrive && log_.find("**Error**") == std::string::npos && log_.find("Unable to open") == std::string::npos)
      wrong += "no failure logged: " + log_ + "; ";
    if (messages_.empty()) wrong += "no message; ";
    return wrong;
  }

 private:
  static std::string FirstRecords(int records) {
    const std::string sample10n = FileBytes(fs::path(PLOX_SOURCE_DIR) / "sample" / "data" / "ADCONV1.10N");
    size_t end = 0;
    for (int line = 0; line < records; ++line) end = sample10n.find('\n', end) + 1;
    return sample10n.substr(0, end);
  }
  static std::string Earlier(const std::string& kind) {
    // Longer than the 100 bytes under which a run's clean-up takes a reject file for empty.
    return "EARLIER " + kind + " " + std::string(120, '=') + "\r\n";
  }
  void WriteSettings() {
    ASSERT_TRUE(WriteFileAtomically(dir_ / "PLOX2003.INI", "[VOREL200]\r\nDataPath=" + Data().string() +
                                                               "\r\nTablePath=" + Tables().string() +
                                                               "\r\nMultipleCauseActive=true\r\n"));
  }
  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteFileAtomically(Data() / name, bytes)) << name;
  }

  TestFolder folder_{TestFolder::InMemory{}};
  fs::path dir_ = folder_.path();
  std::string input_;
  std::string log_;
  std::vector<std::string> messages_;
  int status_ = -1;
};

// A run with the message files keeps its .2IN. A later run of the batch whose own .2IN cannot
// be written (its drive has room for smaller files only) fails in its first pass: it never
// converts the kept .2IN as if it were its own, and leaves the earlier statistics in place.
TEST(ConverterFaults, AKeptPass1OutputIsNeverConvertedByALaterRunThatCouldNotWriteItsOwn) {
  ConverterFaults f;
  f.Restore();
  f.KeepFirstRecords(1);
  ASSERT_TRUE(f.Run({"$", kBatch}));
  const std::string kept2IN = FileBytes(f.Data() / (std::string(kBatch) + ".2IN"));
  const std::string earlier1ST = FileBytes(f.Data() / (std::string(kBatch) + ".1ST"));
  const std::string earlier2ST = FileBytes(f.Data() / (std::string(kBatch) + ".2ST"));
  ASSERT_EQ(kept2IN.size(), 432u);  // one record
  f.KeepFirstRecords(5);
  // Files may grow to 2,000 bytes: the new .2IN of five records (2,160 bytes) is refused, a
  // conversion of the kept one would fit.
  const int status = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {2000, 2000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return f.Run({kBatch}) ? 0 : 1;
  });
  EXPECT_EQ(status, 1);
  const std::string log = FileBytes(f.Data() / "VRL2BAT.LOG");
  const std::string lastRun = log.substr(log.rfind("BATCH RAN ON"));
  EXPECT_NE(lastRun.find("**Error** in 100 processing file:  - "), std::string::npos) << lastRun;
  EXPECT_EQ(lastRun.find("File processed:"), std::string::npos) << lastRun;
  EXPECT_EQ(lastRun.find("in 200 processing"), std::string::npos) << lastRun;
  for (const char* kind : {".QIN", ".VRJ"}) EXPECT_FALSE(fs::exists(f.Data() / (std::string(kBatch) + kind))) << kind;
  EXPECT_EQ(FileBytes(f.Data() / (std::string(kBatch) + ".1ST")), earlier1ST);
  EXPECT_EQ(FileBytes(f.Data() / (std::string(kBatch) + ".2ST")), earlier2ST);
}

// The files of the data folder that a judge of its state compares: neither the batch log, nor the
// lock file of a run that was killed, nor a folder (a staging folder left by a killed run, which
// its next run empties).
FolderFiles Compared(FolderFiles files) {
  std::erase_if(files, [](const auto& file) {
    const std::string& name = file.first;
    return name == "VRL2BAT.LOG" || name == std::string("~vorel200-") + kBatch + ".lck$" || name.back() == '/';
  });
  return files;
}

// A run killed at each of its renames (those that put its outputs in the staging folder and those
// of its swap into the data folder), and at each of its removals: at the next start of VOREL200,
// which opens the batch, the data folder holds the batch's earlier files (but for those a run
// deletes at its start) or the run's new ones, each set whole; the batch as the kill left it never
// holds a QIN without its rejects beside it (the coding front end would code it); and the next run
// converts the batch as a run that was never killed does.
TEST(ConverterFaults, ARunKilledAtEachRenameLeavesTheEarlierFilesOrTheNewOnesWhole) {
  ConverterFaults f;
  f.Restore();
  const FolderFiles earlier = Compared(ReadFolderFiles(f.Data()));
  ASSERT_TRUE(f.Run({kBatch}));
  const FolderFiles converted = Compared(ReadFolderFiles(f.Data()));
  const std::string qin = std::string(kBatch) + ".QIN";
  const std::string vrj = std::string(kBatch) + ".VRJ";
  ASSERT_EQ(converted.count(qin), 1u);
  ASSERT_EQ(converted.count(vrj), 1u) << "the batch has rejects";
  std::set<std::string> removed;
  for (const char* kind : {".VRJ", ".QIN", ".QRJ", ".OIN", ".OBX", ".QMS", ".2IN"})
    removed.insert(std::string(kBatch) + kind);
  auto earlierWhole = [&](const FolderFiles& files) {
    for (const auto& [name, bytes] : files)
      if (earlier.count(name) == 0 || earlier.at(name) != bytes) return false;
    for (const auto& [name, bytes] : earlier)
      if (files.count(name) == 0 && removed.count(name) == 0) return false;
    return true;
  };
  for (const WriteOp op : {WriteOp::kRename, WriteOp::kRemove}) {
    f.Restore();
    CountWriteCallsOf(op);
    ASSERT_TRUE(f.Run({kBatch}));
    const unsigned long long points = WriteCallsSeen();
    DisarmWriteFaults();
    ASSERT_GT(points, 0u);
    std::printf("[ converter killed at each of its %llu %s ]\n", points, op == WriteOp::kRename ? "renames" : "removals");
    for (unsigned long long n = 1; n <= points; ++n) {
      SCOPED_TRACE((op == WriteOp::kRename ? "killed at rename " : "killed at removal ") + std::to_string(n) + " of " +
                   std::to_string(points));
      f.Restore();
      ASSERT_EQ(InChild([&] {
                  ArmWriteFaultAt(op, n, WriteFaultMode::kKill);
                  return f.Run({kBatch}) ? 0 : 1;
                }),
                -1);
      const FolderFiles cut = Compared(ReadFolderFiles(f.Data()));
      if (cut.count(qin) != 0) {
        ASSERT_EQ(cut.count(vrj), 1u) << "a QIN without its rejects";
        const FolderFiles& from = cut.at(qin) == converted.at(qin) ? converted : earlier;
        EXPECT_EQ(cut.at(qin), from.at(qin));
        EXPECT_EQ(cut.at(vrj), from.at(vrj)) << "a QIN beside another run's rejects";
      }
      EXPECT_TRUE(f.OpenAtStart());
      EXPECT_TRUE(f.Messages().empty());
      const FolderFiles opened = Compared(ReadFolderFiles(f.Data()));
      EXPECT_TRUE(earlierWhole(opened) || opened == converted) << "neither set whole";
      ASSERT_TRUE(f.Run({kBatch}));
      EXPECT_EQ(Compared(ReadFolderFiles(f.Data())), converted);
      EXPECT_EQ(ReadFolderFiles(f.Data()).count(std::string("~vorel200-") + kBatch + ".tmp$/"), 0u);
    }
  }
}

TEST(ConverterFaults, EveryWriteOfARunFailingInTurnLeavesAConvertedBatchOrTheEarlierFiles) {
  struct Case {
    const char* road;
    std::vector<std::string> arguments;
    WriteFaultMode mode;
  };
  const Case cases[] = {
      {"without message files, a passing fault", {kBatch}, WriteFaultMode::kOnce},
      {"without message files, a drive that fills", {kBatch}, WriteFaultMode::kFullDrive},
      {"with message files, a passing fault", {"$", kBatch}, WriteFaultMode::kOnce},
      {"with message files, a drive that fills", {"$", kBatch}, WriteFaultMode::kFullDrive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    ConverterFaults f;
    const bool messageFiles = c.arguments.front() == "$";
    WriteFaultSweep sweep;
    sweep.mode = c.mode;
    sweep.restore = [&] { f.Restore(); };
    sweep.run = [&] { return f.Run(c.arguments); };
    sweep.files = [&] { return ReadFolderFiles(f.Data()); };
    // The earlier outputs of the batch, and its intermediate files of an earlier run, which this
    // run makes anew.
    std::set<std::string> removed;
    for (const char* kind : {".VRJ", ".QIN", ".QRJ", ".OIN", ".OBX", ".QMS", ".2IN"})
      removed.insert(std::string(kBatch) + kind);
    if (messageFiles) removed.insert(std::string(kBatch) + ".1MS");
    sweep.removedOnPurpose = [&](const std::string& name) { return removed.count(name) != 0; };
    sweep.ignored = [](const std::string& name) { return name == "VRL2BAT.LOG"; };
    sweep.failedProperly = [&] { return f.FailedProperly(c.mode == WriteFaultMode::kFullDrive); };
    const WriteFaultSweepResult result = SweepWriteFaults(sweep);
    std::printf("[ converter %s: %llu write points, %llu failed runs ]\n", c.road, result.points, result.failedRuns);
    EXPECT_GT(result.points, 10u);
    EXPECT_GT(result.failedRuns, 0u);
    for (const std::string& problem : result.problems) ADD_FAILURE() << problem;
  }
}

}  // namespace
}  // namespace plox::vorel200
