// The batch road of the command line (OmnVOREL BATCH: Process All, the VOREL200 file, the sequence
// check) with its writes failing one at a time: every write point of a run over a small batch is
// made to fail in turn, once (a passing fault) and from there on (a drive that fills). At each
// point the run either completes with the files of a run without a fault, or ends as failed with
// a message; the files the batch had before are then each as they were or as the complete run
// writes them (never cut, emptied or left stale beside a new one), the certificates all there with
// their texts, and a table whose rows were being written opens without a repair to report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/platform/write_fault_sweep.h"
#include "common/platform/write_faults.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsProcessServices.h"
#include "entry/literal/access.h"
#include "entry/literal/process_services.h"

namespace plox {
namespace {

// The coding engine's run, its listings stamped 03/18/10 14:07:45.
std::unique_ptr<TEngineProcessingRun> StampedRun() {
  auto run = std::make_unique<TEngineProcessingRun>();
  run->Process().ClockTime = [] { return std::string("14:07:45"); };
  run->Process().RunDate = [] { return std::string("03/18/10"); };
  return run;
}

namespace fs = std::filesystem;

constexpr const char* kStates = "ZA0151Zarland\r\n";
constexpr const char* kBatch = "FAULT01";

// The files of a folder: name -> bytes.
using Files = std::map<std::string, std::string>;

Files FilesOf(const fs::path& folder) {
  Files files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = FileBytes(entry.path());
  }
  return files;
}

class BatchRoadFaultTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    ASSERT_NO_FATAL_FAILURE(MakeBatch());
    before = FilesOf(data());
  }

  void MakeBatch() {
    testing_support::MakeFixtureBatch(data(), kBatch,
                                      {{"000001", "CARDIAC ARREST", ""},
                                       {"000002", "PNEUMONIA", "ACUTE MYOCARDIAL INFARCTION"},
                                       {"000004", "ZORBLAX FEVER", ""}});
    // The outputs of an earlier run, which a run replaces.
    for (const char* kind : {".10N", ".EER", ".ESQ"}) {
      ASSERT_TRUE(WriteFileAtomically(data() / (std::string(kBatch) + kind), std::string("earlier ") + kind + "\r\n"));
    }
    ASSERT_TRUE(WriteFileAtomically(data() / (std::string(kBatch) + ".EEL"), "an earlier line\r\n"));
  }

  // Puts the data folder back as it was before the first run.
  void RestoreData() {
    fs::remove_all(data());
    fs::create_directories(data());
    for (const auto& [name, bytes] : before) ASSERT_TRUE(WriteFileAtomically(data() / name, bytes)) << name;
  }

  // One run of the command line over the batch, with a controller of its own; answers its exit
  // status.
  int Run() {
    dialogs.texts.clear();
    StartController();
    controller->SetProcessingRunFactory(StampedRun);
    const int status = commands->RunCommandLine({kBatch});
    TearDown();
    // As the program ends: the coding engine's dictionary tables close.
    close_dictionary_tables();
    return status;
  }

  Files before;
};

// The action log after a run: the earlier lines, then whole lines of the run (a line that could
// not be written is missing, never cut).
bool LogKeepsWholeLines(const std::string& log, const std::string& earlier) {
  if (log.rfind(earlier, 0) != 0) return false;
  for (size_t at = earlier.size(); at < log.size();) {
    const size_t end = log.find("\r\n", at);
    if (end == std::string::npos || log.compare(at, 29, "03/18/2010, 02:07:45 PM  --  ") != 0) return false;
    at = end + 2;
  }
  return true;
}

