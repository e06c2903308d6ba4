// The converter's main window offscreen: a fixture .10N opened through File > Open, Process > All
// Records with stand-in passes, the View items lit by the reports the run left, the .2ST in the
// report viewer, Options and About; the caption, the status bar and the message-file switch key.
#include "converter/app/frmMainForm.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/dlgAbout.h"
#include "common/dialogs/dlgOptions.h"
#include "common/dialogs/dlgReportVwr.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "converter/app/converter_test_support.h"

namespace plox::vorel200 {
namespace {

using plox::testing::ModalDriver;
using testing_support::StandInFirstPass;
using testing_support::StandInScript;
using testing_support::StandInSecondPass;

// Puts FakeUserDialogs in place of real message boxes, so tests plan the answers and read the
// texts. The order of the members matters: messages is declared before scoped, which refers to it,
// and is therefore destroyed after it.
class ConverterWindowTest : public ::testing::Test, public testing_support::ConverterFolders {
 protected:
  FakeUserDialogs messages;
  ScopedUserDialogs scoped{messages};
  StandInScript script;
};

// Follows one batch through a single window: open, process, view a report, close the file, then
// Options and About. Each stage relies on the state the previous one left, so the blocks cannot be
// reordered.
TEST_F(ConverterWindowTest, OpenProcessAndViewTheReports) {
  Make10N("AL10001.10N", 4);
  TSharedDialogsSetup sharedDialogs;
  TVrl100200 controller(program());
  controller.SetPasses(std::make_unique<StandInFirstPass>(script), std::make_unique<StandInSecondPass>(script));
  TfrmMainForm form(controller);
  sharedDialogs.SetMainWindow(&form);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  // As created: the title, the labels, state 0, F1-Help and the clock.
  EXPECT_EQ(form.windowTitle(), "VOREL200");
  EXPECT_EQ(form.Label("Label1")->text(), "VOREL200");
  EXPECT_EQ(form.Label("VerLabel")->text(), "Version: 2010.10");
  EXPECT_EQ(form.Label("BuildLabel")->text(), "Build: 1010");
  EXPECT_EQ(form.Panel(1)->text(), "F1-Help");
  EXPECT_FALSE(form.Panel(2)->text().isEmpty());
  EXPECT_EQ(form.Panel(0)->width(), 200);
  EXPECT_EQ(form.Panel(2)->width(), 150);
  EXPECT_TRUE(form.Action("FileOpen")->isEnabled());
  EXPECT_FALSE(form.Action("ProcessAll")->isEnabled());
  EXPECT_FALSE(form.Action("ProcessMenu")->isEnabled());
  // The item is hidden although RunItem has a handler for its name.
  EXPECT_FALSE(form.Action("HelpIndex")->isVisible());
  EXPECT_EQ(form.Action("FileOpen")->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(form.Action("FileClose")->shortcut(), QKeySequence(QStringLiteral("Ctrl+F4")));
  // Both rectangles are in the central widget's coordinates, so they compare directly: the button
  // covers x from -200 to -126, the widget starts at 0.
  EXPECT_FALSE(form.CancelBtn()->geometry().intersects(form.centralWidget()->rect()));

  {
    ModalDriver driver;
    // The step is queued before the trigger because the modal dialog blocks trigger() until it
    // closes; the step has to close it. A failed ASSERT leaves only this lambda, not the test.
    driver.Then([&](QWidget* shown) {
      auto* dialog = qobject_cast<QFileDialog*>(shown);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Open");
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      // Only the bare file name is typed, yet the caption checked below holds the full path, so
      // the dialog has to start in the data folder.
      QTest::keyClicks(name, QStringLiteral("AL10001.10N"));
      QTest::keyClick(name, Qt::Key_Return);
    });
    form.Action("FileOpen")->trigger();
  }
  const std::string file = (data() / "AL10001.10N").string();
  EXPECT_EQ(form.windowTitle().toStdString(), "VOREL200-" + file);
  EXPECT_TRUE(form.Action("ProcessAll")->isEnabled());
  // No pass has run yet, so there is no second-pass report to view.
  EXPECT_FALSE(form.Action("Reports200Stats")->isEnabled());
  // One file at a time: opening is off while a file is open.
  EXPECT_FALSE(form.Action("FileOpen")->isEnabled());

  // trigger() does nothing on a disabled action, so the check above that ProcessAll is enabled
  // matters here too.
  form.Action("ProcessAll")->trigger();
  // Comparing the whole list also proves that neither opening nor processing raised another box.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Process Completed."});
  EXPECT_EQ(form.Panel(0)->text(), "");
  for (const char* item : {"Reports100Stats", "Reports200Stats", "ReportsRejects", "ProcessAll", "FileClose"}) {
    EXPECT_TRUE(form.Action(item)->isEnabled()) << item;
  }

  {
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      auto* viewer = dynamic_cast<TReportViewerDlg*>(shown);
      ASSERT_NE(viewer, nullptr);
      // The report's name is the input's with another extension: AL10001.10N gives AL10001.2ST.
      EXPECT_EQ(viewer->windowTitle().toStdString(), "Viewing File: " + (data() / "AL10001.2ST").string());
      EXPECT_TRUE(viewer->RichEdit()->toPlainText().contains("second-pass statistics"));
      QTest::mouseClick(viewer->CancelBtn(), Qt::LeftButton);
    });
    form.Action("Reports200Stats")->trigger();
  }
  {
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      auto* options = dynamic_cast<TVorelOptionsDlg*>(shown);
      ASSERT_NE(options, nullptr);
      EXPECT_EQ(options->windowTitle(), "VOREL200 Option Settings");
      QTest::mouseClick(options->CancelButton(), Qt::LeftButton);
    });
    // Closing the file must show no dialog: the driver is already armed, and its one step expects
    // the next modal window to be the options dialog.
    form.Action("FileClose")->trigger();
    form.Action("ToolsOptions")->trigger();
  }
  {
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      auto* about = dynamic_cast<TAboutBox*>(shown);
      ASSERT_NE(about, nullptr);
      EXPECT_EQ(about->windowTitle(), "About VOREL200");
      EXPECT_TRUE(about->VersionLbl()->text().contains("2010.10"));
      QTest::mouseClick(about->OKButton(), Qt::LeftButton);
    });
    form.Action("HelpAbout")->trigger();
  }
  // The caption has lost its file name again, and Options and About have not brought it back.
  EXPECT_EQ(form.windowTitle(), "VOREL200");
  EXPECT_FALSE(form.Action("ProcessAll")->isEnabled());
}

