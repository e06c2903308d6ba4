// The editor's merge of the corrected converter rejects into the batch's QIN (Edit > VOREL
// Rejects, saved and merged) killed at each rename and each removal of its run, as kill -9 or a
// power cut stops a program. The batch is then met whole: QUIL started again reopens it with its
// earlier QIN, rejects and duplicates or with the merged ones, never a mixture and never without
// its QIN; an editor that another program had open all along merges it as a merge never killed
// does; and the editor again leaves every record of the QIN and of the rejects in the merged QIN.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coding/frontend/QuilEditorRunner.h"
#include "coding/frontend/QuilWindow.h"
#include "coding/frontend/clsQuil.h"
#include "coding/frontend/clsQuilCommands.h"
#include "coding/frontend/clsQuilEdit.h"
#include "coding/frontend/quil_edit_test_support.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/platform/file_renames.h"
#include "common/platform/temporary_files.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_faults.h"

namespace plox::quil {
namespace {

using testing::CrLfLines;
using testing::EditLine;
using testing::FrontEndTest;

constexpr const char* kBatch = "ABC1234";

std::string Named(const char* kind) { return std::string(kBatch) + kind; }

// The files of the batch that the merge changes: its QIN, rejects and duplicates ("" for a file
// that is not there).
struct BatchFiles {
  std::string qin;
  std::string vrj;
  std::string dup;
  bool operator==(const BatchFiles&) const = default;
};

void PrintTo(const BatchFiles& files, std::ostream* os) {
  *os << "QIN " << files.qin.size() << " bytes, .VRJ " << files.vrj.size() << " bytes, .DUP " << files.dup.size()
      << " bytes";
}

class VrjMergeKillTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // The editor's window as its Alt+F9 leaves it: the rejects saved, both questions answered
    // Yes, the merge.
    SetEditorRunner([this](const TEditorRequest& request) {
      TEditorResult result;
      TQuilEdit edit(request.fileName, request.mode);
      result.opened = edit.Loaded();
      if (!result.opened || request.mode != kEditVorelRejects) return result;
      result.saved = SaveAndMerge(edit);
      return result;
    });
  }
  void TearDown() override {
    SetEditorRunner({});
    FrontEndTest::TearDown();
  }
  // The editor's save and merge (its Alt+F9): true when both were done.
  bool SaveAndMerge(TQuilEdit& edit) {
    if (!edit.SaveVrjFile()) return false;
    dialogs.Plan(mrYes);  // "Finished editing ALL rejects?"
    dialogs.Plan(mrYes);  // "Do you wish to merge VRJ file with QIN file?"
    return edit.MergeVrjIntoQin() == 1;
  }
  // The batch in the reject state: its QIN, the converter's rejects (one a certificate the QIN
  // holds already) and the duplicates an earlier merge kept; settings that reopen it at the
  // program's start.
  void Arrange() {
    fs::remove_all(data());
    fs::create_directories(data());
    WriteRecords(Named(".QIN"), {EditLine(104), EditLine(106), EditLine(108)});
    WriteRecords(Named(".VRJ"), {EditLine(105), EditLine(106, "X59"), EditLine(107)});
    WriteRecords(Named(".DUP"), {EditLine(101, "X58")});
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.INI",
                                    "[Quil]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nAutoOpenLastFileOpened=true\r\nLastFileOpened=" +
                                        file(Named(".QIN")).string() + "\r\n"));
  }
  BatchFiles Files() const {
    auto bytesOf = [this](const char* kind) { return exists(Named(kind)) ? bytes(Named(kind)) : std::string(); };
    return {bytesOf(".QIN"), bytesOf(".VRJ"), bytesOf(".DUP")};
  }
  // QUIL started again, which reopens the batch at its start, and Edit > VOREL Rejects as the
  // menu starts it when the batch has rejects. Whether the batch was open; the texts shown.
  bool StartAndEditRejects(std::vector<std::string>& said) {
    dialogs.requests.clear();
    dialogs.planned.clear();
    auto quil = MakeController();
    TStateQuilWindow window(quil->GetTitle());
    TQuilCommands commands(*quil, window);
    commands.FormCreate();
    const bool opened = quil->FileIsOpen();
    if (opened && exists(Named(".VRJ"))) commands.EditVORELRejMnuClick();
    said = Texts();
    return opened;
  }

  // For each rename and each removal of a merge in turn: the batch arranged anew, `before`, a
  // merge of its rejects killed at that point in a child process, then `after`.
  void KillTheMergeAtEachPoint(const std::function<void()>& before, const std::function<void()>& after) {
    std::vector<std::string> said;
    for (const WriteOp op : {WriteOp::kRename, WriteOp::kRemove}) {
      Arrange();
      CountWriteCallsOf(op);
      ASSERT_TRUE(StartAndEditRejects(said));
      const unsigned long long points = WriteCallsSeen();
      DisarmWriteFaults();
      ASSERT_GT(points, 0u);
      for (unsigned long long n = 1; n <= points; ++n) {
        SCOPED_TRACE((op == WriteOp::kRename ? "killed at rename " : "killed at removal ") + std::to_string(n) +
                     " of " + std::to_string(points));
        Arrange();
        before();
        ASSERT_EQ(InChild([&] {
                    ArmWriteFaultAt(op, n, WriteFaultMode::kKill);
                    std::vector<std::string> ignored;
                    StartAndEditRejects(ignored);
                    return 0;
                  }),
                  -1);
        after();
      }
    }
  }

  // The merged QIN: the rejects that the QIN does not hold, each in its place; the one it holds
  // kept in the duplicates file after the earlier ones.
  const std::string mergedQin_ =
      CrLfLines({EditLine(104), EditLine(105), EditLine(106), EditLine(107), EditLine(108)});
  const std::string mergedDup_ = CrLfLines({EditLine(101, "X58"), EditLine(106, "X59")});
};

