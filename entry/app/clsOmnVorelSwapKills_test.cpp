// The commands that swap a batch's files into the data folder (both merges, the digit change, the
// restore), each started as its menu starts it and killed at each rename and each removal of its
// run, as kill -9 or a power cut stops a program. The next roads a user takes then meet the batch
// whole: File > Open of the batch opens it without a repair, with every certificate and
// additional-information record of the batch as it was before the command or as the command made
// it, never a mixture; and the command again completes as a command that was never killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/file_renames.h"
#include "common/platform/temporary_files.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_fault_sweep.h"
#include "common/platform/write_faults.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsHeaderChecks.h"
#include "entry/literal/engine_state.h"
#include "entry/tools/clsDigitChange.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing_support::BackupRunningDialogs;
using testing_support::FolderNames;
using testing_support::MakeFixtureBatch;
using testing_support::PickerScript;
using testing_support::ScriptedPicker;
using testing_support::TableCauses;
using Causes = std::map<std::string, std::string>;

constexpr const char* kStates = "ZA0151Zarland\r\n";

// A batch's certificates and additional-information records (number -> first cause line); a
// batch that does not exist has neither.
struct BatchRows {
  Causes certificates;
  Causes additional;
  bool operator==(const BatchRows&) const = default;
};

std::string Describe(const BatchRows& rows) {
  std::string text = "certificates";
  for (const auto& [number, cause] : rows.certificates) text += " " + number + ":" + cause;
  text += "; additional";
  for (const auto& [number, cause] : rows.additional) text += " " + number + ":" + cause;
  return text;
}

void PrintTo(const BatchRows& rows, std::ostream* os) { *os << Describe(rows); }

// B merged into A, or both into a new batch: B's certificates replace A's of the same numbers,
// with their additional information (A's of 000123, which B's lacks, goes).
const BatchRows kMerged = {
    {{"000001", "A ONE"}, {"000123", "B SHARED"}, {"000200", "B TWO"}, {"000300", "B THREE"}},
    {{"000001", "A ONE EXTRA"}, {"000200", "B TWO EXTRA"}, {"000300", "B THREE EXTRA"}}};
const BatchRows kBatchA = {{{"000001", "A ONE"}, {"000123", "A SHARED"}, {"000200", "A TWO"}},
                           {{"000001", "A ONE EXTRA"}, {"000123", "A SHARED EXTRA"}}};

// Shared dialogs whose open dialog, as the window's does, offers only files that are there: a
// planned answer that names a missing file is a Cancel.
class OfferedFilesDialogs : public BackupRunningDialogs {
 public:
  std::unique_ptr<IUtilities> CreateUtilities() override {
    class Offered : public IUtilities {
     public:
      explicit Offered(OfferedFilesDialogs& owner) : owner_(owner) {}
      bool ExecuteOpenDialog(TFileCmDlgInfo& info) override {
        owner_.openRequests.push_back(info);
        if (owner_.openAnswers.empty()) return false;
        const std::optional<std::string> answer = owner_.openAnswers.front();
        owner_.openAnswers.pop_front();
        if (!answer || !fs::exists(*answer)) return false;
        info.FileName = *answer;
        return true;
      }

     private:
      OfferedFilesDialogs& owner_;
    };
    ++utilitiesCreated;
    return std::make_unique<Offered>(*this);
  }
};

// One command of the table: the batch whose files it changes, the data folder it starts from, the
// command as its menu starts it, and the rows of the batch before and after it.
struct Road {
  std::string name;
  std::string batch;
  std::function<void()> arrange;
  std::function<void()> run;
  BatchRows before;
  BatchRows after;
};

class SwapKillTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    fs::create_directories(backup());
    WriteSettings("Empty");
    CopySampleTables(kStates);
    SetMergeFilesDlgFactory([this] { return std::make_unique<ScriptedPicker>(picker); });
    SetHeaderDialogRunner([](const HeaderDialogRequest& request) {
      return testing_support::AcceptHeader(request, kStates, "B77");
    });
    // The digit change's dialog: the third digit of 000100 to 000199 becomes 5 (000123 becomes
    // 005123, out of the range: a second change changes nothing), both numbers kept on a
    // collision; then Change Digits.
    SetDigitChangeRunner([](CertRecord& buffer, TVorelFile* aiFile, TVorelFile& certFile) {
      TDigitChangeRules rules(buffer, aiFile, certFile);
      rules.beginText = "000100";
      rules.endText = "000199";
      rules.checked = {false, false, true, false, false, false};
      rules.values[2] = "5";
      rules.duplicateRule = kKeepBoth;
      DigitFocus focus;
      rules.ChangeBtnClick(focus);
    });
  }
  void TearDown() override {
    SetMergeFilesDlgFactory({});
    SetHeaderDialogRunner({});
    SetDigitChangeRunner({});
    ControllerTest::TearDown();
  }
  fs::path backup() const { return dir.path() / "backup"; }
  // The settings, with the batch the program reopens at its start ("Empty": none).
  void WriteSettings(const std::string& lastFile) {
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.ini",
                                    "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nBackupPath=" + backup().string() + "\r\nAutoOpenLastFileOpened=" +
                                        (lastFile == "Empty" ? "false" : "true") + "\r\nLastFileOpened=" + lastFile +
                                        "\r\n"));
  }
  std::string Table(const std::string& batch) const { return (data() / (batch + ".DBF")).string(); }

  // A controller of its own for each command, as a program started anew.
  void Fresh() {
    ControllerTest::TearDown();
    dialogs.texts.clear();
    dialogs.requests.clear();
    dialogs.answers.clear();
    picker = {};
    running.openAnswers.clear();
    running.newFileAnswers.clear();
    StartController();
  }
  // The data and backup folders emptied and filled anew.
  void Fill(const std::function<void()>& make) {
    for (const fs::path& folder : {data(), backup()}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    make();
  }
  void BatchesAAndB() {
    MakeFixtureBatch(data(), "BATCHAA",
                     {{"000001", "A ONE", "A ONE EXTRA"}, {"000123", "A SHARED", "A SHARED EXTRA"}, {"000200", "A TWO"}});
    MakeFixtureBatch(data(), "BATCHBB",
                     {{"000123", "B SHARED"}, {"000200", "B TWO", "B TWO EXTRA"}, {"000300", "B THREE", "B THREE EXTRA"}});
  }
  BatchRows Rows(const std::string& batch) const {
    return {TableCauses(data(), batch + ".DBF"), TableCauses(data(), batch + "A.DBF")};
  }
  void OpenBatch(const std::string& batch) {
    ASSERT_TRUE(controller->FileOpen(Table(batch)));
    window->SetMenuStateByCount();
  }

  // The road run once as it is, then killed at each of its renames and removals in turn.
  void KillAtEachPoint(const Road& road) {
    road.arrange();
    ASSERT_EQ(Rows(road.batch), road.before);
    Fresh();
    road.run();
    ControllerTest::TearDown();
    ASSERT_EQ(Rows(road.batch), road.after) << road.name << " never killed: " << Describe(Rows(road.batch));
    for (const WriteOp op : {WriteOp::kRename, WriteOp::kRemove}) {
      const char* kind = op == WriteOp::kRename ? "rename" : "removal";
      road.arrange();
      Fresh();
      CountWriteCallsOf(op);
      road.run();
      const unsigned long long points = WriteCallsSeen();
      DisarmWriteFaults();
      ControllerTest::TearDown();
      ASSERT_GT(points, 0u) << road.name;
      RecordProperty(road.name + " " + kind + "s", std::to_string(points));
      for (unsigned long long n = 1; n <= points; ++n) {
        SCOPED_TRACE(road.name + " killed at " + kind + " " + std::to_string(n) + " of " + std::to_string(points));
        road.arrange();
        ASSERT_EQ(InChild([&] {
                    Fresh();
                    ArmWriteFaultAt(op, n, WriteFaultMode::kKill);
                    road.run();
                    return 0;
                  }),
                  -1);
        // File > Open of the batch, chosen in the open dialog when the dialog offers it.
        Fresh();
        running.openAnswers.push_back(Table(road.batch));
        commands->FileOpenClick();
        const bool opened = controller->FileIsOpen();
        const std::vector<std::string> said = dialogs.texts;
        ControllerTest::TearDown();
        const BatchRows rows = Rows(road.batch);
        EXPECT_TRUE(rows == road.before || rows == road.after) << "neither set whole: " << Describe(rows);
        // Nothing to repair, nothing refused.
        EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
        // Not offered only when the batch had no table before the command (a new batch undone).
        if (!opened) {
          EXPECT_EQ(rows, road.before);
          EXPECT_FALSE(fs::exists(Table(road.batch)));
        }
        // The command again, as a command never killed leaves the batch.
        Fresh();
        road.run();
        ControllerTest::TearDown();
        EXPECT_EQ(Rows(road.batch), road.after) << Describe(Rows(road.batch));
        for (const std::string& name : FolderNames(data())) {
          EXPECT_FALSE(name.ends_with(".bak$") || name.ends_with("-old.tmp$")) << "left behind: " << name;
        }
      }
    }
  }

  PickerScript picker;
  OfferedFilesDialogs running;
  ScopedSharedDialogs scopedRunning{running};
};

