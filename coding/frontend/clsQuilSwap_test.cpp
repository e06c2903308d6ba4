// A batch whose files were being swapped into the data folder (a conversion's outputs) when the
// swapping program was killed: the batch mode and File > Open undo the swap before they look at
// the batch, so that a QIN is never coded without the .VRJ that comes with it; a swap still
// running refuses the batch.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "coding/frontend/clsQuil.h"
#include "coding/frontend/clsQuilBatch.h"
#include "coding/frontend/QuilWindow.h"
#include "coding/frontend/clsQuilCommands.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/platform/file_renames.h"
#include "common/platform/temporary_files.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_faults.h"

namespace plox::quil {
namespace {

using testing::CrLfLines;
using testing::FixtureBatch;
using testing::FrontEndTest;

constexpr const char* kStaging = "~vorel200-DEF5678.tmp$";
constexpr const char* kBackup = "~vorel200-DEF5678.bak$";

class SwapTest : public FrontEndTest {
 protected:
  // The batch DEF5678 as a conversion leaves it just before its swap: its earlier outputs gone,
  // the new ones in the staging folder.
  void Arrange() {
    for (const char* name : {"DEF5678.QIN", "DEF5678.VRJ", "DEF5678.2ST", "DEF5678.BAK", "DEF5678.TBQ"})
      fs::remove(file(name));
    fs::remove_all(file(kStaging));
    fs::remove_all(file(kBackup));
    fs::create_directories(file(kStaging));
    WriteRecords(std::string(kStaging) + "/DEF5678.QIN", FixtureBatch());
    WriteData(std::string(kStaging) + "/DEF5678.VRJ", CrLfLines(FixtureBatch()));
    WriteData(std::string(kStaging) + "/DEF5678.2ST", "statistics\r\n");
  }
  bool Swap(const std::vector<std::string>& names) {
    return SwapIntoFolder(file(kStaging), data(), file(kBackup), names);
  }
  // The swap killed at the nth point of kind `op`.
  void SwapKilledAt(const std::vector<std::string>& names, WriteOp op, unsigned long long n) {
    Arrange();
    ASSERT_EQ(InChild([&] {
                ArmWriteFaultAt(op, n, WriteFaultMode::kKill);
                return Swap(names) ? 0 : 1;
              }),
              -1);
  }
  std::string RunBatch() {
    const std::string before = exists("QUILBAT.LOG") ? bytes("QUILBAT.LOG") : std::string();
    auto quil = MakeController();
    status = RunQuilBatch(*quil, {"DEF5678"});
    return bytes("QUILBAT.LOG").substr(before.size());
  }
  int status = -1;
};

// Killed at each rename of the swap and at the removal of its record, with the rejects moved in
// first (the converter's order) or last: the batch mode never codes the batch, and a QIN left
// standing always has its rejects beside it.
TEST_F(SwapTest, TheBatchModeNeverCodesAQinWithoutItsRejects) {
  struct Order {
    const char* what;
    std::vector<std::string> names;
  };
  const Order orders[] = {{"the rejects first", {"DEF5678.VRJ", "DEF5678.2ST", "DEF5678.QIN"}},
                          {"the QIN first", {"DEF5678.2ST", "DEF5678.QIN", "DEF5678.VRJ"}}};
  for (const Order& order : orders) {
    for (const WriteOp op : {WriteOp::kRename, WriteOp::kRemove}) {
      Arrange();
      CountWriteCallsOf(op);
      ASSERT_TRUE(Swap(order.names));
      const unsigned long long points = WriteCallsSeen();
      DisarmWriteFaults();
      for (unsigned long long n = 1; n <= points; ++n) {
        SCOPED_TRACE(std::string(order.what) + (op == WriteOp::kRename ? ", killed at rename " : ", killed at remove ") +
                     std::to_string(n));
        SwapKilledAt(order.names, op, n);
        calls = {};
        const std::string log = RunBatch();
        EXPECT_EQ(status, kQuilExitBatchFailed) << log;
        EXPECT_EQ(log.find("File processed:"), std::string::npos) << log;
        EXPECT_TRUE(calls.inputs.empty());
        EXPECT_TRUE(!exists("DEF5678.QIN") || exists("DEF5678.VRJ"));
      }
    }
  }
}

// A swap whose program still holds its record is never undone: the batch is refused with a log
// line that says the swap is unfinished, and taken up once it is over.
TEST_F(SwapTest, ASwapStillRunningRefusesTheBatch) {
  // The QIN in, its rejects not yet.
  SwapKilledAt({"DEF5678.2ST", "DEF5678.QIN", "DEF5678.VRJ"}, WriteOp::kRename, 4);
  ASSERT_TRUE(exists("DEF5678.QIN"));
  ASSERT_FALSE(exists("DEF5678.VRJ"));
  const int held = TakeOverWriterLock(file(kStaging) / kSwapRecordName, O_RDWR);
  ASSERT_GE(held, 0);
  EXPECT_EQ(RunBatch(), "BATCH RAN ON.....: 07/04/2031\r\n**ERROR** Conversion's swap unfinished:  - " +
                            file("DEF5678.QIN").string() + "\r\n");
  EXPECT_EQ(status, kQuilExitBatchFailed);
  EXPECT_TRUE(calls.inputs.empty());
  ::close(held);
  EXPECT_EQ(RunBatch(),
            "BATCH RAN ON.....: 07/04/2031\r\n**ERROR** File not found:  - " + file("DEF5678.QIN").string() + "\r\n");
  EXPECT_FALSE(fs::exists(file(kStaging) / kSwapRecordName));
}

// File > Open undoes the swap the same way before it shows the batch, and refuses it while the
// swap still runs.
TEST_F(SwapTest, FileOpenUndoesTheSwapOrRefusesTheBatch) {
  WriteRecords("DEF5678.QIN", FixtureBatch());
  const std::string earlier = bytes("DEF5678.QIN");
  // A merge of the corrected rejects into the QIN, killed with the old QIN and the rejects set
  // aside and the merged QIN in, before its record went.
  auto arrange = [&] {
    fs::remove_all(file(kStaging));
    fs::remove_all(file(kBackup));
    WriteData("DEF5678.QIN", earlier);
    WriteData("DEF5678.VRJ", CrLfLines(FixtureBatch()));
    fs::create_directories(file(kStaging));
    WriteData(std::string(kStaging) + "/DEF5678.QIN", earlier + earlier);
    ASSERT_EQ(InChild([&] {
                ArmWriteFaultAt(WriteOp::kRemove, 1, WriteFaultMode::kKill);
                return SwapIntoFolder(file(kStaging), data(), file(kBackup), {"DEF5678.QIN"}, nullptr, {"DEF5678.VRJ"}) ? 0 : 1;
              }),
              -1);
    ASSERT_FALSE(exists("DEF5678.VRJ"));
  };
  arrange();
  const int held = TakeOverWriterLock(file(kStaging) / kSwapRecordName, O_RDWR);
  ASSERT_GE(held, 0);
  auto quil = MakeController();
  TStateQuilWindow window(quil->GetTitle());
  TQuilCommands commands(*quil, window);
  commands.FormCreate();
  shared.openAnswers.push_back(file("DEF5678.QIN").string());
  commands.FileOpenMnuClick();
  EXPECT_FALSE(quil->FileIsOpen());
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].rfind(std::string(kSwapUnfinishedPrefix) + file("DEF5678.QIN").string() + ": ", 0), 0u)
      << Texts()[0];
  EXPECT_EQ(bytes("DEF5678.QIN"), earlier + earlier) << "nothing of a running swap is undone";
  ::close(held);
  shared.openAnswers.push_back(file("DEF5678.QIN").string());
  commands.FileOpenMnuClick();
  EXPECT_TRUE(quil->FileIsOpen());
  EXPECT_EQ(bytes("DEF5678.QIN"), earlier);
  EXPECT_TRUE(exists("DEF5678.VRJ")) << "the rejects are back beside their QIN";
}

}  // namespace
}  // namespace plox::quil
