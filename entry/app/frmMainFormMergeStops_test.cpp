// The main window's merges, backups and restore under each stop an operator or the system has,
// offscreen, with the program's own dialogs, each command chosen from its menu: Esc on the
// command's dialog, the close box during the command (answered Yes), and an end signal (SIGTERM,
// a logout) at certificate or file k. A stop that a Part describes (Esc) keeps its result and
// message; a stop by the end of the session stops the command with nothing of it left, keeps
// every earlier file whole, says how far it got where someone may read it (the unattended seam
// after a signal) and in the action log, and nothing after it says the command was done.
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ProgramEnd.h"
#include "common/base/ScriptedDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/dlgBackup.h"
#include "common/dialogs/dlgNewFileQuery.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/platform/atomic_file.h"
#include "common/platform/zip_archive.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/OmnVorelWindow_test.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsHeaderChecks.h"
#include "entry/app/clsMainWindowState.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing::ModalDriver;
using testing::WaitFor;
using testing_support::MakeFixtureBatch;
using testing_support::OmnVorelWindow;
using testing_support::PickerScript;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedPicker;
using testing_support::TableCauses;
using Texts = std::vector<std::string>;

constexpr const char* kStates = "ZA0151Zarland\r\n";
// Shipment 001, data year 2009, state ZA: the central-office name ZA09001.
constexpr const char* kHeader = "001\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";
constexpr const char* kStamp = "03/18/2010, 02:07:45 PM  --  ";

class MainWindowStopTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    for (const auto& folder : {program(), data(), tables(), backup()}) fs::create_directories(folder);
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.ini",
                                    "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nBackupPath=" + backup().string() +
                                        "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
    CopySampleTables(kStates);
    MakeFixtureBatch(data(), "BATCHAA", {{"000001", "A ONE", "A ONE EXTRA"}, {"000123", "A SHARED", "A SHARED EXTRA"}},
                     kHeader);
    MakeFixtureBatch(data(), "BATCHBB", {{"000123", "B SHARED"}, {"000200", "B TWO", "B TWO EXTRA"}, {"000300", "B THREE"}},
                     kHeader);
    MakeFixtureBatch(data(), "ABCDEFG", {{"000001", "HEART ATTACK", "CANCER"}, {"000002", "STROKE", ""}}, kHeader);
    ASSERT_TRUE(WriteFileAtomically(backup() / "ABCDEFG.EBK", "the earlier archive"));
    p = std::make_unique<OmnVorelWindow>(program());
    p->controller.SetActionLogClock([] { return LocalDateTime{2010, 3, 18, 14, 7, 45}; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p->form));
    dialogs.texts.clear();  // what the start said of its tables
    // Merge Multiple's choice of batches and its header, as the operator would make them.
    SetMergeFilesDlgFactory([this] { return std::make_unique<ScriptedPicker>(picker); });
    SetHeaderDialogRunner([](const HeaderDialogRequest& request) {
      return testing_support::AcceptHeader(request, kStates, "001");
    });
    dialogs.answers[kExitQuestion] = {mrYes};
  }
  void TearDown() override {
    SetUserDialogs(&dialogs);
    p.reset();
    ClearProgramEndRequest();
    ControllerTest::TearDown();
  }

  fs::path backup() const { return dir.path() / "backup"; }
  fs::path Table(const std::string& batch) const { return data() / (batch + ".DBF"); }
  std::string Log(const std::string& batch) const { return FileBytes(data() / (batch + ".EEL")); }
  void Open(const std::string& batch) {
    p->Open(Table(batch));
    p->form.UpdateCaption(Table(batch).string());
  }
  // The end signals watched as at start-up, an end from outside answered by `unattended`.
  void WatchEndSignals() {
    p->form.ProgramEnd().SetUnattendedHook([this] { SetUserDialogs(&unattended); });
    ASSERT_TRUE(p->form.ProgramEnd().Watch());
  }
  // The close box of the main window, as the window manager sends it.
  void CloseBox() { p->form.windowHandle()->close(); }
  bool WindowClosed() { return WaitFor([&] { return !p->form.isVisible(); }); }
  // The backup dialog the program makes, told at each file it packs or unpacks.
  void OnEachFile(std::function<void(std::size_t)> hook, std::function<bool(TFileCmDlgInfo&)> openDialog = {}) {
    p->sharedDialogs.Factory().SetBackupDlgMaker([hook, openDialog](QWidget* owner) {
      auto dialog = std::make_unique<TBackupDlg>(owner);
      dialog->Operations().SetFileHook(hook);
      if (openDialog) dialog->Operations().SetOpenDialog(openDialog);
      return dialog;
    });
  }
  // The files of the batch that a backup of it packs.
  int BatchFileCount(const std::string& batch) const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(data())) count += entry.path().filename().string().rfind(batch, 0) == 0;
    return count;
  }

  std::unique_ptr<OmnVorelWindow> p;
  PickerScript picker;
  ScriptedDialogs unattended;
};

