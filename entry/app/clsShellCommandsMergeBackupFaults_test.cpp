// The merges, the backups and the restore from their menu commands with their writes failing one
// at a time: every write point of a run is made to fail in turn, once (a passing fault) and from
// there on (a drive that fills). At each point the run either completes with the files of a run
// without a fault, or fails and says so; the files that were there before are then each as they
// were (a failed backup keeps the earlier archive and its recovery copy, a failed merge or
// restore leaves the batches of the data folder), no temporary file or staging folder is left,
// and nothing says "successful" or "Files successfully merged." after a failed run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/platform/write_fault_sweep.h"
#include "common/platform/zip_archive.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsHeaderChecks.h"
#include "entry/literal/engine_state.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing_support::BackupRunningDialogs;
using testing_support::MakeFixtureBatch;
using testing_support::PickerScript;
using testing_support::ScriptedPicker;

constexpr const char* kStates = "ZA0151Zarland\r\n";
// Shipment 001, data year 2009, state ZA: the central-office name ZA09001.
constexpr const char* kHeader = "001\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

// One command of the table: the files it starts from, the command as its menu starts it (true
// when it said that it was done), and the texts that claim success.
struct Road {
  std::string name;
  std::function<void()> arrange;
  std::function<bool()> run;
  std::vector<std::string> successTexts;
};

class MergeBackupFaultTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    fs::create_directories(backup());
    MakeFolders();
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.ini",
                                    "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nBackupPath=" + backup().string() +
                                        "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
    CopySampleTables(kStates);
    SetMergeFilesDlgFactory([this] { return std::make_unique<ScriptedPicker>(picker); });
    SetHeaderDialogRunner([](const HeaderDialogRequest& request) {
      return testing_support::AcceptHeader(request, kStates, "001");
    });
  }
  void TearDown() override {
    SetMergeFilesDlgFactory({});
    SetHeaderDialogRunner({});
    ControllerTest::TearDown();
  }
  fs::path backup() const { return dir.path() / "backup"; }
  std::string Table(const std::string& name) const { return (data() / (name + ".DBF")).string(); }

  // The data and backup folders emptied and filled anew; every file gets one time, so that an
  // archive of them is the same archive in every run.
  void Fill(const std::function<void()>& make) {
    for (const fs::path& folder : {data(), backup()}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    make();
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const fs::path& folder : {data(), backup()}) {
      for (const auto& entry : fs::directory_iterator(folder)) fs::last_write_time(entry.path(), when);
    }
  }
  // A controller of its own for each run, as a program started anew.
  void Fresh() {
    ControllerTest::TearDown();
    dialogs.texts.clear();
    dialogs.answers.clear();
    picker = {};
    running.openAnswers.clear();
    running.removeFiles = false;
    StartController();
  }
  // The files of both folders; an archive as the files it holds (their names, sizes and CRCs),
  // since it records the times of files that a run's own open of the batch touches.
  FolderFiles Files() const {
    FolderFiles files;
    for (const auto& [name, bytes] : ReadFolderFiles(data())) files["data/" + name] = bytes;
    for (const auto& [name, bytes] : ReadFolderFiles(backup())) {
      std::vector<ZipEntry> entries;
      if (bytes.rfind("PK", 0) != 0 || !ReadZipDirectory(backup() / name, entries)) {
        files["backup/" + name] = bytes;
        continue;
      }
      std::string held = "archive of";
      for (const ZipEntry& entry : entries) {
        held += " " + entry.name + ":" + std::to_string(entry.size) + ":" + std::to_string(entry.crc);
      }
      files["backup/" + name] = held;
    }
    return files;
  }

  void Sweep(const Road& road) {
    for (const WriteFaultMode mode : {WriteFaultMode::kOnce, WriteFaultMode::kFullDrive}) {
      SCOPED_TRACE(road.name + (mode == WriteFaultMode::kOnce ? ", once" : ", a full drive"));
      WriteFaultSweep sweep;
      sweep.mode = mode;
      sweep.restore = road.arrange;
      sweep.run = [&] {
        Fresh();
        const bool done = road.run();
        ControllerTest::TearDown();
        // The logs hold whole lines and groups, whatever write failed.
        for (const auto& [name, bytes] : Files()) {
          if (name.ends_with(".EEL") || name.ends_with(".MLF")) {
            EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << name << ": " << bytes;
          }
          if (name.ends_with(".MLF")) {
            EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n\r\n")) << name;
          }
        }
        return done;
      };
      sweep.files = [this] { return Files(); };
      // Every run adds its lines to the action log and the merge log; what a log holds is not the
      // run's result (a log that cannot be written loses its line, and the command goes on).
      sweep.ignored = [](const std::string& name) { return name.ends_with(".EEL") || name.ends_with(".MLF"); };
      sweep.failedProperly = [&]() -> std::string {
        std::string wrong;
        if (dialogs.texts.empty()) wrong = "nothing was said";
        for (const std::string& text : road.successTexts) {
          if (dialogs.Saw(text)) wrong += (wrong.empty() ? "" : "; ") + ("\"" + text + "\" after a failed run");
        }
        return wrong.empty() ? wrong : wrong + " " + ::testing::PrintToString(dialogs.texts);
      };
      const WriteFaultSweepResult result = SweepWriteFaults(sweep);
      EXPECT_GT(result.points, 5u);
      EXPECT_GT(result.failedRuns, 0u);
      RecordProperty(road.name + (mode == WriteFaultMode::kOnce ? " once" : " full drive"),
                     std::to_string(result.points) + " points, " + std::to_string(result.failedRuns) + " failed");
      for (const std::string& problem : result.problems) ADD_FAILURE() << problem;
    }
  }

  PickerScript picker;
  BackupRunningDialogs running;
  ScopedSharedDialogs scopedRunning{running};
};

