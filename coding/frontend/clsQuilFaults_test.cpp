// The coding front end's runs with the engine's real stages over a small batch whose earlier run
// left its files: the batch mode with "+" and with "!", the rerun of rejects, the .VRJ merge and
// the reject editor's merge. Their writes fail at each of their points in turn, once or as a
// drive that fills there. At every point the run either ends as an unfailed run does, or fails
// with its message (and, in batch mode, its log line, exit status 1 and no "File processed:"),
// leaving the batch's earlier files as they were but for those the run makes anew on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "coding/engine/quil_files.h"
#include "coding/frontend/clsQuil.h"
#include "coding/frontend/clsQuilBatch.h"
#include "coding/frontend/clsQuilEdit.h"
#include "coding/frontend/quil_edit_test_support.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_fault_sweep.h"

namespace plox::quil {
namespace {

namespace fs = std::filesystem;
using testing::CopySampleCodeTables;
using testing::CrLfLines;
using testing::FixtureBatch;
using testing::QuilSettings;

constexpr const char* kBatch = "ABC1234";

std::string Named(const char* kind) { return std::string(kBatch) + kind; }

// Longer than any size under which a clean-up takes a file for empty.
std::string Earlier(const std::string& kind) { return "EARLIER " + kind + " " + std::string(120, '=') + "\r\n"; }

class QuilFaults {
 public:
  QuilFaults() {
    fs::create_directories(Data());
    fs::create_directories(Tables());
    CopySampleCodeTables(Tables());
  }
  fs::path Data() const { return dir_ / "Data"; }
  fs::path Tables() const { return dir_ / "Tables"; }

  // The data folder as `files` hold it, and the settings and the engine as before any run.
  void Restore(const FolderFiles& files) {
    ResetQuilEngine();
    EXPECT_TRUE(WriteFileAtomically(dir_ / "PLOX2003.INI", QuilSettings(Data(), Tables())));
    fs::remove_all(Data());
    fs::create_directories(Data());
    for (const auto& [name, bytes] : files) EXPECT_TRUE(WriteFileAtomically(Data() / name, bytes)) << name;
  }

  // The batch mode; true when it exited with 0. Its log lines and messages are kept.
  bool RunBatch(const std::vector<std::string>& arguments) {
    const std::string logBefore = FileBytes(Data() / "QUILBAT.LOG");
    Dialogs dialogs(*this);
    int status = -1;
    {
      TQuil controller(dir_);
      status = RunQuilBatch(controller, arguments);
    }
    log_ = FileBytes(Data() / "QUILBAT.LOG").substr(logBefore.size());
    status_ = status;
    return status == kQuilExitDone;
  }
  // A run of the first stage as Process > QUIL Rejects (or > QUIL Input) makes it; true when the
  // stage worked to its end.
  bool RunMode(int mode) {
    Dialogs dialogs(*this);
    {
      TQuil controller(dir_);
      controller.SetCurrentFileName((Data() / Named(".QIN")).string());
      controller.SetRunMode(mode);
      EXPECT_TRUE(controller.RunMode());
    }
    return LastStageOutcome().WorkedToEnd();
  }
  // The .VRJ saved from the editor and merged into the .QIN, both questions answered Yes; true
  // when both were done and nothing was said to have failed.
  bool MergeVrj() {
    Dialogs dialogs(*this);
    dialogs.fake.Plan(mrYes);
    dialogs.fake.Plan(mrYes);
    TQuilEdit edit((Data() / Named(".VRJ")).string(), kEditVorelRejects);
    if (!edit.Loaded()) return false;
    const bool saved = edit.SaveVrjFile();
    const bool merged = saved && edit.MergeVrjIntoQin() == 1;
    for (const std::string& text : dialogs.fake.Texts())
      if (text.find("could not be saved") != std::string::npos) return false;
    return merged;
  }

  // The reject editor opened on the .QRJ, a cause typed into each rejected record, and its close
  // with save (the working file written and the edited records merged into the .QIN); true when
  // the save said nothing of a failure.
  bool MergeRejects() {
    Dialogs dialogs(*this);
    TQuilEdit edit((Data() / Named(".QRJ")).string(), kEditQuilRejects);
    if (!edit.Loaded()) return false;
    for (int i = 0; i < edit.Count(); ++i) {
      edit.GoTo(i);
      edit.SetUC("I64");
    }
    return edit.SaveRejectFile();
  }

