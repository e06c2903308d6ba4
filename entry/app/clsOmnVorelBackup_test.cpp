/*
 * Drives backup, shipment, restore and the coder-time export over batch files in a test folder,
 * mostly through the shell's menu commands. The backup tests open a batch with the fixture's
 * helpers, script the dialogs' answers, run the commands, then check archives, messages, the
 * action log and which batch the controller holds open. Within the restore test each step starts
 * from the state the step before it left.
 */
#include <gtest/gtest.h>

#include <map>

#include "common/platform/removable_drives.h"
#include "common/platform/zip_archive.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/clsCoderStatsDlgRules.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsCoderStats.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing_support::BackupRunningDialogs;
using Texts = std::vector<std::string>;

// Prefix of an action-log line at the harness's clock, 14:07:45. The log checks compare exact
// text, so a running clock would break them.
constexpr const char* kStamp = "03/18/2010, 02:07:45 PM  --  ";
// Shipment 001, data year 2009, state ZA: the central-office name ZA09001.
constexpr const char* kHeader = "001\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

// Names keep the order in which ReadZipDirectory delivers them, so comparing with a list checks
// the order too.
std::vector<std::string> EntryNames(const fs::path& archive) {
  std::vector<ZipEntry> entries;
  EXPECT_TRUE(ReadZipDirectory(archive, entries)) << archive;
  std::vector<std::string> names;
  for (const ZipEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// Directory iteration has no fixed order; the map sorts by name, so two snapshots are equal when
// names and bytes are.
std::map<std::string, std::string> Folder(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& item : fs::directory_iterator(folder)) out[item.path().filename().string()] = FileBytes(item.path());
  return out;
}

class BackupCommandTest : public testing_support::ControllerTest {
 protected:
  // A shipment needs the state table: BuildZornFileName gives up without it. The batch's two
  // certificates are what the later counts of 2 refer to.
  void SetUp() override {
    MakeFolders(true);
    CopySampleTables("ZA0151Zarland\r\n");
    StartController();
    testing_support::MakeFixtureBatch(data(), "ABCDEFG", {{"000001", "HEART ATTACK", "CANCER"}, {"000002", "STROKE", ""}},
                                      kHeader);
  }
  std::string Table(const std::string& name) const { return (data() / (name + ".DBF")).string(); }
  // Opening through the controller bypasses the menu command, so caption and menu state are set
  // here by hand.
  void Open(const std::string& name) {
    ASSERT_TRUE(controller->FileOpen(Table(name)));
    window->UpdateCaption(Table(name));
    window->SetMenuStateByCount();
  }
  std::string Log(const std::string& name) const { return FileBytes(data() / (name + ".EEL")); }

  // Declared before scopedRunning, which is bound to it: members are destroyed in reverse order,
  // so the scoped object goes first.
  BackupRunningDialogs running;
  ScopedSharedDialogs scopedRunning{running};
};

TEST_F(BackupCommandTest, BackupAllAndSpecialReopenTheBatchAndLogBackupAll) {
  Open("ABCDEFG");
  commands->BackupAllClick();
  commands->BackupSpecialClick();
  EXPECT_EQ(EntryNames(backup() / "ABCDEFG.EBK"),
            (Texts{"ABCDEFG.CDX", "ABCDEFG.DBF", "ABCDEFG.FPT", "ABCDEFG.HDR", "ABCDEFGA.CDX", "ABCDEFGA.DBF",
                   "ABCDEFGA.FPT"}));
  EXPECT_TRUE(fs::exists(backup() / "ABCDEFG.EFB"));
  EXPECT_EQ(dialogs.texts, (Texts{"Backup successful", "Special backup successful"}));
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->LiveCertificateCount(), 2);
  EXPECT_EQ(controller->CurrentFileName(), Table("ABCDEFG"));
  // Two equal lines, because TOmnVorel::Backup logs kBackupAll whatever kind it was given.
  EXPECT_EQ(Log("ABCDEFG"), std::string(kStamp) + "Backup|All\r\n" + kStamp + "Backup|All\r\n");
  EXPECT_TRUE(window->State().Menu().Enabled("BackupAll"));
}