TEST_F(MergeBackupFaultTest, EveryWriteOfTheMergesFailsInTurn) {
  const auto batches = [this] {
    MakeFixtureBatch(data(), "BATCHAA", {{"000001", "A ONE", "A ONE EXTRA"}, {"000123", "A SHARED", "A SHARED EXTRA"}});
    MakeFixtureBatch(data(), "BATCHBB", {{"000123", "B SHARED"}, {"000200", "B TWO", "B TWO EXTRA"}});
  };
  Sweep({"File > Merge Multiple (New File)", [&] { Fill(batches); },
         [this] {
           running.newFileAnswers.push_back({mrOk, "NEW0001"});
           picker.choose = {"BATCHAA.DBF", "BATCHBB.DBF"};
           commands->FileMergeClick();
           return dialogs.Saw(kMergedText);
         },
         {kMergedText}});
  Sweep({"File > Merge File Into Open File", [&] { Fill(batches); },
         [this] {
           if (!controller->FileOpen(Table("BATCHAA"))) return false;
           window->SetMenuStateByCount();
           running.openAnswers.push_back(Table("BATCHBB"));
           dialogs.answers[kDeleteMergedQuestion] = {mrNo};
           commands->MergeF2FClick();
           return dialogs.Saw(kMergedText);
         },
         {kMergedText}});
}

TEST_F(MergeBackupFaultTest, EveryWriteOfTheBackupsAndTheRestoreFailsInTurn) {
  // The batch with an earlier archive of each kind and its recovery copy in the backup folder.
  const auto batch = [this] {
    MakeFixtureBatch(data(), "ABCDEFG", {{"000001", "HEART ATTACK", "CANCER"}, {"000002", "STROKE", ""}}, kHeader);
    for (const char* archive : {"ABCDEFG.EBK", "ABCDEFG.EB$", "ABCDEFG.EFB", "ZA09001.OMN", "ZA09001.OM$"}) {
      ASSERT_TRUE(WriteFileAtomically(backup() / archive, std::string("earlier ") + archive));
    }
  };
  const auto open = [this] {
    if (!controller->FileOpen(Table("ABCDEFG"))) return false;
    window->SetMenuStateByCount();
    return true;
  };
  Sweep({"Backup > All", [&] { Fill(batch); },
         [&] {
           if (!open()) return false;
           dialogs.answers["File exists already"] = {mrYes};
           commands->BackupAllClick();
           return dialogs.Saw("Backup successful");
         },
         {"Backup successful"}});
  Sweep({"Backup > Special", [&] { Fill(batch); },
         [&] {
           if (!open()) return false;
           dialogs.answers["File exists already"] = {mrYes};
           commands->BackupSpecialClick();
           return dialogs.Saw("Special backup successful");
         },
         {"Special backup successful"}});
  Sweep({"Backup > To ZORN", [&] { Fill(batch); },
         [&] {
           if (!open()) return false;
           dialogs.answers["File exists already"] = {mrYes};
           commands->BackupZORNClick();
           return dialogs.Saw("Backup to ZORN successful");
         },
         {"Backup to ZORN successful"}});

  // The restore of a full backup over an older state of the batch (one certificate fewer).
  std::string archive;
  {
    Fill([this] {
      MakeFixtureBatch(data(), "ABCDEFG", {{"000001", "HEART ATTACK", "CANCER"}, {"000002", "STROKE", ""}}, kHeader);
    });
    Fresh();
    ASSERT_TRUE(open());
    commands->BackupAllClick();
    ASSERT_TRUE(dialogs.Saw("Backup successful"));
    ControllerTest::TearDown();
    archive = FileBytes(backup() / "ABCDEFG.EBK");
  }
  Sweep({"File > Restore",
         [&] {
           Fill([&] {
             MakeFixtureBatch(data(), "ABCDEFG", {{"000001", "OLDER"}}, kHeader);
             ASSERT_TRUE(WriteFileAtomically(data() / "ABCDEFG.EER", "an older listing\r\n"));
             ASSERT_TRUE(WriteFileAtomically(backup() / "ABCDEFG.EBK", archive));
           });
         },
         [this] {
           running.openAnswers.push_back((backup() / "ABCDEFG.EBK").string());
           dialogs.answers["Overwrite"] = {mrOk};
           commands->BackupRestoreClick();
           return dialogs.Saw(kRestoredMessage);
         },
         {kRestoredMessage}});
}

}  // namespace
}  // namespace plox