  // What is wrong with a failed run's status, log and messages (batch mode: `batch`); `fullDrive`
  // when the log may have lost its line.
  std::string FailedProperly(bool batch, bool fullDrive) const {
    std::string wrong;
    if (messages_.empty()) wrong += "no message; ";
    if (!batch) return wrong;
    if (status_ != kQuilExitBatchFailed) wrong += "exit status " + std::to_string(status_) + "; ";
    if (log_.find("File processed:") != std::string::npos) wrong += "logged as processed: " + log_ + "; ";
    if (!fullDrive && log_.find("**ERROR** File not processed:") == std::string::npos)
      wrong += "no failure logged: " + log_ + "; ";
    return wrong;
  }

 private:
  // The recording dialogs of one run; the texts stay with the fixture.
  struct Dialogs {
    explicit Dialogs(QuilFaults& owner) : owner_(owner) {}
    ~Dialogs() { owner_.messages_ = fake.Texts(); }
    QuilFaults& owner_;
    FakeUserDialogs fake;
    ScopedUserDialogs scoped{fake};
  };

  TestFolder folder_{TestFolder::InMemory{}};
  fs::path dir_ = folder_.path();
  std::string log_;
  std::vector<std::string> messages_;
  int status_ = -1;
};

// The batch's .QIN records: three that the sample tables select, one rejected at once; out of
// order, so that the sort before the first stage writes its copy and the sorted input.
FolderFiles BatchWithEarlierOutputs(const std::vector<const char*>& kinds) {
  FolderFiles files;
  std::vector<std::string> records = FixtureBatch();
  std::reverse(records.begin(), records.end());
  files[Named(".QIN")] = CrLfLines(records);
  for (const char* kind : kinds) files[Named(kind)] = Earlier(kind);
  files["QUILBAT.LOG"] = "an earlier run\r\n";
  return files;
}

// A batch in the reject state: its .QIN, the converter's rejects corrected in the editor (one a
// certificate the .QIN holds already), the duplicates kept by an earlier merge, and outputs of
// the coding stages that the save deletes.
FolderFiles VrjMergeFiles() {
  FolderFiles files;
  files[Named(".QIN")] = CrLfLines({testing::EditLine(104), testing::EditLine(106), testing::EditLine(108)});
  files[Named(".VRJ")] =
      CrLfLines({testing::EditLine(105), testing::EditLine(106, "X59"), testing::EditLine(107)});
  files[Named(".DUP")] = CrLfLines({testing::EditLine(101, "X58")});
  for (const char* kind : {".QRJ", ".OIN", ".OBX"}) files[Named(kind)] = Earlier(kind);
  return files;
}

// A batch whose first stage rejected two records: its .QIN and the reject list.
FolderFiles RejectMergeFiles() {
  FolderFiles files;
  files[Named(".QIN")] = CrLfLines({testing::EditLine(104), testing::EditLine(105, "R99"), testing::EditLine(106),
                                    testing::EditLine(107, "R54")});
  files[Named(".QRJ")] = CrLfLines({"AB1000105", "AB1000107"});
  return files;
}

TEST(QuilFaults, EveryWriteOfARunFailingInTurnLeavesTheRunsResultOrTheEarlierFiles) {
  // The rerun starts from the files of a run of the batch, whose rejected record now passes.
  QuilFaults earlier;
  earlier.Restore(BatchWithEarlierOutputs({}));
  ASSERT_TRUE(earlier.RunMode(kRunQuilInput));
  FolderFiles afterFirstRun = ReadFolderFiles(earlier.Data());
  ASSERT_EQ(afterFirstRun.count(Named(".QRJ")), 1u);
  std::vector<std::string> corrected = FixtureBatch();
  corrected[3][42] = ' ';
  afterFirstRun[Named(".QIN")] = CrLfLines(corrected);

  // Each road: the files before it, how it runs, and what it makes anew.
  struct Road {
    const char* name;
    FolderFiles before;
    std::function<bool(QuilFaults&)> run;
    bool batch;
    std::set<std::string> removedOnPurpose;
    std::set<std::string> madeAnew;
    std::set<std::string> ignored;
    std::set<std::string> keptWhenFailed = {};
  };
  const std::vector<const char*> outputs = {".OIN", ".QMS", ".QRJ", ".QST", ".BAK", ".TBQ", ".OBX", ".OST", ".OMS"};
  // A first stage that fails leaves no statistics or second-stage output of an earlier run (they
  // would be taken for this input's): those go too.
  const std::vector<Road> roads = {
      {"QUIL +", BatchWithEarlierOutputs(outputs), [](QuilFaults& f) { return f.RunBatch({"+", kBatch}); }, true,
       {Named(".OIN"), Named(".QMS"), Named(".QRJ"), Named(".BAK"), Named(".QST"), Named(".OBX"), Named(".OST")},
       {Named(".QIN")},  // sorted before the stage
       {"QUILBAT.LOG"}},
      {"QUIL !", BatchWithEarlierOutputs(outputs), [](QuilFaults& f) { return f.RunBatch({"!", kBatch}); }, true,
       {Named(".OIN"), Named(".QMS"), Named(".QRJ"), Named(".BAK"), Named(".OBX"), Named(".OST"), Named(".OMS"),
        Named(".QST")},
       {Named(".QIN")},
       {"QUILBAT.LOG"}},
      // The listing of the table folder is not the rerun's: its failure is said, the rerun's
      // files stand.
      {"the rerun of rejects", afterFirstRun, [](QuilFaults& f) { return f.RunMode(kRunQuilRejects); }, false,
       {kTempOin, kTempQrj, kTempQms},
       {},
       {"QUILBAT.LOG", Named(".TBQ")}},
      // The save deletes the outputs that no longer match the input; a save that fails keeps
      // the editor's records in its swap copy.
      {"the .VRJ merge", VrjMergeFiles(), [](QuilFaults& f) { return f.MergeVrj(); }, false,
       {Named(".QRJ"), Named(".OIN"), Named(".OBX"), Named(".VRJ")},
       {},
       {},
       {Named(".SVR")}},
      // The merge makes QUILIN.BAK anew, the .QIN before it; the reject editor's working file is
      // its own (built at every opening); a save that fails keeps the edits in the swap copy.
      {"the reject merge", RejectMergeFiles(), [](QuilFaults& f) { return f.MergeRejects(); }, false,
       {"QUILIN.BAK"},
       {},
       {"TEMPREJ.QRJ"},
       {"TEMPREJ.SWC"}},
  };
  for (const Road& road : roads) {
    for (const WriteFaultMode mode : {WriteFaultMode::kOnce, WriteFaultMode::kFullDrive}) {
      const char* modeName = mode == WriteFaultMode::kOnce ? "a passing fault" : "a drive that fills";
      SCOPED_TRACE(std::string(road.name) + ", " + modeName);
      QuilFaults f;
      WriteFaultSweep sweep;
      sweep.mode = mode;
      sweep.restore = [&] { f.Restore(road.before); };
      sweep.run = [&] { return road.run(f); };
      sweep.files = [&] { return ReadFolderFiles(f.Data()); };
      sweep.removedOnPurpose = [&](const std::string& name) { return road.removedOnPurpose.count(name) != 0; };
      sweep.madeAnew = [&](const std::string& name) { return road.madeAnew.count(name) != 0; };
      sweep.ignored = [&](const std::string& name) { return road.ignored.count(name) != 0; };
      sweep.keptWhenFailed = [&](const std::string& name) { return road.keptWhenFailed.count(name) != 0; };
      sweep.failedProperly = [&] { return f.FailedProperly(road.batch, mode == WriteFaultMode::kFullDrive); };
      const WriteFaultSweepResult result = SweepWriteFaults(sweep);
      std::printf("[ QUIL %s, %s: %llu write points, %llu failed runs ]\n", road.name, modeName, result.points,
                  result.failedRuns);
      EXPECT_GT(result.points, 5u);
      EXPECT_GT(result.failedRuns, 0u);
      for (const std::string& problem : result.problems) ADD_FAILURE() << problem;
    }
  }
}

}  // namespace
}  // namespace plox::quil
