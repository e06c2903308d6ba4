// The coding front end's main window offscreen: its labels, status bar, hidden Cancel button and
// menu; a fixture input opened through File > Open and each built command run from the menu
// against it with the stages over the sample tables (the progress form a recording one); the
// actions shown as the menu state says; the debugging switch key, Esc and the close question.
#include "coding/frontend/frmQuil.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include "coding/frontend/QuilMenu.h"
#include "coding/frontend/clsQuilBatch.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/base/FakeProgressView.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/dlgAbout.h"
#include "common/dialogs/dlgReportVwr.h"
#include "common/dialogs/qtSharedDialogs.h"

namespace plox::quil {
namespace {

using plox::testing::ModalDriver;
using testing::FixtureBatch;
using testing::FrontEndTest;

// Tests declare the TQuil before the window, so at the end of the scope the window is destroyed
// first, while the controller its commands were built on still exists.
class QuilWindowTest : public FrontEndTest {
 protected:
  // An ASSERT inside a helper leaves only the helper: if the window is never exposed, the failure
  // is recorded but the calling test carries on.
  void Show(TQUILFrm& form) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  // Every action as the window shows it: enabled exactly when the menu state shows it.
  void ExpectActionsFollowTheState(TQUILFrm& form) {
    // Compares the window with its own menu state, so it proves that StateChanged was carried
    // through, not that the state is right. That is why the tests also name single items whose
    // setting they expect.
    for (const TMenuItemDef& item : QuilMenuItems()) {
      EXPECT_EQ(form.Action(item.name)->isEnabled(), form.State().Menu().Shown(item.name)) << item.name;
    }
  }
};

TEST_F(QuilWindowTest, TheWindowAsCreated) {
  TQuil controller(program());
  // The default Creation::kNow applies, so the creation handler has already run when the
  // constructor returns.
  TQUILFrm form(controller);
  Show(form);
  EXPECT_EQ(form.objectName(), "QUILFrm");
  EXPECT_EQ(form.windowTitle(), "Quil");
  EXPECT_EQ(form.size(), QSize(586, 385));
  QLabel* title = form.Label("MainFormLabel");
  EXPECT_EQ(title->text(), "QUIL/OBLONIX");
  EXPECT_EQ(title->font().pixelSize(), 64);
  // Reads the family asked for, not the face the system found, so the check also holds on a
  // machine without that font.
  EXPECT_EQ(title->font().families().value(0), "Baskerville Old Face");
  EXPECT_EQ(title->font().styleHint(), QFont::Serif);
  EXPECT_EQ(form.Label("VerLabel")->text(), "Version: 2010.10");
  EXPECT_EQ(form.Label("Buildlbl")->text(), "Build: 1010");
  EXPECT_EQ(form.Label("VerLabel")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  EXPECT_EQ(form.Panel(0)->width(), 400);
  // The clock's panel takes the rest of the bar.
  EXPECT_GE(form.Panel(1)->width(), 50);
  // The right edge must lie within 30 pixels of the bar's end: with a bar 586 wide, beyond 556. A
  // clock panel left at its 50 pixels beside the 400 of the first would stop well short of that.
  EXPECT_GT(form.Panel(1)->geometry().right(), form.statusBar()->width() - 30);
  EXPECT_FALSE(form.Panel(1)->text().isEmpty());
  EXPECT_EQ(form.CancelBtn()->size(), QSize(1, 0));

  // State 0: only what a window without a file offers, and only what is built.
  ExpectActionsFollowTheState(form);
  EXPECT_TRUE(form.Action("FileOpenMnu")->isEnabled());
  EXPECT_TRUE(form.Action("ToolsOptionsMnu")->isEnabled());
  EXPECT_TRUE(form.Action("FileNewMnu")->isEnabled());
  EXPECT_FALSE(form.Action("FileCloseMnu")->isEnabled());
  // RunItem has no handler for this item, and the state keeps it off.
  EXPECT_FALSE(form.Action("HelpIndexMnu")->isEnabled());
  EXPECT_FALSE(form.Action("ProcessMnu")->isEnabled());
  EXPECT_EQ(form.Action("FileOpenMnu")->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(form.Action("FileNewMnu")->shortcut(), QKeySequence(QStringLiteral("Ctrl+F2")));
  EXPECT_EQ(form.Action("FileExitMnu")->shortcut(), QKeySequence(QStringLiteral("Alt+X")));
  EXPECT_EQ(form.Action("EditAllInputMnu")->shortcut(), QKeySequence(Qt::Key_F4));
  EXPECT_EQ(form.Action("FileMnu")->property("helpContext").toInt(), 236);
  EXPECT_EQ(form.Action("ViewUCodesMnu")->property("helpContext").toInt(), 240);
  EXPECT_EQ(form.Action("FileExitMnu")->text(), "E&xit");

  // Opening the Tools menu sets its own context again.
  form.Action("ToolsMnu")->setProperty("helpContext", 0);
  // Sends the signal directly, without popping up the menu. The property was set to 0 just before,
  // so the 42 can only come from the connection made in BuildMenu.
  Q_EMIT form.Menu("ToolsMnu")->aboutToShow();
  EXPECT_EQ(form.Action("ToolsMnu")->property("helpContext").toInt(), 42);
}

// One batch is taken through its stages in order. Each step relies on the files the step before it
// left, and the indexes into shared.reports count the views triggered so far, so a step cannot be
// moved or dropped alone.
TEST_F(QuilWindowTest, AFixtureInputThroughEveryBuiltCommand) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  FakeProgress progress;
  TQuil controller(program());
  TQUILFrm form(controller);
  Show(form);

  // The answer has to be queued first: trigger() runs the command before it returns, and the
  // command asks for the file within that call.
  shared.openAnswers.push_back(file("ABC1234.QIN").string());
  form.Action("FileOpenMnu")->trigger();
  EXPECT_EQ(form.windowTitle().toStdString(), "Quil-" + file("ABC1234.QIN").string());
  ExpectActionsFollowTheState(form);
  EXPECT_TRUE(form.Action("ProcessQUILInputMnu")->isEnabled());
  EXPECT_TRUE(form.Action("ViewQUILInputMnu")->isEnabled());
  // Options belongs to the state without a file; it is triggered at the end, after File > Close.
  EXPECT_FALSE(form.Action("ToolsOptionsMnu")->isEnabled());
  EXPECT_TRUE(form.Action("EditAllInputMnu")->isEnabled());

  // While the stage runs every action is off; afterwards the files decide.
  bool offWhileRunning = true;
  // The cancel callback serves as a probe here: it is called from within the running stage, looks
  // at the window, and returns false so that the stage goes on to its end.
  progress.CancelWhen([&](const FakeProgressRecord&) {
    for (const TMenuItemDef& item : QuilMenuItems()) {
      if (form.Action(item.name)->isEnabled()) offWhileRunning = false;
    }
    // The first panel must carry the running message at each of these looks as well.
    if (form.Panel(0)->text() != "Processing . . . Press ESC to Quit") offWhileRunning = false;
    return false;
  });
  form.Action("ProcessQUILInputMnu")->trigger();
  EXPECT_TRUE(offWhileRunning);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Process Completed."});
  EXPECT_EQ(form.Panel(0)->text(), "");
  // The stage leaves a reject file, and this shows in the menu: viewing the rejects is now on, and
  // processing the input again is off.
  EXPECT_TRUE(exists("ABC1234.QRJ"));
  ExpectActionsFollowTheState(form);
  EXPECT_TRUE(form.Action("ViewQUILRejectsMnu")->isEnabled());
  EXPECT_FALSE(form.Action("ProcessQUILInputMnu")->isEnabled());

  // The order of this list fixes the order of the reports checked below.
  for (const char* view : {"ViewQUILRejectsMnu", "ViewQUILStatsMnu", "ViewQUILInputMnu"}) {
    form.Action(view)->trigger();
  }
  ASSERT_EQ(shared.reports.size(), 3u);
  // The viewer is not given the data files themselves: the rejects appear as .RMS and the input as
  // .RPT.
  EXPECT_EQ(shared.reports[0].file, file("ABC1234.RMS").string());
  EXPECT_EQ(shared.reports[1].file, file("ABC1234.QST").string());
  EXPECT_EQ(shared.reports[2].file, file("ABC1234.RPT").string());

  // The rejects gone, the second stage.
  fs::remove(file("ABC1234.QRJ"));
  // The files were changed behind the window's back, so the menu state has to be worked out again
  // before the next stage is offered.
  form.Commands().UpdateMenuState(kMenuStateFileOpen);
  // Asserted, because trigger() on a disabled action does nothing, and the later checks would then
  // fail for a reason hard to see.
  ASSERT_TRUE(form.Action("ProcessOblonixMnu")->isEnabled());
  // Texts() gathers every message so far; clearing them lets the next check expect exactly one.
  dialogs.requests.clear();
  form.Action("ProcessOblonixMnu")->trigger();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Process Completed."});
  EXPECT_TRUE(exists("ABC1234.OBX"));
  for (const char* view : {"ViewUCodesMnu", "ViewOblonixStatsMnu"}) {
    ASSERT_TRUE(form.Action(view)->isEnabled()) << view;
    form.Action(view)->trigger();
  }
  // Three reports came from the first stage's views, so these two are numbers 3 and 4.
  EXPECT_EQ(shared.reports[3].file, file("ABC1234.OXO").string());
  EXPECT_EQ(shared.reports[4].file, file("ABC1234.OST").string());
  dialogs.requests.clear();
  ASSERT_TRUE(form.Action("RerunOblonixMnu")->isEnabled());
  form.Action("RerunOblonixMnu")->trigger();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Process Completed."});

  // The converter's rejects back and rare causes: the two views of that state.
  WriteRecords("ABC1234.VRJ", FixtureBatch());
  WriteRecords("ABC1234.RAR", FixtureBatch());
  // Both files were just written by the test; the refresh is what makes the menu take notice of
  // them.
  form.Commands().UpdateMenuState(kMenuStateFileOpen);
  for (const char* view : {"ViewVORELRejectsMnu", "ViewRareCausesMnu"}) {
    ASSERT_TRUE(form.Action(view)->isEnabled()) << view;
    form.Action(view)->trigger();
  }
  // The converter's rejects are shown through a .RPT, the same name the input had in report 2.
  EXPECT_EQ(shared.reports[5].file, file("ABC1234.RPT").string());
  EXPECT_EQ(shared.reports[6].file, file("ABC1234.RAR").string());
  EXPECT_FALSE(form.Action("ToolsMnu")->isEnabled());

  form.Action("HelpAboutQUILMnu")->trigger();
  ASSERT_EQ(shared.abouts.size(), 1u);
  EXPECT_EQ(shared.abouts[0].productName, "QUIL for Windows");
  // Without a help file beside the program the contents say so.
  dialogs.requests.clear();
  form.Action("HelpContentsMnu")->trigger();
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("The help file "), std::string::npos);

  form.Action("FileCloseMnu")->trigger();
  EXPECT_EQ(form.windowTitle(), "Quil");
  ExpectActionsFollowTheState(form);
  // With the file closed, Options is available again; with a file open it was off.
  form.Action("ToolsOptionsMnu")->trigger();
  ASSERT_EQ(shared.options.size(), 1u);
  EXPECT_EQ(shared.options[0].program, "Quil");
}

// A batch coded before, whose .QIN has since been replaced, run again in batch mode on a drive
// that fills: the first stage fails, and with its .OIN and .QMS it leaves no .OBX, .OST or .QST of
// the earlier coding. The window opening the batch then offers it as a fresh input, not as coded.
TEST_F(QuilWindowTest, AFailedFirstStageLeavesTheBatchOfferedAsAFreshInput) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  // Leftovers of the earlier coding. The failing run has to remove them, or the menu would take
  // them for current results.
  for (const char* kind : {".OBX", ".OST", ".QST"}) WriteData(std::string("ABC1234") + kind, "EARLIER CODING\r\n");
  {
    // The batch's controller lives only in this block and is gone before the window gets its own.
    TQuil batch(program());
    // Reports zero free bytes for whatever path is asked about, so the first stage fails for want
    // of room and the run ends with the batch-failed code.
    SetFreeSpaceProbe([](const fs::path&) { return 0LL; });
    EXPECT_EQ(RunQuilBatch(batch, {"ABC1234"}), kQuilExitBatchFailed);
  }
  ResetQuilEngine();
  // The first two kinds belong to the failed run, the other three to the earlier coding; none may
  // be left. The .QIN stays, as the window opens it next.
  for (const char* kind : {".OIN", ".QMS", ".OBX", ".OST", ".QST"}) EXPECT_FALSE(exists(std::string("ABC1234") + kind)) << kind;
  TQuil controller(program());
  TQUILFrm form(controller);
  Show(form);
  shared.openAnswers.push_back(file("ABC1234.QIN").string());
  form.Action("FileOpenMnu")->trigger();
  ExpectActionsFollowTheState(form);
  EXPECT_TRUE(form.Action("ProcessQUILInputMnu")->isEnabled());
  // These items depend on results of a coding; one of them still enabled would mean that an old
  // file was taken for a new one.
  for (const char* coded : {"RerunOblonixMnu", "ViewOblonixStatsMnu", "ViewUCodesMnu", "ViewQUILStatsMnu", "BackupOBX1"})
    EXPECT_FALSE(form.Action(coded)->isEnabled()) << coded;
}

// Real dialogs open here in place of the queued answers used elsewhere, so each one needs
// something to operate it and close it.
TEST_F(QuilWindowTest, TheReportViewerAndTheAboutBoxAreTheSharedDialogs) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  WriteData("ABC1234.QST", "QUIL statistics of the fixture\r\n");
  TSharedDialogsSetup sharedDialogs;
  TQuil controller(program());
  TQUILFrm form(controller);
  sharedDialogs.SetMainWindow(&form);
  Show(form);
  {
    // The step must be set up before the command is triggered: the trigger does not return until
    // the modal dialog closes, and it is the step that closes it.
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      auto* dialog = qobject_cast<QFileDialog*>(shown);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Open");
      // This is the object name Qt gives the name box in its own file dialog. A native system
      // dialog has no such child, so the assertion also shows that Qt's dialog is the one in use.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      // Only the bare name is typed, yet the window title checked afterwards holds the full path.
      QTest::keyClicks(name, QStringLiteral("ABC1234.QIN"));
      QTest::keyClick(name, Qt::Key_Return);
    });
    form.Action("FileOpenMnu")->trigger();
  }
  ASSERT_EQ(form.windowTitle().toStdString(), "Quil-" + file("ABC1234.QIN").string());
  // A .QST and no .OIN yet: the menu offers no statistics, the command shows them all the same.
  {
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      auto* viewer = dynamic_cast<TReportViewerDlg*>(shown);
      ASSERT_NE(viewer, nullptr);
      EXPECT_EQ(viewer->windowTitle().toStdString(), "Viewing File: " + file("ABC1234.QST").string());
      EXPECT_TRUE(viewer->RichEdit()->toPlainText().contains("QUIL statistics of the fixture"));
      QTest::mouseClick(viewer->CancelBtn(), Qt::LeftButton);
    });
    // Called directly, because the action is disabled and trigger() would do nothing.
    form.Commands().ViewQUILStatsMnuClick();
  }
  {
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      auto* about = dynamic_cast<TAboutBox*>(shown);
      ASSERT_NE(about, nullptr);
      EXPECT_EQ(about->windowTitle(), "About QUIL for Windows");
      EXPECT_TRUE(about->VersionLbl()->text().contains("2010.10"));
      QTest::mouseClick(about->OKButton(), Qt::LeftButton);
    });
    form.Action("HelpAboutQUILMnu")->trigger();
  }
}