TEST_F(BatchRoadFaultTest, EveryWritePointOfTheRunFailsInTurn) {
  const std::string log = std::string(kBatch) + ".EEL";
  const std::string listing = std::string(kBatch) + ".EER";
  CountWriteCalls();
  ASSERT_EQ(Run(), kExitDone) << ::testing::PrintToString(dialogs.texts);
  const unsigned long long points = WriteCallsSeen();
  DisarmWriteFaults();
  const Files complete = FilesOf(data());
  const auto causes = testing_support::TableCauses(data(), std::string(kBatch) + ".DBF");
  const auto additional = testing_support::TableCauses(data(), std::string(kBatch) + "A.DBF");
  ASSERT_EQ(causes.size(), 3u);
  ASSERT_EQ(additional.size(), 1u);
  ASSERT_GT(points, 20u);
  RecordProperty("write_points", std::to_string(points));

  for (const WriteFaultMode mode : {WriteFaultMode::kOnce, WriteFaultMode::kFullDrive}) {
    for (unsigned long long n = 1; n <= points; ++n) {
      SCOPED_TRACE((mode == WriteFaultMode::kOnce ? "once at write " : "full drive from write ") + std::to_string(n));
      ASSERT_NO_FATAL_FAILURE(RestoreData());
      ArmWriteFault(n, mode);
      const int status = Run();
      const bool fired = WriteFaultFired();
      DisarmWriteFaults();
      EXPECT_TRUE(fired);
      const Files after = FilesOf(data());
      const std::string said = ::testing::PrintToString(dialogs.texts);

      if (status == kExitDone) {
        // A run that said a write failed (the batch closing after its VOREL200 file, say) never
        // ends as done.
        for (const std::string& text : dialogs.texts) {
          EXPECT_EQ(text.find("could not be written"), std::string::npos) << text;
          EXPECT_EQ(text.find("not produced"), std::string::npos) << text;
        }
        // Completed: the files of the complete run (the log may lack a line it could not write).
        for (const auto& [name, bytes] : complete) {
          if (name == log) continue;
          EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name << " " << said;
        }
        EXPECT_EQ(after.size(), complete.size()) << said;
      } else {
        EXPECT_EQ(status, kExitBatchFailed);
        // Failed: it said so, and claimed nothing.
        EXPECT_FALSE(dialogs.texts.empty());
        for (const char* success : {".10N File Complete", "Files successfully processed."}) {
          EXPECT_FALSE(dialogs.Saw(success)) << said;
        }
        // Every file is as it was or as the complete run writes it; the listing of an earlier run
        // goes at the start of every run.
        for (const auto& [name, bytes] : after) {
          if (name == log) continue;
          const bool asBefore = before.count(name) && before.at(name) == bytes;
          const bool asComplete = complete.count(name) && complete.at(name) == bytes;
          const bool table = name.find(".DBF") != std::string::npos || name.find(".CDX") != std::string::npos ||
                             name.find(".FPT") != std::string::npos;
          if (table) {
            EXPECT_TRUE(before.count(name)) << name;
          } else {
            EXPECT_TRUE(asBefore || asComplete) << name << " " << said;
          }
        }
        for (const auto& [name, bytes] : before) {
          if (name == listing) continue;
          EXPECT_TRUE(after.count(name)) << name << " is gone " << said;
        }
      }
      if (after.count(log)) {
        EXPECT_TRUE(LogKeepsWholeLines(after.at(log), before.at(log))) << after.at(log);
      }
      // No certificate and no text lost, whatever the table went through.
      EXPECT_EQ(testing_support::TableCauses(data(), std::string(kBatch) + ".DBF"), causes) << said;
      EXPECT_EQ(testing_support::TableCauses(data(), std::string(kBatch) + "A.DBF"), additional) << said;
    }
  }
}

// The window's commands over the same batch, each started as its menu item starts it, with every
// write point failing in turn, once and as a drive that fills: Process All (with its results form
// and its hand-over to the VOREL200 file) and Generate VOREL200 File. A run that did not do what
// the unfailed run does says that it failed, with a cause, before any results form; it shows no
// results for a processing run that failed and says ".10N File Complete" only over a .10N file
// that is whole; and the batch's files are each as they were or as the unfailed run leaves them.
class WindowCommandFaultTest : public BatchRoadFaultTest {
 protected:
  // The command as its menu item runs it, over the open batch, with the results form noted among
  // the boxes as "[Processing Results]"; the boxes it showed, in order.
  std::vector<std::string> RunCommand(const std::function<void(TShellCommands&)>& command) {
    dialogs.texts.clear();
    StartController();
    controller->SetProcessingRunFactory(StampedRun);
    commands->SetGenerateVorel200([this] { commands->Process200Click(); });
    FakeProcessResults results;
    results.onShow = [this] { dialogs.texts.push_back(kResultsShown); };
    SetProcessResults(&results);
    dialogs.answers["VOREL 200 File Exists! Overwrite it?"] = {mrYes};
    if (controller->FileOpen((data() / (std::string(kBatch) + ".DBF")).string())) {
      window->SetMenuStateByCount();
      dialogs.texts.clear();
      command(*commands);
    }
    SetProcessResults(nullptr);
    const std::vector<std::string> said = dialogs.texts;
    TearDown();
    close_dictionary_tables();
    return said;
  }

