/*
 * Runs TVorelBase against real files in a test folder, with the message boxes and shared dialogs
 * replaced by fakes. A test plans the answers in the fakes, calls a command, and then compares the
 * requests the fakes recorded, the controller's state and the files on disk. TestController
 * supplies the overrides that the base commands call back into, and BaseTest prepares the folders,
 * the settings file and a controller whose section is loaded and applied.
 */
#include "common/base/clsVorelBase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A controller in the manner of the data-entry one: its file kind is the certificate table.
class TestController : public TVorelBase {
 public:
  explicit TestController(const fs::path& folder) : TVorelBase(folder) {
    SetAppName("OmniVOREL");
    SetProductName("OmniVOREL for Windows");
    SetVersion("2010.10");
  }
  // InitialDir follows DataPath, so a test steers the folder comparison in FileOpen through
  // SetDataPath. The title set here differs from "Open", which lets a test see that FileOpen
  // replaces it.
  void GetFileSpec(TFileCmDlgInfo& info, int) override {
    info.InitialDir = DataPath();
    info.Title = "OmniVOREL";
    info.FileName.clear();
    info.DefaultExt = "*.dbf";
    info.Filter = "OmniVOREL (*.dbf)|???????.dbf";
  }
  bool FileClose() override {
    // The count shows whether a command closed the file. Clearing the flag matters too: the base
    // FileOpen goes on only when the file no longer counts as open.
    ++closes;
    SetFileOpen(false);
    return true;
  }
  bool FileOpen() override {
    // Records the flag on entry. The optional stays empty when FileOpen is not reached, so a test
    // can tell "not called" from "called without the flag".
    openedWhileReopening = OpeningLastFile();
    return TVorelBase::FileOpen();
  }
  int closes = 0;
  std::optional<bool> openedWhileReopening;
};

class BaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // May run again on the same folder: create_directory accepts an existing one, and WriteText
    // replaces the old content.
    for (const char* sub : {"Data", "Other", "Tables", "Backup"}) fs::create_directory(dir / sub);
    // A size of 1234 bytes makes the listing show a thousands separator.
    WriteText(dir / "Tables" / "BBD.DBF", std::string(1234, 'x'));
    WriteText(dir / "Data" / "ABCDEFG.DBF", "");
    // The other section has its own DataPath, so reading the wrong section would show up in the
    // folder checks.
    WriteText(Ini(), "[Quil]\r\nDataPath=/q\r\n[OmniVOREL]\r\nDataPath=" + Data() + "\r\nTablePath=" + Sub("Tables") +
                         "\r\nAutoOpenLastFileOpened=true\r\nLastFileOpened=" + Data() + "/ABCDEFG.DBF\r\n");
  }
  std::unique_ptr<TestController> Controller() {
    auto c = std::make_unique<TestController>(dir.path());
    // The title is the section name, set in the constructor. Loading must come before
    // ApplyOptions, which only copies what the settings object holds.
    EXPECT_TRUE(c->GetOptions().LoadSection(c->GetTitle()));
    c->ApplyOptions();
    return c;
  }
  fs::path Ini() const { return dir / "PLOX2003.INI"; }
  std::string Sub(const char* name) const { return (dir / name).string(); }
  std::string Data() const { return Sub("Data"); }

  // Members are destroyed in reverse order, so each scoped object goes before the fake it was
  // given, and the folder outlasts them all.
  TestFolder dir;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scopedDialogs{dialogs};
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared{shared};
};

TEST_F(BaseTest, ConstructionDefaults) {
  // A plain base object with no section loaded, so the checks see the values the members start
  // with.
  TVorelBase base(dir.path());
  EXPECT_EQ(base.GetTitle(), "Base class does not implement this!");
  EXPECT_EQ(base.ProductName(), "-Not-Set-");
  EXPECT_EQ(base.Version(), "-Not-Set-");
  EXPECT_FALSE(base.AutoOpenLastFileOpened());
  EXPECT_TRUE(base.MultipleCauseActive());
  EXPECT_EQ(base.FileDlgInfo().Title, "Open File");
  EXPECT_EQ(base.GetOptions().SettingsPath(), dir / "PLOX2003.INI");
  EXPECT_EQ(shared.utilitiesCreated, 1);
  TFileCmDlgInfo info;
  base.GetFileSpec(info, 3);
  EXPECT_EQ(info.FileName, "UnImplemented in Base Class");
  EXPECT_EQ(dialogs.Texts(), Lines{"AFiletype = 3"});
  EXPECT_FALSE(base.FileClose());
  EXPECT_FALSE(base.SequenceCheck());
}