TEST_F(QuilWindowTest, TheToolCommandsFromTheMenu) {
  std::vector<std::string> records = FixtureBatch();
  // Puts a '2' at index 43, the 44th character, of the second record. The undo command below must
  // turn exactly this one into '0'.
  records[1][43] = '2';
  WriteRecords("ABC1234.QIN", records);
  // One coded record: the first input record followed by 146 blanks. Its file is what the copy
  // command and the Oblonix sequence check work on.
  WriteRecords("ABC1234.OBX", {records[0] + std::string(146, ' ')});
  // The copy goes into this directory, so it is made before the command runs.
  fs::create_directories(program() / "Backup");
  TQuil controller(program());
  TQUILFrm form(controller);
  Show(form);
  // With no file the merge and the restore are offered.
  EXPECT_TRUE(form.Action("FileMergeOblonixMnu")->isEnabled());
  EXPECT_TRUE(form.Action("BackupRestoreFromBackupMnu")->isEnabled());
  shared.openAnswers.push_back(file("ABC1234.QIN").string());
  form.Action("FileOpenMnu")->trigger();
  ExpectActionsFollowTheState(form);
  for (const char* name : {"ToolsQUILSequenceCheckMnu", "ToolsOblonixSequenceCheckMnu", "ToolsUndo21", "CopyOBX",
                           "ToolsFilter1"}) {
    EXPECT_TRUE(form.Action(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(form.Action("BackupAllFilesMnu")->isEnabled());

  form.Action("ToolsUndo21")->trigger();
  // Read back from disk rather than from the window, so it shows that the command rewrote the
  // file.
  EXPECT_EQ(testing::SplitLines(bytes("ABC1234.QIN"))[1][43], '0');
  form.Action("CopyOBX")->trigger();
  EXPECT_TRUE(fs::exists(program() / "Backup" / "ABC1234.OBX"));
  shared.sequenceCheckAnswers.push_back({});
  form.Action("ToolsQUILSequenceCheckMnu")->trigger();
  EXPECT_TRUE(exists("ABC1234.ESQ"));
  form.Action("ToolsOblonixSequenceCheckMnu")->trigger();
  // After all four commands the input is still the current file.
  EXPECT_EQ(controller.CurrentFileName(), file("ABC1234.QIN").string());
  // Four commands leave three messages, compared as a whole, so an extra or missing one fails too.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Update Complete", "File Copied to backup directory.",
                                               "Sequence check aborted."}));
}