// With the originals removed the base class's Backup returns false, so the controller opens
// nothing, drops the file name from the caption and sets menu state 1, which disables BackupAll.
TEST_F(BackupCommandTest, ABackupThatRemovedTheBatchLeavesNoBatchOpen) {
  Open("ABCDEFG");
  running.removeFiles = true;
  dialogs.answers["Backup Successful. Do you wish to remove original files?"] = {mrYes};
  commands->BackupAllClick();
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_TRUE(controller->CurrentFileName().empty());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL");
  EXPECT_FALSE(window->State().Menu().Enabled("BackupAll"));
  EXPECT_FALSE(fs::exists(data() / "ABCDEFG.DBF"));
  EXPECT_EQ(EntryNames(backup() / "ABCDEFG.EBK").size(), 7u);
}

// The renaming happens inside the archive: ABCDEFGA.DBF travels as ZA09001A.DBF, its suffix A
// kept.
TEST_F(BackupCommandTest, TheShipmentUnderTheCentralOfficeName) {
  Open("ABCDEFG");
  const auto before = Folder(data());
  commands->BackupZORNClick();
  EXPECT_EQ(EntryNames(backup() / "ZA09001.OMN"),
            (Texts{"ZA09001.CDX", "ZA09001.DBF", "ZA09001.FPT", "ZA09001.HDR", "ZA09001A.CDX", "ZA09001A.DBF",
                   "ZA09001A.FPT"}));
  EXPECT_EQ(dialogs.texts, Texts{"Backup to ZORN successful"});
  // The batch kept its names and bytes (its action log has the new line) and is open again as
  // itself.
  auto after = Folder(data());
  // The earlier snapshot held no log: the last check finds the shipment's line alone in it.
  after.erase("ABCDEFG.EEL");
  EXPECT_EQ(after, before);
  EXPECT_EQ(controller->CurrentFileName(), Table("ABCDEFG"));
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(Log("ABCDEFG"), std::string(kStamp) + "Backup|To ZORN\r\n");
}

// Each refusal comes before CloseDatabase, so the batch stays open under its own name.
TEST_F(BackupCommandTest, ShipmentsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"another batch bears the name",
       [this] { testing_support::MakeFixtureBatch(data(), "ZA09001", {{"000009", "FALL", ""}}, kHeader); },
       kZornRenameFailedMessage},
      {"the header lacks its shipment number", [] { current_header_copy.shipment.Clear(); }, kZornRenameFailedMessage},
      {"no state table", [this] { fs::remove(tables() / "States03.txt"); }, kStatesMissingMessage},
  };
  // The first case's ZA09001 batch remains for the other two, which BuildZornFileName refuses
  // before the search for a namesake. With the shipment number cleared the name comes out as ZA09,
  // four characters instead of seven.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open("ABCDEFG");
    dialogs.texts.clear();
    // Runs after Open, because opening the batch fills current_header_copy again and would undo
    // the cleared field.
    c.arrange();
    EXPECT_FALSE(controller->BackupToCentral());
    EXPECT_EQ(dialogs.texts, Texts{c.message});
    EXPECT_TRUE(fs::is_empty(backup()));
    EXPECT_TRUE(controller->FileIsOpen());
    EXPECT_EQ(controller->CurrentFileName(), Table("ABCDEFG"));
    ASSERT_TRUE(WriteFileAtomically(tables() / "States03.txt", "ZA0151Zarland\r\n"));
  }
  EXPECT_EQ(controller->BuildZornFileName(Table("NOTHERE")), "");
  EXPECT_EQ(dialogs.texts.back(), kFileNotFoundMessage);
}

