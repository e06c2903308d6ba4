// The controller's file care over fixture files: what a backup, a shipment, the .ZIP shipment
// and a restore hand the backup dialog, the refusal while the data-entry program holds the batch,
// the names a shipment may not use, the copy of the .OBX file and the sequence check.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "coding/frontend/clsQuil.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/dialogs/StartedBackupDlg_test.h"
#include "common/platform/zip_archive.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox::quil::testing {
namespace {

using Shown = FakeSharedDialogs::BackupShown;
using tables_testing::FolderContents;

// The header line of a batch and its records.
std::vector<std::string> Batch(const std::string& year, const std::string& state, const std::string& shipment,
                               int records = 2) {
  // The header line is made like a record, with certificate 000000, so a reader that takes the
  // first line's number gets 0. With `records` at 0 the batch is that line alone.
  QinFields f;
  f.year = year;
  f.state = state;
  f.shipment = shipment;
  f.certificate = "000000";
  std::vector<std::string> lines = {QinRecord(f)};
  for (int n = 1; n <= records; ++n) {
    // One digit goes behind five zeros, which keeps the number at six characters for up to nine
    // records; a tenth would give 0000010.
    f.certificate = "00000" + std::to_string(n);
    lines.push_back(QinRecord(f));
  }
  return lines;
}

// The controller is made after the base fixture is set up and destroyed before it is torn down,
// because its destructor still stores the last file and writes changed settings.
class BackupTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    quil = MakeController();
  }
  void TearDown() override {
    quil.reset();
    FrontEndTest::TearDown();
  }
  // Names the folder without making it; a test that needs files written there creates it first.
  fs::path backup() const { return program() / "Backup"; }
  void OpenBatch(const std::string& name, const std::vector<std::string>& lines) {
    WriteRecords(name, lines);
    // Closing drops the batch of an earlier call, so a test can open several batches in turn with
    // the same controller.
    quil->FileClose();
    Open(*quil, name);
  }
  // The data-entry program's table of the batch, made as that program makes it.
  void MakeBatchTable(const std::string& name) {
    // The table is made under dialogs of its own, so anything said meanwhile does not count among
    // the texts the test checks.
    FakeUserDialogs entryDialogs;
    ScopedUserDialogs scope(entryDialogs);
    xbase::Code4 code;
    TVorelFile table(code, name, data(), kMainFile);
    ASSERT_TRUE(table.IsOpen());
    EXPECT_EQ(table.Close(), 0);
    xbase::code4initUndo(code);
  }

  std::unique_ptr<TQuil> quil;
};

// Compares the folders, names, kind, mode and flags. The text in seventh place of the expected
// values, such as "Backup Dialog", is not compared, so a difference there goes unnoticed.
bool SameHanding(const Shown& a, const Shown& b) {
  return a.backupPath == b.backupPath && a.fileName == b.fileName && a.sourcePath == b.sourcePath &&
         a.targetPath == b.targetPath && a.kind == b.kind && a.batchFileName == b.batchFileName &&
         a.mode == b.mode && a.removeFilesVisible == b.removeFilesVisible && a.shown == b.shown &&
         a.restoreRun == b.restoreRun;
}