// ---- the merges -------------------------------------------------------------------------------

// The new batch's name typed into the program's own name dialog.
ModalDriver::Step NameTheNewBatch(const char* name) {
  return [name](QWidget* shown) {
    auto* dialog = dynamic_cast<TNewFileQuery*>(shown);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->NewFileName(), name);
    QTest::keyClick(dialog->NewFileName(), Qt::Key_Return);
  };
}

// A file chosen in the program's open dialog by its path, or the dialog closed with Esc.
ModalDriver::Step ChooseFile(const fs::path& path) {
  return [path](QWidget* shown) {
    auto* dialog = qobject_cast<QFileDialog*>(shown);
    ASSERT_NE(dialog, nullptr);
    if (path.empty()) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      return;
    }
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path.string()));
    QTest::keyClick(name, Qt::Key_Return);
  };
}

TEST_F(MainWindowStopTest, EscOnTheMergesDialogsMergesNothing) {
  const auto a = TableCauses(data(), "BATCHAA.DBF"), b = TableCauses(data(), "BATCHBB.DBF");
  {
    // Merge Multiple: Esc on the name of the new batch.
    ModalDriver driver;
    driver.Then([](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    p->Choose("FileMerge");
  }
  EXPECT_EQ(dialogs.texts, Texts{kMergeNotDoneText});
  {
    // Merge File Into Open File: Esc on the choice of the batch to merge.
    Open("BATCHAA");
    dialogs.texts.clear();
    ModalDriver driver;
    driver.Then(ChooseFile({}));
    p->Choose("MergeF2F");
  }
  EXPECT_EQ(dialogs.texts, (Texts{kNoMergeFileMessage, kMergeNotDoneText}));
  EXPECT_TRUE(p->controller.FileIsOpen());
  EXPECT_TRUE(p->form.isVisible());
  p->controller.FileClose();
  EXPECT_EQ(TableCauses(data(), "BATCHAA.DBF"), a);
  EXPECT_EQ(TableCauses(data(), "BATCHBB.DBF"), b);
  EXPECT_FALSE(fs::exists(data() / "BATCHAA.MLF"));
}

// The close box answered Yes, or an end signal, while the merge runs: it stops at the next
// certificate, makes no batch and changes none, says how far it got (to the operator after the
// close box, on the unattended seam after a signal) and puts the line into the action log; then
// the window closes.
TEST_F(MainWindowStopTest, TheEndOfTheSessionDuringAMergeMergesNothing) {
  struct Case {
    const char* name;
    bool intoOpen;
    bool signal;
  };
  for (const Case c : {Case{"Merge Multiple, the close box", false, false}, Case{"Merge Multiple, SIGTERM", false, true},
                       Case{"Merge Into, the close box", true, false}, Case{"Merge Into, SIGTERM", true, true}}) {
    SCOPED_TRACE(c.name);
    if (!p) SetUp();
    dialogs.texts.clear();
    unattended.texts.clear();
    if (c.signal) WatchEndSignals();
    const auto a = TableCauses(data(), "BATCHAA.DBF"), aExtra = TableCauses(data(), "BATCHAA" + std::string("A.DBF"));
    const auto b = TableCauses(data(), "BATCHBB.DBF");
    const std::string aLog = FileBytes(data() / "BATCHAA.EEL");
    // The end comes once the first certificate is merged.
    const auto end = [&] {
      if (c.signal) std::raise(SIGTERM);
      else if (c.intoOpen) QTimer::singleShot(0, [&] { CloseBox(); });  // let through between certificates
      else CloseBox();
    };
    std::string stop;
    std::string logLine;
    if (c.intoOpen) {
      Open("BATCHAA");
      dialogs.texts.clear();
      int appends = 0;
      p->controller.SetMergeAppendStep([&](TVorelFile& target, const CertRecord& record) {
        const int added = target.Append(record);
        if (++appends == 1) end();
        return added;
      });
      ModalDriver driver;
      driver.Then(ChooseFile(Table("BATCHBB")));
      p->Choose("MergeF2F");
      stop = "The merge of BATCHBB.DBF into BATCHAA.DBF was stopped by the end of the session after 1 of 3 "
             "certificates; BATCHAA.DBF is as it was before the merge.";
      logLine = "File|Merge_File_Into_Open_File -- stopped by the end of the session after 1 of 3 certificates\r\n";
    } else {
      picker.choose = {"BATCHAA.DBF", "BATCHBB.DBF"};
      int certificates = 0;
      dialogs.onBusyText = [&](const std::string&) {
        if (++certificates == 2) end();
      };
      ModalDriver driver;
      driver.Then(NameTheNewBatch("NEW0001"));
      p->Choose("FileMerge");
      dialogs.onBusyText = {};
      stop = "The merge of the new batch NEW0001 was stopped by the end of the session after 1 certificate; no batch "
             "NEW0001 was made and the chosen batches are as they were.";
      logLine = "File|Merge_Multiple (New File) -- stopped by the end of the session after 1 certificate\r\n";
    }
    EXPECT_TRUE(WindowClosed());
    const Texts told = c.signal ? unattended.texts : dialogs.texts;
    const Texts expected = c.signal ? Texts{stop, kMergeNotDoneText} : Texts{kExitQuestion, stop, kMergeNotDoneText};
    EXPECT_EQ(told, expected);
    if (c.signal) {
      EXPECT_EQ(dialogs.texts, Texts{}) << "nobody is asked";
    }
    EXPECT_EQ(TableCauses(data(), "BATCHAA.DBF"), a);
    EXPECT_EQ(TableCauses(data(), "BATCHAAA.DBF"), aExtra);
    EXPECT_EQ(TableCauses(data(), "BATCHBB.DBF"), b);
    EXPECT_FALSE(fs::exists(Table("NEW0001")));
    EXPECT_FALSE(fs::exists(data() / "BATCHAA.MLF"));
    if (c.intoOpen) {
      const std::string log = Log("BATCHAA");
      EXPECT_EQ(log.substr(0, aLog.size()), aLog);
      EXPECT_NE(log.find(std::string(kStamp) + logLine), std::string::npos) << log;
    } else {
      EXPECT_EQ(Log("NEW0001"), std::string(kStamp) + logLine);
    }
    for (const auto& entry : fs::directory_iterator(data())) {
      EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
    }
    TearDown();
    fs::remove_all(dir.path());
  }
}

// ---- the backups ------------------------------------------------------------------------------

// Esc on the backup dialog backs nothing up and writes the Part's line. The close box answered
// Yes while the dialog waits ends the program once the operator has closed the dialog: nothing
// was written, and the stop is said and logged.
TEST_F(MainWindowStopTest, EscOnTheBackupDialogAndTheCloseBoxWhileItWaits) {
  struct Case {
    const char* action;
    bool closeBoxFirst;
    const char* command;
    const char* line;
  };
  for (const Case c : {Case{"BackupAll", false, "The backup of ABCDEFG", "Backup|All"},
                       Case{"BackupSpecial", true, "The special backup of ABCDEFG", "Backup|All"},
                       Case{"BackupZORN", true, "The backup to ZORN of ABCDEFG", "Backup|To ZORN"}}) {
    SCOPED_TRACE(c.action);
    if (!p) SetUp();
    Open("ABCDEFG");
    dialogs.texts.clear();
    const std::string before = Log("ABCDEFG");
    {
      ModalDriver driver;
      driver.Then([&](QWidget* shown) {
        ASSERT_NE(dynamic_cast<TBackupDlg*>(shown), nullptr);
        if (c.closeBoxFirst) {
          CloseBox();
          QTest::qWait(20);
          EXPECT_TRUE(shown->isVisible()) << "the operator closes the dialog";
        }
        QTest::keyClick(shown, Qt::Key_Escape);
      });
      p->Choose(c.action);
    }
    if (c.closeBoxFirst) {
      EXPECT_TRUE(WindowClosed());
      EXPECT_EQ(dialogs.texts, (Texts{kExitQuestion, std::string(c.command) + " was stopped by the end of the session "
                                                                            "after 0 files; no archive was written."}));
      EXPECT_EQ(Log("ABCDEFG"),
                before + kStamp + c.line + " -- stopped by the end of the session after 0 files\r\n");
    } else {
      EXPECT_EQ(dialogs.texts, Texts{});
      EXPECT_TRUE(p->form.isVisible());
      EXPECT_TRUE(p->controller.FileIsOpen());
      EXPECT_EQ(Log("ABCDEFG"), before + kStamp + c.line + "\r\n");
    }
    EXPECT_EQ(testing_support::FolderNames(backup()), Texts{"ABCDEFG.EBK"});
    EXPECT_EQ(FileBytes(backup() / "ABCDEFG.EBK"), "the earlier archive");
    TearDown();
    fs::remove_all(dir.path());
  }
}

// An end signal while the backup dialog waits closes it unasked: nothing is written, and the
// stop is said and logged. One at file k of the archive stops the archive there: the earlier
// archive keeps its name and bytes and no temporary file is left.
TEST_F(MainWindowStopTest, AnEndSignalDuringABackupWritesNoArchive) {
  struct Case {
    const char* name;
    const char* action;
    long atFile;  // -1: while the dialog waits
    const char* command;
    const char* archive;
    const char* line;
  };
  for (const Case c : {Case{"Backup All, the dialog open", "BackupAll", -1, "The backup of ABCDEFG", "", "Backup|All"},
                       Case{"Backup All at file 2", "BackupAll", 2, "The backup of ABCDEFG",
                            "ABCDEFG.EBK keeps its earlier contents", "Backup|All"},
                       Case{"Backup Special at file 1", "BackupSpecial", 1, "The special backup of ABCDEFG",
                            "ABCDEFG.EFB was not written", "Backup|All"},
                       Case{"Backup To ZORN at file 3", "BackupZORN", 3, "The backup to ZORN of ABCDEFG",
                            "ZA09001.OMN was not written", "Backup|To ZORN"}}) {
    SCOPED_TRACE(c.name);
    if (!p) SetUp();
    unattended.texts.clear();
    WatchEndSignals();
    Open("ABCDEFG");
    dialogs.texts.clear();
    dialogs.answers["File exists already"] = {mrYes};
    const std::string before = Log("ABCDEFG");
    OnEachFile([&](std::size_t done) {
      if (static_cast<long>(done) == c.atFile) std::raise(SIGTERM);
    });
    int files = 0;
    {
      ModalDriver driver;
      driver.Then([&](QWidget* shown) {
        auto* dialog = dynamic_cast<TBackupDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        files = BatchFileCount("ABCDEFG");
        if (c.atFile < 0) std::raise(SIGTERM);
        else QTest::mouseClick(dialog->OKBtn(), Qt::LeftButton);
      });
      p->Choose(c.action);
    }
    EXPECT_TRUE(WindowClosed());
    const std::string howFar = c.atFile < 0 ? "0 files" : std::to_string(c.atFile) + " of " + std::to_string(files) + " files";
    const std::string leaves = c.atFile < 0 ? "no archive was written" : c.archive;
    EXPECT_EQ(unattended.texts, Texts{std::string(c.command) + " was stopped by the end of the session after " + howFar +
                                      "; " + leaves + "."});
    // Asked before the signal came: whether the earlier archive of that name is to be replaced.
    const bool replaces = c.atFile >= 0 && std::string(c.action) == "BackupAll";
    EXPECT_EQ(dialogs.texts, replaces ? Texts{"File exists already. Do you wish to replace?"} : Texts{});
    EXPECT_EQ(Log("ABCDEFG"), before + kStamp + c.line + " -- stopped by the end of the session after " + howFar + "\r\n");
    EXPECT_EQ(testing_support::FolderNames(backup()), Texts{"ABCDEFG.EBK"});
    EXPECT_EQ(FileBytes(backup() / "ABCDEFG.EBK"), "the earlier archive");
    EXPECT_EQ(TableCauses(data(), "ABCDEFG.DBF").size(), 2u);
    TearDown();
    fs::remove_all(dir.path());
  }
}

// ---- the restore ------------------------------------------------------------------------------

// The restore from the menu of the window without an open batch: Esc on the choice of the
// archive restores nothing; the close box answered Yes while the choice waits ends the program
// once the operator has closed it, and the stop is said; an end signal at the second file
// unpacked, after the overwrite question was answered OK, replaces nothing in the data folder and
// is logged in the action log of the batch it would have replaced.
TEST_F(MainWindowStopTest, TheRestoreUnderEscTheCloseBoxAndAnEndSignal) {
  enum Stop { kEsc, kCloseBox, kSignalAtFile2 };
  for (const Stop stop : {kEsc, kCloseBox, kSignalAtFile2}) {
    SCOPED_TRACE(stop);
    if (!p) SetUp();
    // A full backup of ABCDEFG in the backup folder, and an older ABCDEFG in the data folder.
    ASSERT_TRUE(WriteZipArchive(backup() / "ABCDEFG.EBK", {{"ABCDEFG.DBF", Table("ABCDEFG")},
                                                          {"ABCDEFG.CDX", data() / "ABCDEFG.CDX"},
                                                          {"ABCDEFG.FPT", data() / "ABCDEFG.FPT"},
                                                          {"ABCDEFG.HDR", data() / "ABCDEFG.HDR"}}));
    for (const auto& entry : fs::directory_iterator(data())) {
      if (entry.path().filename().string().rfind("ABCDEFG", 0) == 0) fs::remove(entry.path());
    }
    MakeFixtureBatch(data(), "ABCDEFG", {{"000001", "OLDER"}}, kHeader);
    const auto older = TableCauses(data(), "ABCDEFG.DBF");
    unattended.texts.clear();
    dialogs.texts.clear();
    const std::string stopped = "The restore of ABCDEFG.EBK was stopped by the end of the session after 2 of 4 files; "
                                "nothing in " + data().string() + " was replaced.";
    if (stop == kSignalAtFile2) {
      WatchEndSignals();
      dialogs.answers["Overwrite"] = {mrOk};
      OnEachFile(
          [](std::size_t done) {
            if (done == 2) std::raise(SIGTERM);
          },
          [this](TFileCmDlgInfo& info) {
            info.FileName = (backup() / "ABCDEFG.EBK").string();
            return true;
          });
      p->Choose("BackupRestore");
    } else {
      ModalDriver driver;
      driver.Then([&](QWidget* shown) {
        if (stop == kCloseBox) {
          CloseBox();
          QTest::qWait(20);
          EXPECT_TRUE(shown->isVisible()) << "the operator closes the dialog";
        }
        ChooseFile({})(shown);
      });
      p->Choose("BackupRestore");
    }
    switch (stop) {
      case kEsc:
        EXPECT_EQ(dialogs.texts, Texts{kNoDatabaseToRestoreMessage});
        EXPECT_TRUE(p->form.isVisible());
        break;
      case kCloseBox:
        EXPECT_TRUE(WindowClosed());
        EXPECT_EQ(dialogs.texts, (Texts{kExitQuestion, "The restore was stopped by the end of the session after 0 files; "
                                                       "nothing in " + data().string() + " was replaced.",
                                        kNoDatabaseToRestoreMessage}));
        break;
      case kSignalAtFile2:
        EXPECT_TRUE(WindowClosed());
        EXPECT_EQ(dialogs.texts, Texts{"Overwrite ABCDEFG?"});
        EXPECT_EQ(unattended.texts, (Texts{stopped, kNoDatabaseToRestoreMessage}));
        EXPECT_EQ(Log("ABCDEFG"),
                  std::string(kStamp) + "File|Restore -- stopped by the end of the session after 2 of 4 files\r\n");
        break;
    }
    EXPECT_FALSE(p->controller.FileIsOpen());
    EXPECT_EQ(TableCauses(data(), "ABCDEFG.DBF"), older);
    for (const auto& entry : fs::directory_iterator(data())) {
      EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
    }
    TearDown();
    fs::remove_all(dir.path());
  }
}

// An end signal while the choice of the archive waits closes it unasked: nothing is restored,
// and the stop is said where someone may read it.
TEST_F(MainWindowStopTest, AnEndSignalWhileTheRestoreChoosesRestoresNothing) {
  WatchEndSignals();
  {
    ModalDriver driver;
    driver.Then([](QWidget*) { std::raise(SIGTERM); });
    p->Choose("BackupRestore");
  }
  EXPECT_TRUE(WindowClosed());
  EXPECT_EQ(dialogs.texts, Texts{});
  EXPECT_EQ(unattended.texts, (Texts{"The restore was stopped by the end of the session after 0 files; nothing in " +
                                         data().string() + " was replaced.",
                                     kNoDatabaseToRestoreMessage}));
}

}  // namespace
}  // namespace plox
