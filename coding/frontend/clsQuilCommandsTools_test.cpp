// The main window's file-care, header and tool commands over the state-only window and fixture
// batches: the merge, restore and the three backups with what they leave the window, the header
// update, both sequence checks, Undo '2', the rebuild of the .VRJ, the filter's refusals and the
// file it returns, the copy of the .OBX and the first-digit key.
#include <gtest/gtest.h>

#include "coding/frontend/QuilIntervalDialog.h"
#include "coding/frontend/clsHeaderFields.h"
#include "coding/frontend/clsQuilCommands.h"
#include "coding/frontend/clsQuilFilter.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/dialogs/clsVorelMergeFiles.h"

namespace plox::quil {
namespace {

using testing::FixtureRecords;
using testing::QinFields;
using testing::QinRecord;
using testing::FrontEndTest;
using testing::SplitLines;
using testing::StandInStages;

// Each test starts from the same four-record batch, ABC1234.QIN: index 0 of records is the header
// record and 1 to 3 are the certificates. SetUp only writes it; a test opens it with OpenFile when
// it needs a current file.
class ToolCommandsTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    QinFields header;
    header.year = "2010";
    header.certificate = "000000";
    records = {QinRecord(header)};
    for (const std::string& r : FixtureRecords({"I219", "I10", "E119"})) records.push_back(r);
    // Offset 43 of this one record holds the '2' that the Undo '2' test expects to read back as
    // '0'.
    records[2][43] = '2';
    WriteRecords("ABC1234.QIN", records);
    quil = std::make_unique<TQuil>(program());
    quil->SetStages(std::make_unique<StandInStages>(calls));
    // The clock is pinned, so whatever the controller takes from it is the same on each run.
    quil->SetClock([] { return LocalDateTime{2031, 7, 4, 9, 30, 0}; });
    window = std::make_unique<TStateQuilWindow>(quil->GetTitle());
    commands = std::make_unique<TQuilCommands>(*quil, *window);
    commands->FormCreate();
  }
  void TearDown() override {
    // These runners are set through free functions and outlive the fixture. A lambda left behind
    // would still refer to the finished test's locals, so each is replaced by an empty one.
    SetIntervalDialogRunner({});
    SetQuilHeaderDialogRunner({});
    SetQuilFilterRunner({});
    SetMergeFilesDlgFactory({});
    // Reverse order of creation: the commands were built over the window and the controller and go
    // first.
    commands.reset();
    window.reset();
    quil.reset();
    FrontEndTest::TearDown();
  }
  // The answer is queued before the click because File > Open takes its file name from it. A
  // failed assertion here leaves only this helper, not the calling test.
  void OpenFile(const std::string& name) {
    shared.openAnswers.push_back(file(name).string());
    commands->FileOpenMnuClick();
    ASSERT_EQ(quil->CurrentFileName(), file(name).string());
  }
  // The menu column sums up what the batch offers: 0 with no file open, 1 while a .VRJ waits, 2
  // for a fresh input.
  int Column() const { return window->State().Menu().Column(); }

  std::vector<std::string> records;
  std::unique_ptr<TQuil> quil;
  std::unique_ptr<TStateQuilWindow> window;
  std::unique_ptr<TQuilCommands> commands;
};

TEST_F(ToolCommandsTest, TheHeaderUpdateFromTheEditMenu) {
  OpenFile("ABC1234.QIN");
  const std::string before = bytes("ABC1234.QIN");
  // No header runner is set yet, so nothing is changed: the message says so and the file keeps its
  // bytes.
  commands->EditHeaderInfoMnuClick();
  EXPECT_EQ(Texts(), std::vector<std::string>{kHeaderNotChangedMessage});
  EXPECT_EQ(bytes("ABC1234.QIN"), before);

  dialogs.requests.clear();
  SetQuilHeaderDialogRunner([](const QuilHeaderDialogRequest& request) {
    request.header->SetText(QuilHeaderField::Shipment, "B07");
    return mrOk;
  });
  commands->EditHeaderInfoMnuClick();
  EXPECT_TRUE(Texts().empty());
  // The shipment lies at offsets 18 to 20 of each record, the header record included. The .BAK
  // must hold the bytes from before the update.
  for (const std::string& line : SplitLines(bytes("ABC1234.QIN"))) EXPECT_EQ(line.substr(18, 3), "B07");
  EXPECT_EQ(bytes("ABC1234.BAK"), before);
}