TEST_F(SwapKillTest, AMergeIntoTheOpenBatchKilledAtEachPointLeavesItWhole) {
  KillAtEachPoint({"File > Merge File Into Open File", "BATCHAA", [&] { Fill([&] { BatchesAAndB(); }); },
                   [&] {
                     OpenBatch("BATCHAA");
                     running.openAnswers.push_back(Table("BATCHBB"));
                     dialogs.answers[kDeleteMergedQuestion] = {mrNo};
                     commands->MergeF2FClick();
                   },
                   kBatchA, kMerged});
}

TEST_F(SwapKillTest, AMergeIntoANewBatchKilledAtEachPointLeavesItWholeOrNotThere) {
  KillAtEachPoint({"File > Merge Multiple (New File)", "NEW0001", [&] { Fill([&] { BatchesAAndB(); }); },
                   [&] {
                     running.newFileAnswers.push_back({mrOk, "NEW0001"});
                     picker.choose = {"BATCHAA.DBF", "BATCHBB.DBF"};
                     commands->FileMergeClick();
                   },
                   {}, kMerged});
}

TEST_F(SwapKillTest, ADigitChangeKilledAtEachPointLeavesTheBatchWhole) {
  KillAtEachPoint({"Tools > Change Certificate Digits", "BATCHAA", [&] { Fill([&] { BatchesAAndB(); }); },
                   [&] {
                     OpenBatch("BATCHAA");
                     commands->ToolsDigitsClick();
                   },
                   kBatchA,
                   {{{"000001", "A ONE"}, {"000200", "A TWO"}, {"005123", "A SHARED"}},
                    {{"000001", "A ONE EXTRA"}, {"005123", "A SHARED EXTRA"}}}});
}

TEST_F(SwapKillTest, ARestoreKilledAtEachPointLeavesTheBatchWhole) {
  // A full backup of A, restored over an older state of A (one certificate, no additional
  // information, a listing the restore removes).
  std::string archive;
  Fill([&] { BatchesAAndB(); });
  Fresh();
  OpenBatch("BATCHAA");
  commands->BackupAllClick();
  ASSERT_TRUE(dialogs.Saw("Backup successful"));
  ControllerTest::TearDown();
  archive = FileBytes(backup() / "BATCHAA.EBK");
  ASSERT_FALSE(archive.empty());
  KillAtEachPoint({"File > Restore", "BATCHAA",
                   [&] {
                     Fill([&] {
                       MakeFixtureBatch(data(), "BATCHAA", {{"000001", "OLDER"}});
                       ASSERT_TRUE(WriteFileAtomically(data() / "BATCHAA.EER", "an older listing\r\n"));
                       ASSERT_TRUE(WriteFileAtomically(backup() / "BATCHAA.EBK", archive));
                     });
                   },
                   [&] {
                     running.openAnswers.push_back((backup() / "BATCHAA.EBK").string());
                     dialogs.answers["Overwrite"] = {mrOk};
                     commands->BackupRestoreClick();
                   },
                   {{{"000001", "OLDER"}}, {}}, kBatchA});
}

