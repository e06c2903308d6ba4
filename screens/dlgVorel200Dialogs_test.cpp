// Every dialog of VOREL200 on a screen of 1024 x 768, opened from its main window's commands over
// a .10N file of a fixture data folder (the passes stood in for), and the progress form that all
// three programs show during a long run.
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "common/base/ProgressDialog.h"
#include "common/base/UserDialogs.h"
#include "common/dialogs/DialogFit_test.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "converter/app/converter_test_support.h"
#include "converter/app/frmMainForm.h"
#include "screens/screens_test_support.h"

namespace plox::screens {
namespace {

using namespace plox::testing;

using vorel200::TfrmMainForm;
using vorel200::TVrl100200;

class Vorel200Dialogs : public ::testing::Test, public vorel200::testing_support::ConverterFolders {
 protected:
  FakeUserDialogs messages;
  // Every box shown and inspected, answered as `messages` answers it.
  TShownBoxes boxes{messages, "VOREL200"};
  ScopedUserDialogs scoped{boxes};
  vorel200::testing_support::StandInScript script;
};

TEST_F(Vorel200Dialogs, EveryDialogShowsItsTextsWholeOnTheScreen) {
  Make10N("AL10001.10N", 4);
  TSharedDialogsSetup sharedDialogs;
  TVrl100200 controller(program());
  controller.SetPasses(std::make_unique<vorel200::testing_support::StandInFirstPass>(script),
                       std::make_unique<vorel200::testing_support::StandInSecondPass>(script));
  TfrmMainForm form(controller);
  sharedDialogs.SetMainWindow(&form);
  form.show();
  Inspect("VOREL200 main window", &form);
  const auto choose = [&form](const char* action) { ChooseCommand(form, action); };

  Opens("VOREL200 Tools > Options", [&] { choose("ToolsOptions"); });
  Opens("VOREL200 Help > About", [&] { choose("HelpAbout"); });
  Opens("VOREL200 File > Open: the open dialog", [&] { choose("FileOpen"); }, [](QWidget* shown) {
    auto* name = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("AL10001.10N"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  Opens("VOREL200 Tools > Sequence Check", [&] { choose("SequenceCheck"); });
  choose("ProcessAll");
  Opens("VOREL200 View/Reports > VOREL 200 Statistics: the report viewer", [&] { choose("Reports200Stats"); });
}

// The progress form of a long run, its text line shown.
TEST(ProgressForm, ShowsItsTextsWholeOnTheScreen) {
  QWidget mainWindow;
  mainWindow.setGeometry(0, 0, 1024, 740);
  TSharedDialogsSetup sharedDialogs(&mainWindow);
  TProgressDialog progress;
  progress.SetProgressTitle("Processing All Records...(ESC to Exit)");
  progress.SetProgressTextVisible(true);
  ASSERT_TRUE(progress.Execute());
  progress.setProgressText("Certificate : 000042");
  progress.setPosition(40);
  auto* form = dynamic_cast<QWidget*>(ProgressDlg());
  ASSERT_NE(form, nullptr);
  Inspect("All three programs: the progress form of a long run", form);
  progress.setPosition(99);
}

}  // namespace
}  // namespace plox::screens