TEST_F(BaseTest, FileOpenFlows) {
  const std::string kStillOpen = "The File " + Data() + "/ABCDEFG.DBF is still open, close it?";
  const std::string kChange = "Opening file will change default directory.\nDo you wish to do this?";
  struct Case {
    const char* what;
    bool fileOpen;
    std::string dataPath;                // the controller's DataPath, the dialog's InitialDir
    std::optional<std::string> chosen;  // nothing: Cancel
    std::vector<int> answers;           // Yes/No answers to the questions, in order
    bool result;
    Lines questions;
    bool dialogShown;
    std::string current;  // current file name afterwards
    std::string memData;  // DataPath afterwards, in memory
    std::string newData;  // DataPath afterwards, in the settings file
  };
  const std::string was = Data() + "/ABCDEFG.DBF";
  // The letter-case row passes without a question because the folders match in upper case. The row
  // with the trailing separator asks, and its DataPath then loses that separator, since the chosen
  // folder replaces it. In the root row "/" is set in memory alone, so the settings file keeps the
  // Data folder.
  const Case cases[] = {
      {"open file, No to the close question", true, Data(), Data() + "/ABCDEFG.DBF", {mrNo}, false, {kStillOpen}, false, was,
       Data(), Data()},
      {"open file, Yes closes it first", true, Data(), Data() + "/ABCDEFG.DBF", {mrYes}, true, {kStillOpen}, true,
       Data() + "/ABCDEFG.DBF", Data(), Data()},
      {"cancelled dialog", false, Data(), std::nullopt, {}, false, {}, true, was, Data(), Data()},
      {"same folder in another letter case", false, Data(), Sub("DATA") + "/abcdefg.dbf", {}, true, {}, true,
       Sub("DATA") + "/ABCDEFG.DBF", Data(), Data()},
      {"initial folder ending in a separator asks", false, Data() + "/", Data() + "/abcdefg.dbf", {mrYes}, true, {kChange},
       true, Data() + "/abcdefg.dbf", Data(), Data()},
      {"the root keeps its separator", false, "/", "/abcdefg.dbf", {}, true, {}, true, "/ABCDEFG.DBF", "/", Data()},
      {"another folder, Yes", false, Data(), Sub("Other") + "/xyz1234.dbf", {mrYes}, true, {kChange}, true,
       Sub("Other") + "/xyz1234.dbf", Sub("Other"), Sub("Other")},
      {"another folder, No", false, Data(), Sub("Other") + "/xyz1234.dbf", {mrNo}, false, {kChange}, true, was, Data(),
       Data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A row that agrees to the new folder changes the settings file, so each row starts from a
    // fresh one; the records in the fakes are cleared for the same reason.
    SetUp();
    dialogs.requests.clear();
    shared.openRequests.clear();
    auto controller = Controller();
    controller->SetCurrentFileName(was);
    controller->SetFileOpen(c.fileOpen);
    controller->SetDataPath(c.dataPath);
    for (int a : c.answers) dialogs.Plan(a);
    shared.openAnswers = {c.chosen};

    EXPECT_EQ(controller->FileOpen(), c.result);
    EXPECT_EQ(dialogs.Texts(), c.questions);
    // One close is expected only when a file was open and the answer was Yes; in the rows without
    // an open file, Yes belongs to the folder question.
    EXPECT_EQ(controller->closes, c.fileOpen && c.answers == std::vector<int>{mrYes} ? 1 : 0);
    // Answering No to the close question must end the command before the dialog is shown.
    ASSERT_EQ(shared.openRequests.size(), c.dialogShown ? 1u : 0u);
    if (c.dialogShown) {
      EXPECT_EQ(shared.openRequests[0].Title, "Open");
      EXPECT_EQ(shared.openRequests[0].InitialDir, c.dataPath);
    }
    EXPECT_EQ(controller->CurrentFileName(), c.current);
    EXPECT_EQ(controller->DataPath(), c.memData);
    // A new options object reads the file, so this checks what was stored and not what the
    // controller holds in memory.
    TVorelOptions stored(dir / "PLOX2003.ini", dir.path());
    stored.LoadSection("OmniVOREL");
    EXPECT_EQ(stored.GetDataPath(), c.newData);
  }
}

TEST_F(BaseTest, FileNewRefusesWrongLengthsUntilCancel) {
  auto controller = Controller();
  controller->SetCurrentFileName("KEPT");
  // Six characters are refused and the second showing is cancelled: two showings, one message, and
  // the old name stays.
  shared.newFileAnswers = {{mrOk, "ABCDEF"}, {mrCancel, ""}};
  EXPECT_FALSE(controller->FileNew());
  EXPECT_EQ(shared.newFileShown, 2);
  EXPECT_EQ(dialogs.Texts(), Lines{"File Name must be EXACTLY 7 characters."});
  EXPECT_EQ(controller->CurrentFileName(), "KEPT");

  dialogs.requests.clear();
  shared.newFileAnswers = {{mrOk, "AB/DEFG"}, {mrOk, "abcdefg"}};  // a separator is no name
  EXPECT_TRUE(controller->FileNew());
  EXPECT_EQ(dialogs.Texts(), Lines{"File Name must be EXACTLY 7 characters."});
  // The name is upper-cased, but the kind keeps the letters of the "*.dbf" it is cut from.
  EXPECT_EQ(controller->CurrentFileName(), "ABCDEFG.dbf");

  controller->SetFileOpen(true);
  dialogs.requests.clear();
  // No must end the command before anything is closed, so the question is the one request and the
  // close count stays 0.
  dialogs.Plan(mrNo);
  EXPECT_FALSE(controller->FileNew());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].text, "The File ABCDEFG.dbf is still open. Close it?");
  EXPECT_EQ(dialogs.requests[0].caption, "Close File: ABCDEFG.dbf");
  EXPECT_EQ(dialogs.requests[0].type, DlgType::Confirmation);
  EXPECT_EQ(dialogs.requests[0].buttons, mbYes | mbNo);
  EXPECT_EQ(controller->closes, 0);
}