// A merge whose write fails at any point says why in its message: "Merge file not created." on
// its own, and "Merge did not complete." after it, never come without the first cause before or
// with them.
TEST_F(SwapKillTest, AFailedMergeSaysItsFirstCause) {
  struct Merge {
    const char* name;
    std::function<void()> run;
  };
  const Merge merges[] = {
      {"File > Merge File Into Open File",
       [&] {
         OpenBatch("BATCHAA");
         running.openAnswers.push_back(Table("BATCHBB"));
         dialogs.answers[kDeleteMergedQuestion] = {mrNo};
         commands->MergeF2FClick();
       }},
      {"File > Merge Multiple (New File)",
       [&] {
         running.newFileAnswers.push_back({mrOk, "NEW0001"});
         picker.choose = {"BATCHAA.DBF", "BATCHBB.DBF"};
         commands->FileMergeClick();
       }},
  };
  for (const Merge& merge : merges) {
    for (const WriteOp op : {WriteOp::kWrite, WriteOp::kSync, WriteOp::kRename, WriteOp::kRemove}) {
      Fill([&] { BatchesAAndB(); });
      Fresh();
      CountWriteCallsOf(op);
      merge.run();
      const unsigned long long points = WriteCallsSeen();
      DisarmWriteFaults();
      unsigned long long failed = 0;
      for (unsigned long long n = 1; n <= points; ++n) {
        SCOPED_TRACE(std::string(merge.name) + ", write point " + std::to_string(n) + " of kind " +
                     std::to_string(static_cast<int>(op)) + " failing");
        Fill([&] { BatchesAAndB(); });
        Fresh();
        {
          ArmWriteFaultAt(op, n);
          merge.run();
          DisarmWriteFaults();
        }
        if (dialogs.Saw(kMergedText)) continue;
        ++failed;
        EXPECT_TRUE(dialogs.Saw(kMergeNotDoneText)) << ::testing::PrintToString(dialogs.texts);
        const bool causeSaid = std::any_of(dialogs.texts.begin(), dialogs.texts.end(), [](const std::string& text) {
          return text != kMergeNotCreatedMessage && text != kMergeNotDoneText;
        });
        EXPECT_TRUE(causeSaid) << ::testing::PrintToString(dialogs.texts);
      }
      if (op != WriteOp::kRemove) {
        EXPECT_GT(failed, 0u) << merge.name;
      }
    }
  }
  ControllerTest::TearDown();
}