TEST_F(ToolCommandsTest, BothSequenceChecks) {
  // An .OBX record is built here as the input record with 146 blanks appended; the header and the
  // last certificate are enough for the check.
  WriteRecords("ABC1234.OBX", {records[0] + std::string(146, ' '), records[3] + std::string(146, ' ')});
  OpenFile("ABC1234.QIN");
  // Just one answer is queued. The first check uses it; the second finds none and ends as
  // cancelled.
  shared.sequenceCheckAnswers.push_back({});
  commands->ToolsQUILSequenceCheckMnuClick();
  ASSERT_EQ(shared.sequenceChecks.size(), 1u);
  // The presets span the batch: the header carries certificate 000000 and three certificates
  // follow it.
  EXPECT_EQ(shared.sequenceChecks[0].presetBegin, 0u);
  EXPECT_EQ(shared.sequenceChecks[0].presetEnd, 3u);
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(shared.reports[0].caption, "Viewing File: " + file("ABC1234.ESQ").string());

  // The .OBX check, cancelled; the batch's .QIN is current again, also after an answer file.
  fs::rename(file("ABC1234.QIN"), file("ABC1234.ANS"));
  // The name is set directly, without File > Open, to put the controller on the answer file before
  // the check.
  quil->SetCurrentFileName(file("ABC1234.ANS").string());
  commands->ToolsOblonixSequenceCheckMnuClick();
  EXPECT_EQ(shared.sequenceChecks.size(), 2u);
  EXPECT_EQ(shared.sequenceChecks[1].presetEnd, 3u);
  EXPECT_EQ(Texts().back(), kSequenceAbortedMessage);
  EXPECT_EQ(quil->CurrentFileName(), file("ABC1234.QIN").string());
}

TEST_F(ToolCommandsTest, UndoTwoAndTheRebuildOfTheVrj) {
  OpenFile("ABC1234.QIN");
  commands->ToolsUndo21Click();
  EXPECT_EQ(Texts(), std::vector<std::string>{kUpdateCompleteMessage});
  EXPECT_EQ(SplitLines(bytes("ABC1234.QIN"))[2][43], '0');

  records[2][43] = '0';
  // A '1' at offset 43 selects a record for the rebuild, so only records[3] may appear in the
  // .VRJ.
  records[3][43] = '1';
  WriteRecords("ABC1234.QIN", records);
  // Rewriting the file on disk does not touch the menu; the column changes only after the rebuild
  // command.
  EXPECT_EQ(Column(), 2);
  commands->RebuildVRJFile1Click();
  EXPECT_EQ(SplitLines(bytes("ABC1234.VRJ")), std::vector<std::string>{records[3]});
  EXPECT_EQ(Column(), 1) << "the .VRJ waits";

  // Without a current file the same command must report failure instead of completion.
  quil->SetCurrentFileName({});
  dialogs.requests.clear();
  commands->ToolsUndo21Click();
  EXPECT_EQ(Texts(), std::vector<std::string>{kUpdateFailedToolMessage});
}

TEST_F(ToolCommandsTest, TheFilterIsRefusedWhileRejectsWaitAndReturnsItsFile) {
  OpenFile("ABC1234.QIN");
  // Stays empty as long as the runner is not called, which shows that a refusal comes before the
  // filter opens.
  std::string handed;
  SetQuilFilterRunner([&](const std::string& current) {
    handed = current;
    return file("QUERY1.QIN").string();
  });
  // Both reject files exist at first and the .QRJ is reported. With it removed the .VRJ is
  // reported, so the order of the two messages is part of the test.
  WriteData("ABC1234.QRJ", "AD 000001\r\n");
  WriteData("ABC1234.VRJ", records[1] + "\r\n");
  commands->ToolsFilter1Click();
  fs::remove(file("ABC1234.QRJ"));
  commands->ToolsFilter1Click();
  EXPECT_EQ(Texts(), (std::vector<std::string>{kFilterQuilRejectsMessage, kFilterVorelRejectsMessage}));
  EXPECT_TRUE(handed.empty());

  fs::remove(file("ABC1234.VRJ"));
  // The runner only returns a name, so the file it names must exist before the command opens it.
  WriteRecords("QUERY1.QIN", {records[1]});
  commands->ToolsFilter1Click();
  EXPECT_EQ(handed, file("ABC1234.QIN").string());
  EXPECT_EQ(quil->CurrentFileName(), file("QUERY1.QIN").string());
  EXPECT_EQ(window->State().Caption(), "Quil-" + file("QUERY1.QIN").string());
  EXPECT_EQ(Column(), 2);
}