TEST_F(BaseTest, BackupCentralAndRestore) {
  auto controller = Controller();
  controller->SetCurrentFileName(Data() + "/abcdefg.DBF");  // the file is found whatever its case
  TBackupInfo& info = controller->BackupInfo();
  // Assigned through the reference, so the controller's own description changes. The values follow
  // the field order of TBackupInfo, with the batch name last.
  info = {Sub("Backup"), "ABCDEFG.DBF", Data(), Sub("Backup"), ".EFB", "ABCDEFG.DBF"};

  shared.removeFilesChecked = true;
  EXPECT_TRUE(controller->Backup());
  ASSERT_EQ(shared.backups.size(), 1u);
  const auto& first = shared.backups[0];
  // The mode recorded by the fake tells which kind of run was asked for: 0 for the backup, 1 for
  // the central office and 2 for the restore.
  EXPECT_EQ(first.mode, 0);
  EXPECT_EQ(first.caption, "Special backup Dialog");
  EXPECT_EQ(first.backupPath, Sub("Backup"));
  EXPECT_EQ(first.sourcePath, Data());
  EXPECT_EQ(first.batchFileName, "");  // only the central-office backup gets it
  EXPECT_TRUE(controller->RemoveFiles());

  // The backup removed the batch: the current name goes and the answer is false.
  info.Kind = ".EBK";
  // Deletes the batch while the dialog is up, so the file check after it finds nothing.
  shared.onBackupShown = [&] { fs::remove(dir / "Data" / "ABCDEFG.DBF"); };
  EXPECT_FALSE(controller->Backup());
  EXPECT_EQ(shared.backups[1].caption, "Backup Dialog");
  EXPECT_EQ(controller->CurrentFileName(), "");
  shared.onBackupShown = nullptr;

  shared.backupResult = mrNone;  // closed without a result: the box does not count
  controller->Backup();
  EXPECT_FALSE(controller->RemoveFiles());
  EXPECT_FALSE(controller->BackupToCentral());
  // Cancel is still a result: BackupToCentral answers false for mrNone alone.
  shared.backupResult = mrCancel;
  EXPECT_TRUE(controller->BackupToCentral());
  const auto& central = shared.backups.back();
  EXPECT_EQ(central.mode, 1);
  EXPECT_FALSE(central.removeFilesVisible);
  EXPECT_EQ(central.batchFileName, "ABCDEFG.DBF");
  EXPECT_EQ(central.caption, "");

  info.Kind = "*.EBK";
  // The planned answer is a full path; the controller should keep just the file name of it.
  shared.restoreAnswer = Sub("Backup") + "/ABCDEFG.EBK";
  EXPECT_TRUE(controller->Restore());
  EXPECT_EQ(shared.backups.back().mode, 2);
  EXPECT_TRUE(shared.backups.back().restoreRun);
  // The restore goes through RunRestore, not ShowModal.
  EXPECT_FALSE(shared.backups.back().shown);
  EXPECT_EQ(info.FileName, "ABCDEFG.EBK");
  // With no archive to restore, the name left by the previous run must be emptied.
  shared.restoreAnswer.reset();
  EXPECT_FALSE(controller->Restore());
  EXPECT_EQ(info.FileName, "");
}