TEST_F(VrjMergeKillTest, QuilStartedAgainAfterAMergeKilledAtEachPointMeetsTheBatchWhole) {
  Arrange();
  std::vector<std::string> said;
  ASSERT_TRUE(StartAndEditRejects(said));
  const BatchFiles merged = Files();
  ASSERT_EQ(merged, (BatchFiles{mergedQin_, "", mergedDup_})) << ::testing::PrintToString(said);
  std::string earlierQin;
  std::string earlierDup;
  KillTheMergeAtEachPoint(
      [&] {
        earlierQin = bytes(Named(".QIN"));
        earlierDup = bytes(Named(".DUP"));
      },
      [&] {
        // QUIL started again: the batch is reopened, whole, and its rejects merged again.
        dialogs.requests.clear();
        {
          auto quil = MakeController();
          EXPECT_TRUE(quil->FileIsOpen()) << ::testing::PrintToString(Texts());
        }
        EXPECT_TRUE(Texts().empty()) << ::testing::PrintToString(Texts());
        const BatchFiles reopened = Files();
        if (reopened.qin == earlierQin) {
          EXPECT_FALSE(reopened.vrj.empty()) << "the earlier QIN without its rejects";
          EXPECT_EQ(reopened.dup, earlierDup);
        } else {
          EXPECT_EQ(reopened, merged) << "neither the earlier files nor the merged ones";
        }
        ASSERT_TRUE(StartAndEditRejects(said)) << ::testing::PrintToString(said);
        EXPECT_EQ(Files(), merged) << ::testing::PrintToString(said);
      });
}

// Another program had the rejects open in its editor while this program's merge of them was
// killed: its save and merge put the batch's files back first and merge every record once.
TEST_F(VrjMergeKillTest, AnEditorOpenWhileAnotherProgramsMergeWasKilledMergesTheBatchWhole) {
  std::unique_ptr<TQuilEdit> open;
  KillTheMergeAtEachPoint(
      [&] {
        dialogs.requests.clear();
        dialogs.planned.clear();
        open = std::make_unique<TQuilEdit>(file(Named(".VRJ")).string(), kEditVorelRejects);
        ASSERT_TRUE(open->Loaded());
      },
      [&] {
        EXPECT_TRUE(SaveAndMerge(*open)) << ::testing::PrintToString(Texts());
        EXPECT_EQ(Files(), (BatchFiles{mergedQin_, "", mergedDup_})) << ::testing::PrintToString(Texts());
        open.reset();
      });
}

// A merge that another program is running (it holds its swap's record) is never undone: the
// editor's save refuses, says why and keeps the editor's records for another try; once that
// program has gone, the save and merge go through.
TEST_F(VrjMergeKillTest, AMergeStillRunningElsewhereRefusesTheSave) {
  Arrange();
  TQuilEdit open(file(Named(".VRJ")).string(), kEditVorelRejects);
  ASSERT_TRUE(open.Loaded());
  // The other program's merge, with the QIN set aside and nothing moved in yet.
  std::vector<std::string> said;
  ASSERT_EQ(InChild([&] {
              ArmWriteFaultAt(WriteOp::kRename, 6, WriteFaultMode::kKill);
              StartAndEditRejects(said);
              return 0;
            }),
            -1);
  ASSERT_FALSE(exists(Named(".QIN")));
  const fs::path staging = file(std::string("~vrjmerge-") + kBatch + ".tmp$");
  const int held = TakeOverWriterLock(staging / kSwapRecordName, O_RDWR);
  ASSERT_GE(held, 0);
  const BatchFiles cut = Files();
  dialogs.requests.clear();
  EXPECT_FALSE(open.SaveVrjFile());
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].rfind(kEditSwapUnfinishedPrefix + file(kBatch).string() + ": ", 0), 0u) << Texts()[0];
  EXPECT_NE(Texts()[0].find("still running"), std::string::npos) << Texts()[0];
  EXPECT_EQ(Files(), cut);
  ::close(held);
  dialogs.requests.clear();
  EXPECT_TRUE(SaveAndMerge(open)) << ::testing::PrintToString(Texts());
  EXPECT_EQ(Files(), (BatchFiles{mergedQin_, "", mergedDup_}));
}

}  // namespace
}  // namespace plox::quil