TEST_F(BackupTest, WhatEachOperationHandsTheDialog) {
  OpenBatch("ABC1234.QIN", Batch("2008", "AD", "A01"));
  const std::string b = backup().string(), d = data().string();
  struct Case {
    const char* what;
    std::function<bool()> run;
    Shown handed;
  };
  shared.restoreAnswer = std::nullopt;
  // The restore comes last because it clears the current file, which the three operations before
  // it need. The shipment name is state AD, the last two digits of 2008 and shipment A01: AD08A01.
  const std::vector<Case> cases = {
      {"backup", [&] { return quil->Backup(); },
       {b, "ABC1234.QIN", d, b, ".QBK", "", "Backup Dialog", 0, true, true, false}},
      {"shipment", [&] { return quil->BackupToCentral(); },
       {b, "AD08A01", d, b, ".QBK", "ABC1234.QIN", "", 1, false, true, false}},
      {"zip", [&] { return quil->ZipBackupSet(); },
       {b, "AD08A01", d, b, ".ZIP", "ABC1234.QIN", "", 1, false, true, false}},
      {"restore", [&] { return quil->Restore(); }, {"", "", b, d, "*.QBK", "", "", 2, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shared.backups.clear();
    // The result is left unchecked, since only the handing over is judged here; the restore, with
    // no archive chosen, returns false.
    c.run();
    ASSERT_EQ(shared.backups.size(), 1u);
    const Shown& s = shared.backups[0];
    EXPECT_TRUE(SameHanding(s, c.handed)) << s.backupPath << "|" << s.fileName << "|" << s.sourcePath << "|"
                                          << s.targetPath << "|" << s.kind << "|" << s.batchFileName << "|" << s.mode;
  }
  // No ABC1234.DBF lies in the data folder, so the in-use check ends before opening a table and
  // nothing is said.
  EXPECT_TRUE(Texts().empty());
}

TEST_F(BackupTest, ABatchWithoutItsTableIsBackedUpWithoutTheInUseCheckAndKeepsItsFile) {
  OpenBatch("ABC1234.QIN", Batch("2008", "AD", "A01"));
  EXPECT_TRUE(quil->Backup());
  EXPECT_EQ(quil->CurrentFileName(), file("ABC1234.QIN").string());
  // The operator had the batch's files removed: the current file is gone.
  shared.onBackupShown = [this] { fs::remove(file("ABC1234.QIN")); };
  // The hook deletes the input while the dialog is up, after the controller has handed over its
  // parameters, so the result follows the file's state after the dialog and not the success of the
  // backup.
  EXPECT_FALSE(quil->Backup());
  EXPECT_EQ(quil->CurrentFileName(), "");
}

TEST_F(BackupTest, TheDataEntryProgramHoldingTheTableRefusesTheBackupsAndTheBackupGoesOnAfter) {
  OpenBatch("ABC1234.QIN", Batch("2008", "AD", "A01"));
  MakeBatchTable("ABC1234.DBF");
  const auto before = FolderContents(data());
  {
    // The data-entry program has the batch open, in a process of its own.
    FakeUserDialogs entryDialogs;
    std::optional<ScopedUserDialogs> scope(std::in_place, entryDialogs);
    xbase::Code4 code;
    TVorelFile held(code, "ABC1234.DBF", data(), kMainFile);
    ASSERT_TRUE(held.IsOpen());
    // From here messages go to the fixture's dialogs again, where the child looks for the
    // controller's refusals. The table itself stays open.
    scope.reset();
    // The controller runs in a child process, so that the table's holder and the program asking
    // for it are two processes, as in real use.
    const int refused = InChild([&] {
      const bool backup = quil->Backup();
      const bool shipment = quil->BackupToCentral();
      const std::vector<std::string> expected(2, kOmniInUseMessage);
      // What the child records stays in its own memory, so it judges the outcome itself and hands
      // back only 0 or 1. One message is expected for each refused operation, and no dialog.
      return !backup && !shipment && shared.backups.empty() && Texts() == expected ? 0 : 1;
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(held.Close(), 0);
    xbase::code4initUndo(code);
  }
  // With the table closed the same controller goes on. The parent's lists hold nothing of the
  // child's run, hence one dialog and no text below.
  EXPECT_TRUE(quil->Backup());
  ASSERT_EQ(shared.backups.size(), 1u);
  EXPECT_TRUE(shared.backups[0].shown);
  EXPECT_TRUE(Texts().empty());
  // Neither the refusals, nor the check that opened the table, nor the backup that went on may
  // change the data folder.
  EXPECT_EQ(FolderContents(data()), before);
}

TEST_F(BackupTest, BadAndTakenNamesHandNothingOn) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::function<void()> arrange;
    std::vector<std::string> texts;
  };
  // Each case meets a different rule: the first name falls short of seven letters or digits,
  // AD08./. has seven characters but not all letters or digits, and AD08A01 is well formed but
  // taken. The planted file is in lower case because the search for another batch's files must
  // ignore case.
  const std::vector<Case> cases = {
      {"a shipment of two characters", Batch("2008", "AD", "A"), {}, {kShipmentNameMessage}},
      {"raw header characters", Batch("2008", "AD", "./."), {}, {kShipmentNameMessage}},
      {"another batch's name", Batch("2008", "AD", "A01"), [this] { WriteData("ad08a01.DBF", "x"); },
       {kShipmentNameMessage}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is emptied so that files of one case cannot make a name count as taken in the
    // next.
    for (const auto& e : fs::directory_iterator(data())) fs::remove_all(e.path());
    dialogs.requests.clear();
    shared.backups.clear();
    OpenBatch("ABC1234.QIN", c.lines);
    if (c.arrange) c.arrange();
    const auto before = FolderContents(data());
    EXPECT_FALSE(quil->BackupToCentral());
    EXPECT_FALSE(quil->ZipBackupSet());
    EXPECT_TRUE(shared.backups.empty());
    std::vector<std::string> texts = c.texts;
    // Both the shipment and the .ZIP shipment are tried and each reports its own refusal, so the
    // expected texts appear twice.
    texts.insert(texts.end(), c.texts.begin(), c.texts.end());
    EXPECT_EQ(Texts(), texts);
    EXPECT_EQ(FolderContents(data()), before);
  }
  // The batch's own central-office name is no other batch's.
  OpenBatch("AD08A01.QIN", Batch("2008", "AD", "A01"));
  shared.backups.clear();
  dialogs.requests.clear();
  // The name equals the current file's stem, which skips the search for files of that name;
  // otherwise the batch's own .QIN would make it taken. The planted ad08a01.DBF is still there,
  // and the in-use check lets the shipment go on.
  EXPECT_TRUE(quil->BackupToCentral());
  ASSERT_EQ(shared.backups.size(), 1u);
  EXPECT_EQ(shared.backups[0].fileName, "AD08A01");
  // A missing file: the base's message, and no shipment.
  quil->SetCurrentFileName(file("NONE999.QIN").string());
  shared.backups.clear();
  dialogs.requests.clear();
  EXPECT_FALSE(quil->BackupToCentral());
  // Exactly one message: the name comes back empty after its own message, and the refusal of an
  // empty name adds none.
  EXPECT_EQ(Texts(), std::vector<std::string>{kArchiveFileNotFound});
  EXPECT_TRUE(shared.backups.empty());
}

TEST_F(BackupTest, TheCentralOfficeName) {
  WriteRecords("ABC1234.QIN", Batch("2008", "HL", "A01"));
  EXPECT_EQ(quil->BuildCentralArchiveName(file("ABC1234.QIN")), "HL08A01");
  // The header fields still hold the values of the file before, but a missing file returns before
  // they are used, so no stale HL08A01 comes back.
  EXPECT_EQ(quil->BuildCentralArchiveName(file("NONE999.QIN")), "");
  EXPECT_EQ(Texts(), std::vector<std::string>{kArchiveFileNotFound});
}

TEST_F(BackupTest, TheCopyOfTheObxToTheBackupFolder) {
  OpenBatch("ABC1234.QIN", Batch("2008", "AD", "A01"));
  // Without a backup folder the copy cannot be written.
  WriteData("ABC1234.OBX", "first\nsecond\r\n\nlast");
  // No copy exists yet, so no question is asked; the failure comes from writing into a folder that
  // is not there.
  EXPECT_FALSE(quil->CopyObxToBackup());
  EXPECT_EQ(Texts(), std::vector<std::string>{kObxNotCopiedMessage});
  fs::create_directories(backup());
  dialogs.requests.clear();
  EXPECT_TRUE(quil->CopyObxToBackup());
  EXPECT_EQ(Texts(), std::vector<std::string>{kObxCopiedMessage});
  // The source has four lines with mixed ends: LF, CR LF, an empty one, and a last one without an
  // end. Each is written with CR LF, the last included.
  EXPECT_EQ(FileBytes(backup() / "ABC1234.OBX"), "first\r\nsecond\r\n\r\nlast\r\n");
  // A copy there: No copies nothing and says nothing more.
  WriteData("ABC1234.OBX", "changed\r\n");
  dialogs.requests.clear();
  dialogs.Plan(mrNo);
  EXPECT_FALSE(quil->CopyObxToBackup());
  EXPECT_EQ(Texts(), std::vector<std::string>{kReplaceCopyQuestion});
  EXPECT_EQ(FileBytes(backup() / "ABC1234.OBX"), "first\r\nsecond\r\n\r\nlast\r\n");
  dialogs.requests.clear();
  dialogs.Plan(mrYes);
  EXPECT_TRUE(quil->CopyObxToBackup());
  EXPECT_EQ(FileBytes(backup() / "ABC1234.OBX"), "changed\r\n");
  // No .OBX: a message, and false.
  fs::remove(file("ABC1234.OBX"));
  // The old copy has to go too, because the question about replacing it comes before the search
  // for the source.
  fs::remove(backup() / "ABC1234.OBX");
  dialogs.requests.clear();
  EXPECT_FALSE(quil->CopyObxToBackup());
  EXPECT_EQ(Texts(), std::vector<std::string>{"The File:" + file("ABC1234.OBX").string() + ", could not be found."});
}

TEST_F(BackupTest, ARestoreOpensTheArchivesQinWhenThereIsOne) {
  WriteRecords("ABC1234.QIN", Batch("2008", "AD", "A01"));
  // These dialogs only name an archive and unpack nothing; the .QIN written above stands for the
  // unpacked one. The controller forms ABC1234.QIN from the archive's name.
  shared.restoreAnswer = (backup() / "ABC1234.QBK").string();
  EXPECT_TRUE(quil->Restore());
  EXPECT_EQ(quil->CurrentFileName(), file("ABC1234.QIN").string());
  EXPECT_TRUE(quil->FileIsOpen());

  quil->FileClose();
  shared.restoreAnswer = (backup() / "AD08A01.ZIP").string();
  // AD08A01.ZIP leads to AD08A01.QIN, which is not in the data folder, so no file becomes current
  // although ABC1234.QIN is there.
  EXPECT_FALSE(quil->Restore());
  EXPECT_EQ(quil->CurrentFileName(), "");
  shared.restoreAnswer = std::nullopt;
  EXPECT_FALSE(quil->Restore());
  EXPECT_EQ(quil->CurrentFileName(), "");
  EXPECT_FALSE(quil->FileIsOpen());
}

// The archives the four commands write and read through the backup dialog's own operations.
TEST_F(BackupTest, TheArchivesOfTheBackupShipmentsAndRestore) {
  // These dialogs carry out the archive work and replace the fixture's recording ones for this
  // test, so real files are compared.
  plox::testing_support::BackupRunningDialogs running;
  ScopedSharedDialogs scopedRunning(running);
  fs::create_directories(backup());
  OpenBatch("ABC1234.QIN", Batch("2008", "AD", "A01"));
  ASSERT_TRUE(WriteFileAtomically(data() / "ABC1234.10N", "conversion"));
  ASSERT_TRUE(WriteFileAtomically(data() / "ABC1234.OBX", "coded"));
  auto names = [](const fs::path& archive) {
    std::vector<ZipEntry> entries;
    EXPECT_TRUE(ReadZipDirectory(archive, entries)) << archive;
    std::vector<std::string> out;
    for (const ZipEntry& entry : entries) out.push_back(entry.name);
    return out;
  };
  auto holds = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  EXPECT_TRUE(quil->Backup());
  const std::vector<std::string> full = names(backup() / "ABC1234.QBK");
  for (const char* name : {"ABC1234.QIN", "ABC1234.10N", "ABC1234.OBX"}) EXPECT_TRUE(holds(full, name)) << name;
  EXPECT_TRUE(quil->BackupToCentral());
  const std::vector<std::string> shipped = names(backup() / "AD08A01.QBK");
  // A shipment holds as many files as the backup; it differs in the names inside.
  EXPECT_EQ(shipped.size(), full.size());
  EXPECT_TRUE(holds(shipped, "AD08A01.QIN"));
  EXPECT_TRUE(quil->ZipBackupSet());
  // The list is compared whole, so it also proves that the .QIN stays out of this archive.
  EXPECT_EQ(names(backup() / "AD08A01.ZIP"), (std::vector<std::string>{"AD08A01.10N", "AD08A01.OBX"}));
  // The central-office name belongs to the archive's entries; the batch in the data folder keeps
  // its own.
  EXPECT_TRUE(fs::exists(data() / "ABC1234.QIN"));
  EXPECT_FALSE(fs::exists(data() / "AD08A01.QIN"));

  quil->FileClose();
  // The input is removed so that its presence afterwards can only come from the archive.
  fs::remove(data() / "ABC1234.QIN");
  running.openAnswers.push_back((backup() / "ABC1234.QBK").string());
  EXPECT_TRUE(quil->Restore());
  EXPECT_TRUE(fs::exists(data() / "ABC1234.QIN"));
  EXPECT_EQ(quil->CurrentFileName(), file("ABC1234.QIN").string());
}

TEST_F(BackupTest, TheSequenceCheck) {
  // A file of its header line alone: the range is 0 to 0.
  OpenBatch("ABC1234.QIN", Batch("2008", "AD", "A01", 0));
  shared.sequenceCheckAnswers.push_back({mrOk, std::nullopt, std::nullopt, 0});
  EXPECT_TRUE(quil->SequenceCheck());
  ASSERT_EQ(shared.sequenceChecks.size(), 1u);
  // The only line is the header line, whose 000000 serves as first and last number.
  EXPECT_EQ(shared.sequenceChecks[0].presetBegin, 0u);
  EXPECT_EQ(shared.sequenceChecks[0].presetEnd, 0u);
  EXPECT_TRUE(exists("ABC1234.ESQ"));
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(shared.reports[0].caption, "Viewing File: " + file("ABC1234.ESQ").string());

  // The first and last certificates of a file with records.
  OpenBatch("ABC1235.QIN", Batch("2008", "AD", "A01", 4));
  shared.sequenceCheckAnswers.push_back({mrCancel});
  EXPECT_FALSE(quil->SequenceCheck());
  // The header line counts as the first line, so the range starts at 0 and not at 1; the last
  // record, 000004, gives the end.
  EXPECT_EQ(shared.sequenceChecks.back().presetBegin, 0u);
  EXPECT_EQ(shared.sequenceChecks.back().presetEnd, 4u);
  EXPECT_EQ(Texts(), std::vector<std::string>{kSequenceAbortedMessage});
  EXPECT_FALSE(exists("ABC1235.ESQ"));
  // The count is still that of the first check: a cancelled one shows no report.
  EXPECT_EQ(shared.reports.size(), 1u);
}

}  // namespace
}  // namespace plox::quil::testing