// A swap of a batch's files that another program is running (it holds the swap's record) is never
// undone: every road that opens the batch, and every command that would swap its files, refuses it
// and says why, and leaves its files as they are. Once that program has gone, the next opening
// undoes the swap and opens the batch as it was.
TEST_F(SwapKillTest, ASwapStillRunningElsewhereRefusesTheBatchOnEveryRoad) {
  const fs::path staging = data() / "~merge-BATCHAA.tmp$";
  // A merge into A in the middle of its swap: its record stands, the additional-information
  // table is set aside, the certificate table still in its place.
  const auto arrange = [&] {
    WriteSettings("Empty");
    Fill([&] { BatchesAAndB(); });
    fs::create_directories(staging);
    for (const char* kind : {".DBF", ".CDX", ".FPT", "A.DBF", "A.CDX", "A.FPT"}) {
      fs::copy_file(data() / (std::string("BATCHBB") + kind), staging / (std::string("BATCHAA") + kind));
    }
    ASSERT_EQ(InChild([&] {
                // The record's own rename, then the first file set aside.
                ArmWriteFaultAt(WriteOp::kRename, 3, WriteFaultMode::kKill);
                return SwapIntoFolder(staging, data(), data() / "~merge-BATCHAA.bak$", StagedFileNames(staging)) ? 0 : 1;
              }),
              -1);
    ASSERT_TRUE(fs::exists(Table("BATCHAA")));
    ASSERT_FALSE(fs::exists(data() / "BATCHAAA.DBF"));
  };
  std::string archive;
  {
    Fill([&] { BatchesAAndB(); });
    Fresh();
    OpenBatch("BATCHAA");
    commands->BackupAllClick();
    ControllerTest::TearDown();
    archive = FileBytes(backup() / "BATCHAA.EBK");
    ASSERT_FALSE(archive.empty());
  }
  const std::string refusal = std::string(kBatchSwapUnfinishedPrefix) + Table("BATCHAA") + ": ";
  struct Case {
    const char* road;
    std::function<void()> run;
    std::string says;  // the start of the text that refuses
  };
  const Case cases[] = {
      {"File > Open",
       [&] {
         running.openAnswers.push_back(Table("BATCHAA"));
         commands->FileOpenClick();
       },
       refusal},
      {"the reopen at start-up",
       [&] {
         ControllerTest::TearDown();
         WriteSettings(Table("BATCHAA"));
         StartController();
       },
       refusal},
      {"the batch mode", [&] { EXPECT_NE(commands->RunCommandLine({"BATCHAA"}), 0); }, refusal},
      {"File > New of its name",
       [&] {
         running.newFileAnswers.push_back({mrOk, "BATCHAA"});
         commands->FileNewClick();
       },
       std::string(kBatchSwapUnfinishedPrefix) + Table("BATCHAA") + ": "},
      {"File > Merge Multiple (New File) choosing it",
       [&] {
         running.newFileAnswers.push_back({mrOk, "NEW0001"});
         picker.choose = {"BATCHAA.DBF", "BATCHBB.DBF"};
         commands->FileMergeClick();
       },
       refusal},
      {"File > Restore of its archive",
       [&] {
         ASSERT_TRUE(WriteFileAtomically(backup() / "BATCHAA.EBK", archive));
         running.openAnswers.push_back((backup() / "BATCHAA.EBK").string());
         dialogs.answers["Overwrite"] = {mrOk};
         commands->BackupRestoreClick();
       },
       "The archive " + (backup() / "BATCHAA.EBK").string() + " cannot be restored: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    arrange();
    const FolderFiles cut = ReadFolderFiles(data());
    // The swap's program, still running, holds its record.
    const int held = TakeOverWriterLock(staging / kSwapRecordName, O_RDWR);
    ASSERT_GE(held, 0);
    Fresh();
    c.run();
    const bool opened = controller->FileIsOpen();
    const std::vector<std::string> said = dialogs.texts;
    ControllerTest::TearDown();
    WriteSettings("Empty");
    EXPECT_FALSE(opened);
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [&](const std::string& text) {
                              return text.rfind(c.says, 0) == 0 && text.find("still running") != std::string::npos;
                            }))
        << ::testing::PrintToString(said);
    FolderFiles now = ReadFolderFiles(data());
    std::erase_if(now, [](const auto& file) { return file.first.ends_with(".EEL") || file.first == "NEW0001.HDR"; });
    FolderFiles before = cut;
    std::erase_if(before, [](const auto& file) { return file.first.ends_with(".EEL"); });
    EXPECT_EQ(now, before) << "nothing of a running swap is undone";
    ::close(held);
    // Its program gone: File > Open undoes the swap and opens A as it was.
    Fresh();
    running.openAnswers.push_back(Table("BATCHAA"));
    commands->FileOpenClick();
    EXPECT_TRUE(controller->FileIsOpen());
    EXPECT_TRUE(dialogs.texts.empty()) << ::testing::PrintToString(dialogs.texts);
    ControllerTest::TearDown();
    EXPECT_EQ(Rows("BATCHAA"), kBatchA);
  }
}

