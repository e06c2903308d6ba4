// The batch road of the command line (OmnVOREL BATCH: Process All, the VOREL200 file, the sequence
// check) with its writes failing one at a time: every write point of a run over a small batch is
// made to fail in turn, once (a passing fault) and from there on (a drive that fills). At each
// point the run either completes with the files of a run without a fault, or ends as failed with
// a message; the files the batch had before are then each as they were or as the complete run
// writes them (never cut, emptied or left stale beside a new one), the certificates all there with
// their texts, and a table whose rows were being written opens without a repair to report.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/platform/write_faults.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsProcessServices.h"
#include "entry/literal/access.h"

namespace plox {
namespace {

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
    controller->SetProcessingRunFactory([] {
      auto run = std::make_unique<TEngineProcessingRun>();
      run->Process().ClockTime = [] { return std::string("14:07:45"); };
      run->Process().RunDate = [] { return std::string("03/18/10"); };
      return run;
    });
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

}  // namespace
}  // namespace plox