TEST_F(BackupCommandTest, RestoreOpensTheRestoredBatch) {
  Open("ABCDEFG");
  commands->BackupAllClick();
  commands->BackupZORNClick();
  commands->FileCloseClick();
  // The action log, .EEL, is left in place, so it still has its earlier lines after the restore;
  // hence the search for one line below instead of a full comparison.
  for (const char* kind : {".DBF", ".CDX", ".FPT", ".HDR", "A.DBF", "A.CDX", "A.FPT"}) {
    fs::remove(data() / ("ABCDEFG" + std::string(kind)));
  }
  dialogs.texts.clear();
  // Cancelled: nothing to restore, no batch.
  running.openAnswers.push_back(std::nullopt);
  commands->BackupRestoreClick();
  EXPECT_EQ(dialogs.texts, Texts{kNoDatabaseToRestoreMessage});
  EXPECT_FALSE(controller->FileIsOpen());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL");
  // The full backup.
  running.openAnswers.push_back((backup() / "ABCDEFG.EBK").string());
  commands->BackupRestoreClick();
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->LiveCertificateCount(), 2);
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Table("ABCDEFG"));
  EXPECT_NE(Log("ABCDEFG").find("File|Restore\r\n"), std::string::npos);
  // The shipment, which opens under its central-office name; the open batch stays open when
  // the restore is cancelled.
  running.openAnswers.push_back((backup() / "ZA09001.OMN").string());
  commands->BackupRestoreClick();
  // Restore takes the batch name from the archive's: ZA09001.OMN gives ZA09001.DBF, although
  // ABCDEFG was open until then.
  EXPECT_EQ(controller->CurrentFileName(), Table("ZA09001"));
  EXPECT_EQ(controller->LiveCertificateCount(), 2);
  running.openAnswers.push_back(std::nullopt);
  commands->BackupRestoreClick();
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->CurrentFileName(), Table("ZA09001"));
  EXPECT_EQ(dialogs.texts, (Texts{kNoDatabaseToRestoreMessage, kRestoredMessage, kRestoredMessage,
                                  kNoDatabaseToRestoreMessage}));
  // The open batch itself is held by its tables: the restore refuses it and it stays open.
  dialogs.texts.clear();
  // Agreeing to overwrite leaves the open tables, not this question, as the ground for the
  // refusal.
  dialogs.answers["Overwrite"] = {mrOk};
  running.openAnswers.push_back((backup() / "ZA09001.OMN").string());
  commands->BackupRestoreClick();
  ASSERT_EQ(dialogs.texts.size(), 2u);
  EXPECT_NE(dialogs.texts[0].find("ZA09001"), std::string::npos) << dialogs.texts[0];
  EXPECT_EQ(dialogs.texts[1], kNoDatabaseToRestoreMessage);
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->LiveCertificateCount(), 2);
}

TEST_F(BackupCommandTest, ExportCoderStatisticsThroughTheFloppyChoice) {
  const fs::path stick = dir.path() / "media" / "STICK";
  fs::create_directories(stick);
  // This source and the dialog runner outlive the test object, so both are reset at the end to
  // keep them from later tests.
  SetRemovableFolderSource([stick] { return std::vector<fs::path>{stick}; });
  SetCoderStatsDialogRunner([](TCoderStatsDlgRules& rules) {
    rules.beginText = "03/01/2010";
    rules.endText = "03/31/2010";
    return int(mrOk);
  });
  {
    // The block closes the time table and ends its engine before the export runs.
    xbase::Code4 code;
    TVorelFile file(code, data(), kTimeFile);
    ASSERT_EQ(file.CreateTimeFile(data() / kCoderTimeTableName), 0);
    ASSERT_EQ(file.AppendTimeRow("CODER1", "03/01/10", 3, 'A', 30, 3), 0);
    file.CloseTimeFile();
  }
  commands->ExportCoderStatistics1Click();
  EXPECT_TRUE(fs::exists(stick / kCoderTimeTableName));
  EXPECT_EQ(dialogs.texts, Texts{kExportDone});
  SetCoderStatsDialogRunner({});
  SetRemovableFolderSource({});
}

}  // namespace
}  // namespace plox