TEST_F(BaseTest, TableListingOfTheTableFolder) {
  fs::create_directory(dir / "Tables" / "Old");
  // An empty file checks how a size of 0 is laid out and gives the totals a second file.
  WriteText(dir / "Tables" / "ern.dbf", "");
  struct Case {
    const char* section;
    const char* kind;  // nothing written when empty
  };
  // OmniVOREL comes last on purpose: each round removes the earlier listings, and the checks after
  // the loop read its .TBO file.
  const Case cases[] = {{"VOREL200", ".TBV"}, {"Quil", ".TBQ"}, {"DKVOREL", ""}, {"OmniVOREL", ".TBO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    for (const char* k : {".TBO", ".TBV", ".TBQ"}) fs::remove(dir / "Data" / ("ABCDEFG" + std::string(k)));
    TestController controller(dir.path());
    controller.GetOptions().SetCriticalTable("BBD.DBF");
    controller.GetOptions().LoadSection(c.section);
    controller.ApplyOptions();
    controller.SetCurrentFileName(Data() + "/ABCDEFG.DBF");
    // True for DKVOREL as well, although no listing is written for it.
    EXPECT_TRUE(controller.WriteTableListing());
    for (const char* k : {".TBO", ".TBV", ".TBQ"}) {
      EXPECT_EQ(fs::exists(dir / "Data" / ("ABCDEFG" + std::string(k))), std::string(k) == c.kind) << k;
    }
  }
  const std::string listing = FileBytes(dir / "Data" / "ABCDEFG.TBO");
  EXPECT_EQ(listing.rfind(" Directory of " + Sub("Tables") + "\r\n\r\n", 0), 0u);
  // The size is right-aligned in 18 characters: 13 spaces and the five of "1,234" here, 17 spaces
  // and "0" for the empty file. Date and time are matched by their shape, as they change with each
  // run.
  const std::regex file(R"(\r\n\d\d/\d\d/\d{4}  \d\d:\d\d [AP]M {13}1,234 BBD\.DBF\r\n)");
  const std::regex empty(R"(\r\n\d\d/\d\d/\d{4}  \d\d:\d\d [AP]M {17}0 ern\.dbf\r\n)");
  const std::regex folder(R"(\r\n\d\d/\d\d/\d{4}  \d\d:\d\d [AP]M    <DIR>          Old\r\n)");
  EXPECT_TRUE(std::regex_search(listing, file)) << listing;
  EXPECT_TRUE(std::regex_search(listing, empty)) << listing;
  EXPECT_TRUE(std::regex_search(listing, folder)) << listing;
  EXPECT_LT(listing.find("BBD.DBF"), listing.find("ern.dbf"));
  // The folder Old is not counted as a file and adds no bytes: two files, 1234 + 0.
  EXPECT_NE(listing.find("               2 File(s)          1,234 bytes\r\n"), std::string::npos) << listing;

  // An earlier listing in other letters is replaced, not joined by a second file.
  fs::rename(dir / "Data" / "ABCDEFG.TBO", dir / "Data" / "abcdefg.tbo");
  TestController controller(dir.path());
  controller.GetOptions().LoadSection("OmniVOREL");
  controller.ApplyOptions();
  controller.SetCurrentFileName(Data() + "/ABCDEFG.DBF");
  // Makes the new listing differ from the earlier one, so the last check would fail if the old
  // file had been left as it was.
  fs::remove(dir / "Tables" / "ern.dbf");
  EXPECT_TRUE(controller.WriteTableListing());
  EXPECT_FALSE(fs::exists(dir / "Data" / "ABCDEFG.TBO"));
  EXPECT_EQ(FileBytes(dir / "Data" / "abcdefg.tbo").find("ern.dbf"), std::string::npos);
}

TEST_F(BaseTest, AboutReportOptionsAndAutoOpen) {
  auto controller = Controller();
  controller->ShowAbout();
  ASSERT_EQ(shared.abouts.size(), 1u);
  EXPECT_EQ(shared.abouts[0].caption, "About OmniVOREL for Windows");
  EXPECT_EQ(shared.abouts[0].version, "2010.10");

  shared.reportResult = mrCancel;
  EXPECT_EQ(controller->ViewReport(Data() + "/ABCDEFG.EER"), mrCancel);
  EXPECT_EQ(shared.reports[0].file, Data() + "/ABCDEFG.EER");
  EXPECT_EQ(shared.reports[0].caption, "Viewing File: " + Data() + "/ABCDEFG.EER");

  // Plays the user's change in the options dialog. The check of DataPath covers the applying of
  // the settings, and the check of the file covers the saving.
  shared.optionsEdit = [&](FakeSharedDialogs::OptionsValues& v) { v.dataPath = Sub("Other"); };
  EXPECT_TRUE(controller->EditOptions());
  EXPECT_EQ(controller->DataPath(), Sub("Other"));
  EXPECT_NE(FileBytes(Ini()).find("DataPath=" + Sub("Other") + "\r\n"), std::string::npos);

  // The dialog is cancelled, so the command answers false; the flag must still have been set
  // inside FileOpen and be cleared afterwards.
  shared.openAnswers = {std::nullopt};
  EXPECT_TRUE(controller->AutoOpenLastFileOpened());
  EXPECT_FALSE(controller->AutoOpenLastFile());
  EXPECT_EQ(controller->openedWhileReopening, true);
  EXPECT_FALSE(controller->OpeningLastFile());

  TestController unloaded(dir.path());  // settings not loaded: nothing is opened
  EXPECT_FALSE(unloaded.AutoOpenLastFile());
  EXPECT_FALSE(unloaded.openedWhileReopening.has_value());
}

TEST_F(BaseTest, DestructorSavesChangedSettings) {
  {
    auto controller = Controller();
    // Changes a setting without saving it, so the write is left to the destructor at the end of
    // this block.
    controller->GetOptions().SetLastFileOpened("");
  }
  EXPECT_NE(FileBytes(Ini()).find("LastFileOpened=Empty\r\n"), std::string::npos);
  // The second controller loads its section and changes nothing, so its destructor must leave the
  // file the same byte for byte.
  const std::string before = FileBytes(Ini());
  { auto controller = Controller(); }
  EXPECT_EQ(FileBytes(Ini()), before);
}

}  // namespace
}  // namespace plox