// A backup folder of an earlier merge into the open batch that still holds files once nothing
// records the swap that set them aside may hold the only copy of a table: the merge stops and
// says where they are, and leaves them. One that holds nothing (a kill before the swap's record
// stood) goes, and the merge runs.
TEST_F(SwapKillTest, ABackupFolderLeftByAnEarlierMergeStopsTheMergeOnlyWhileItHoldsFiles) {
  const fs::path leftover = data() / "~merge-BATCHAA.bak$";
  for (const bool holdsFiles : {true, false}) {
    SCOPED_TRACE(holdsFiles ? "holding a table" : "empty");
    Fill([&] { BatchesAAndB(); });
    fs::create_directories(leftover);
    if (holdsFiles) {
      ASSERT_TRUE(WriteFileAtomically(leftover / "BATCHAA.DBF", "the only copy"));
    }
    Fresh();
    OpenBatch("BATCHAA");
    running.openAnswers.push_back(Table("BATCHBB"));
    dialogs.answers[kDeleteMergedQuestion] = {mrNo};
    commands->MergeF2FClick();
    const std::vector<std::string> said = dialogs.texts;
    ControllerTest::TearDown();
    if (holdsFiles) {
      EXPECT_EQ(said, (std::vector<std::string>{"The files of an earlier merge into BATCHAA.DBF are still in " +
                                                     leftover.string() + ". " + kMergeNotCreatedMessage,
                                                 kMergeNotDoneText}));
      EXPECT_EQ(Rows("BATCHAA"), kBatchA);
      EXPECT_EQ(FileBytes(leftover / "BATCHAA.DBF"), "the only copy");
    } else {
      EXPECT_TRUE(std::find(said.begin(), said.end(), kMergedText) != said.end()) << ::testing::PrintToString(said);
      EXPECT_EQ(Rows("BATCHAA"), kMerged);
      EXPECT_FALSE(fs::exists(leftover));
    }
  }
}

// The batch opened before another program began a swap of its files, which is still running:
// a command that would swap them too refuses, says why and leaves the files as they are.
TEST_F(SwapKillTest, ACommandOnTheOpenBatchRefusesWhileAnotherProgramSwapsItsFiles) {
  const fs::path staging = data() / "~restore.tmp$";
  struct Case {
    const char* command;
    std::function<void()> run;
    std::string says;
  };
  const Case cases[] = {
      {"File > Merge File Into Open File",
       [&] {
         running.openAnswers.push_back(Table("BATCHBB"));
         commands->MergeF2FClick();
       },
       std::string(kBatchSwapUnfinishedPrefix) + Table("BATCHAA") + ": "},
      {"Tools > Change Certificate Digits", [&] { commands->ToolsDigitsClick(); },
       std::string(kDigitsEarlierChangeUnfinished) + Table("BATCHAA") + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Fill([&] { BatchesAAndB(); });
    Fresh();
    OpenBatch("BATCHAA");
    // Another program's restore of A, its record written, nothing moved yet.
    fs::create_directories(staging);
    fs::copy_file(data() / "BATCHBB.DBF", staging / "BATCHAA.DBF");
    ASSERT_EQ(InChild([&] {
                ArmWriteFaultAt(WriteOp::kRename, 2, WriteFaultMode::kKill);
                return SwapIntoFolder(staging, data(), data() / "~restore-old.tmp$", {"BATCHAA.DBF"}) ? 0 : 1;
              }),
              -1);
    const int held = TakeOverWriterLock(staging / kSwapRecordName, O_RDWR);
    ASSERT_GE(held, 0);
    FolderFiles before = ReadFolderFiles(data());
    dialogs.texts.clear();
    c.run();
    const std::vector<std::string> said = dialogs.texts;
    ControllerTest::TearDown();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [&](const std::string& text) {
                              return text.rfind(c.says, 0) == 0 && text.find("still running") != std::string::npos;
                            }))
        << ::testing::PrintToString(said);
    FolderFiles after = ReadFolderFiles(data());
    for (FolderFiles* files : {&after, &before}) {
      std::erase_if(*files, [](const auto& file) { return file.first.ends_with(".EEL"); });
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(Rows("BATCHAA"), kBatchA);
    ::close(held);
    fs::remove_all(staging);
  }
}

}  // namespace
}  // namespace plox