// Sends the switch once as the dollar key and once as the digit, covering both codes that
// IsMessageSwitchKey accepts; the first turns the files on, the second off.
TEST_F(ConverterWindowTest, ShiftCtrl4TurnsTheMessageFilesAndColoursTheStatusBar) {
  TVrl100200 controller(program());
  TfrmMainForm form(controller);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Read from the running style before the switch, so the later comparison needs no fixed colour.
  const QColor standard = form.statusBar()->palette().color(QPalette::Window);
  QTest::keyRelease(&form, Qt::Key_Dollar, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(controller.MessageFiles());
  EXPECT_EQ(form.Panel(0)->text(), "Messages ON");
  EXPECT_EQ(form.statusBar()->palette().color(QPalette::Window), QColor(Qt::red));
  QTest::keyRelease(&form, Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(controller.MessageFiles());
  EXPECT_EQ(form.Panel(0)->text(), "Messages OFF");
  EXPECT_EQ(form.statusBar()->palette().color(QPalette::Window), standard);
  // Another key does nothing.
  QTest::keyRelease(&form, Qt::Key_4, Qt::ControlModifier);
  // The files were off before this key, so a wrongly accepted Ctrl+4 would show up as on.
  EXPECT_FALSE(controller.MessageFiles());
}

// Covers both answers and two ways out: Esc, which clicks the Cancel button, and FileExit, which
// RunItem turns into close(). Each answer is planned first, because the question is asked while
// the key or the trigger is still being handled.
TEST_F(ConverterWindowTest, EscapeAsksToExitAndNoKeepsTheWindow) {
  TVrl100200 controller(program());
  TfrmMainForm form(controller);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  messages.Plan(mrNo);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Are you sure you want to exit?"});
  // The No made closeEvent ignore the event and left closed_ false, so the next attempt asks again
  // and needs its own planned answer.
  EXPECT_TRUE(form.isVisible());
  messages.Plan(mrYes);
  form.Action("FileExit")->trigger();
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace plox::vorel200