TEST_F(QuilWindowTest, ShiftCtrl4TurnsTheDebuggingFilesAndColoursTheStatusBar) {
  TQuil controller(program());
  TQUILFrm form(controller);
  Show(form);
  // The standard colour depends on the platform's style, so it is taken from the window before the
  // switch and compared again after switching back.
  const QColor standard = form.statusBar()->palette().color(QPalette::Window);
  // A release without a press is enough, since the window acts on key up. The two switches use
  // both codes IsDebugSwitchKey accepts, first the dollar sign and then the 4.
  QTest::keyRelease(&form, Qt::Key_Dollar, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(controller.DebuggingFlag());
  EXPECT_EQ(form.Panel(0)->text(), "Messages ON");
  EXPECT_EQ(form.statusBar()->palette().color(QPalette::Window), QColor(Qt::red));
  QTest::keyRelease(&form, Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(controller.DebuggingFlag());
  EXPECT_EQ(form.Panel(0)->text(), "Messages OFF");
  EXPECT_EQ(form.statusBar()->palette().color(QPalette::Window), standard);
  // Without Shift the combination does not match: the flag stays off, and the list below still
  // holds two messages, not three.
  QTest::keyRelease(&form, Qt::Key_4, Qt::ControlModifier);
  EXPECT_FALSE(controller.DebuggingFlag());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Debugging message files are turned ON.",
                                               "Debugging message files are turned OFF."}));
}

TEST_F(QuilWindowTest, EscapeAsksToExitAndNoKeepsTheWindow) {
  TQuil controller(program());
  TQUILFrm form(controller);
  Show(form);
  // Planned before the key is sent, because the question is asked and answered within the key
  // event.
  dialogs.Plan(mrNo);
  // Esc runs the whole chain: shortcut, Cancel button, close(), closeEvent. The no makes
  // closeEvent ignore the event, so the window stays visible.
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Are you sure you want to exit?"});
  EXPECT_TRUE(form.isVisible());
  dialogs.Plan(mrYes);
  // Leaves by the other way, the menu item. This time the answer is yes, and the window is hidden.
  form.Action("FileExitMnu")->trigger();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(QuilWindowTest, ARaiseRequestBringsTheWindowBack) {
  TQuil controller(program());
  TQUILFrm form(controller);
  Show(form);
  form.showMinimized();
  // Called directly, as the start-up would for a later start. The count rises by one for each
  // request, whatever state the window was in.
  form.RestoreFromRequest();
  EXPECT_EQ(form.RaiseRequests(), 1);
  EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(form.isVisible());
}

}  // namespace
}  // namespace plox::quil