TEST_F(ToolCommandsTest, TheFirstDigitKey) {
  // Four calls in a row: no file open, a .VRJ waiting, no digit chosen, and last a digit confirmed
  // with Enter. Three messages are expected, as the third call is silent.
  commands->FirstDigitKey();
  OpenFile("ABC1234.QIN");
  WriteData("ABC1234.VRJ", records[1] + "\r\n");
  commands->FirstDigitKey();
  fs::remove(file("ABC1234.VRJ"));
  // Without a digit chosen with Enter nothing is renumbered.
  const std::string before = bytes("ABC1234.QIN");
  commands->FirstDigitKey();
  EXPECT_EQ(bytes("ABC1234.QIN"), before);
  SetIntervalDialogRunner([](const TIntervalDialogRequest&) { return TIntervalDialogAnswer{"5", IntervalClose::Enter}; });
  commands->FirstDigitKey();
  EXPECT_EQ(Texts(), (std::vector<std::string>{kDigitNoFileMessage, kDigitVrjMessage, "First digit reset to 5"}));
  // Offset 6 is the first of the six certificate digits, so 000001 becomes 500001.
  for (const std::string& line : SplitLines(bytes("ABC1234.QIN"))) EXPECT_EQ(line[6], '5');
}

TEST_F(ToolCommandsTest, TheCopyOfTheObx) {
  WriteRecords("ABC1234.OBX", {records[1] + std::string(146, ' ')});
  // The target folder is created first; the copy is then compared byte for byte.
  fs::create_directories(program() / "Backup");
  OpenFile("ABC1234.QIN");
  commands->CopyOBXClick();
  EXPECT_EQ(Texts(), std::vector<std::string>{kObxCopiedMessage});
  EXPECT_EQ(FileBytes(program() / "Backup" / "ABC1234.OBX"), bytes("ABC1234.OBX"));
}

TEST_F(ToolCommandsTest, TheMergeLeavesTheWindowAsItWas) {
  WriteRecords("AAA0001.OBX", {records[1] + std::string(146, ' ')});
  SetMergeFilesDlgFactory([] { return std::make_unique<TBatchMergeFilesDlg>(); });
  // The name is given without a kind; the merge result is expected under it as MRG0001.OBX.
  shared.newFileAnswers.push_back({mrOk, "MRG0001"});
  // The count is taken before the command, so any notice of a changed state during the merge would
  // show as a difference.
  const int changes = window->Changes();
  commands->FileMergeOblonixMnuClick();
  EXPECT_TRUE(exists("MRG0001.OBX"));
  EXPECT_TRUE(quil->CurrentFileName().empty());
  EXPECT_EQ(window->Changes(), changes);
  EXPECT_EQ(Column(), 0);
}

TEST_F(ToolCommandsTest, RestoreAndTheBackupsSetTheWindowByTheirResults) {
  // A restore that brings no .QIN leaves no file; one that does opens it.
  commands->BackupRestoreFromBackupMnuClick();
  EXPECT_EQ(Column(), 0);
  EXPECT_EQ(window->State().Caption(), "Quil");
  // The answer names the .QBK in the Backup folder, while the file expected to open is the .QIN in
  // the data folder.
  shared.restoreAnswer = (program() / "Backup" / "ABC1234.QBK").string();
  commands->BackupRestoreFromBackupMnuClick();
  EXPECT_EQ(quil->CurrentFileName(), file("ABC1234.QIN").string());
  EXPECT_EQ(Column(), 2);

  // A backup that removed the batch's files leaves no file open.
  shared.onBackupShown = [this] { fs::remove(file("ABC1234.QIN")); };
  commands->BackupAllFilesMnuClick();
  EXPECT_EQ(Column(), 0);
  // The two restores above are entries in this list too, which makes the backup of all files the
  // third.
  ASSERT_EQ(shared.backups.size(), 3u);
  EXPECT_EQ(shared.backups[2].kind, ".QBK");

  // The shipment of a batch that is kept changes the window only when it ran.
  WriteRecords("ABC1234.QIN", records);
  // The hook above deleted the .QIN, so it had to be written again before it could be opened.
  OpenFile("ABC1234.QIN");
  // The hook is emptied, or the next backup would delete the .QIN again and leave column 0.
  shared.onBackupShown = {};
  commands->BackupSendAllFilestoZORNMnuClick();
  EXPECT_EQ(Column(), 2);
  commands->BackupOBX1Click();
  ASSERT_EQ(shared.backups.size(), 5u);
  EXPECT_EQ(shared.backups[4].kind, ".ZIP");
}

}  // namespace
}  // namespace plox::quil