  // Sweeps the command's write points in `mode`; `judge` tells what is wrong with what a failed
  // run said (empty when nothing is).
  void Sweep(const std::function<void(TShellCommands&)>& command, WriteFaultMode mode,
             const std::function<std::string(const std::vector<std::string>&)>& judge) {
    std::vector<std::string> unfailed, said;
    bool first = true;
    const auto causes = testing_support::TableCauses(data(), std::string(kBatch) + ".DBF");
    const auto additional = testing_support::TableCauses(data(), std::string(kBatch) + "A.DBF");
    WriteFaultSweep sweep;
    sweep.mode = mode;
    sweep.restore = [this] { RestoreData(); };
    sweep.run = [&] {
      said = RunCommand(command);
      if (first) unfailed = said;
      first = false;
      return said == unfailed;
    };
    // Read with nothing armed: no certificate and no text lost, whatever the tables went through.
    sweep.files = [&] {
      EXPECT_EQ(testing_support::TableCauses(data(), std::string(kBatch) + ".DBF"), causes);
      EXPECT_EQ(testing_support::TableCauses(data(), std::string(kBatch) + "A.DBF"), additional);
      return ReadFolderFiles(data());
    };
    const auto kind = [](const std::string& name) {
      const size_t dot = name.rfind('.');
      return dot == std::string::npos ? std::string() : name.substr(dot);
    };
    // The tables are judged by what they hold (above), the log by its whole lines.
    sweep.ignored = [&](const std::string& name) {
      const std::string k = kind(name);
      return k == ".DBF" || k == ".CDX" || k == ".FPT" || k == ".EEL";
    };
    sweep.removedOnPurpose = [&](const std::string& name) { return kind(name) == ".EER"; };
    sweep.madeAnew = [&](const std::string& name) {
      const std::string k = kind(name);
      return k == ".10N" || k == ".ERN" || k == ".HDR" || k == ".TBO";
    };
    sweep.failedProperly = [&] {
      std::string wrong = judge(said);
      if (said.empty()) wrong += "nothing said; ";
      const std::string vorel200 = FileBytes(data() / (std::string(kBatch) + ".10N"));
      if (std::find(said.begin(), said.end(), ".10N File Complete") != said.end() &&
          (vorel200.size() % 506 != 0 || vorel200.size() / 506 != 3)) {
        wrong += "\".10N File Complete\" over a .10N file of " + std::to_string(vorel200.size()) + " bytes; ";
      }
      if (!wrong.empty()) wrong += ::testing::PrintToString(said);
      return wrong;
    };
    const WriteFaultSweepResult result = SweepWriteFaults(sweep);
    EXPECT_GT(result.points, 20u);
    EXPECT_GT(result.failedRuns, 0u);
    for (const std::string& problem : result.problems) ADD_FAILURE() << problem;
  }

  static constexpr const char* kResultsShown = "[Processing Results]";
};

// Whether a text names the cause of a failed write.
bool NamesACause(const std::string& text) {
  return text.find("No space left on device") != std::string::npos || text.find("xBase error -50") != std::string::npos;
}

TEST_F(WindowCommandFaultTest, ProcessAllSaysItFailedBeforeAnyResults) {
  const auto judge = [](const std::vector<std::string>& said) {
    std::string wrong;
    const auto handOver = std::find(said.begin(), said.end(), kVorel200StartText);
    const auto results = std::find(said.begin(), said.end(), std::string(kResultsShown));
    // The processing run's part: up to the results form, or all of it when the run did not hand
    // over to the VOREL200 file.
    if (handOver == said.end()) {
      if (results != said.end()) wrong += "results shown for a run that did not finish; ";
      if (std::none_of(said.begin(), said.end(), NamesACause)) wrong += "no message names the cause; ";
    } else if (results == said.end() || results > handOver) {
      wrong += "the VOREL200 file began without the results of the run; ";
    } else if (results != said.begin()) {
      wrong += "something was said before the results of a run that finished; ";
    }
    return wrong;
  };
  for (const WriteFaultMode mode : {WriteFaultMode::kOnce, WriteFaultMode::kFullDrive}) {
    SCOPED_TRACE(mode == WriteFaultMode::kOnce ? "once" : "a drive that fills");
    Sweep([](TShellCommands& c) { c.ProcessAllClick(); }, mode, judge);
  }
}

TEST_F(WindowCommandFaultTest, GenerateVorel200FileSaysWhatItCouldNotWrite) {
  const auto judge = [](const std::vector<std::string>& said) {
    // What follows the file (the .ERN file, the batch closing) may fail after it stood complete;
    // the file itself fails with its reason.
    const bool complete = std::find(said.begin(), said.end(), ".10N File Complete") != said.end();
    const bool reason = std::any_of(said.begin(), said.end(), [](const std::string& text) {
      return text.rfind("Error writing output file. .10N file not produced. (", 0) == 0 ||
             text.find(" could not be written") != std::string::npos;
    });
    return complete || reason ? std::string() : std::string("neither complete nor a reason; ");
  };
  for (const WriteFaultMode mode : {WriteFaultMode::kOnce, WriteFaultMode::kFullDrive}) {
    SCOPED_TRACE(mode == WriteFaultMode::kOnce ? "once" : "a drive that fills");
    Sweep([](TShellCommands& c) { c.Process200Click(); }, mode, judge);
  }
}

}  // namespace
}  // namespace plox
