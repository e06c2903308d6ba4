// Every dialog of QUIL on a screen of 1024 x 768, opened from its main window's commands over an
// input file of a fixture data folder (the coding stages stood in for), the forms installed as at
// start-up.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "coding/frontend/clsHeaderFields.h"
#include "coding/frontend/dlgHeaderInfo.h"
#include "coding/frontend/dlgQCSkipVal.h"
#include "coding/frontend/dlgQuilSearch.h"
#include "coding/frontend/frmEditAllInput.h"
#include "coding/frontend/frmQUILFilter.h"
#include "coding/frontend/frmQuil.h"
#include "coding/frontend/qtQuilEditor.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/base/UserDialogs.h"
#include "common/dialogs/DialogFit_test.h"
#include "common/dialogs/dlgNewFileQuery.h"
#include "common/dialogs/dlgVorelMergeFiles.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/tables/clsStateList.h"
#include "screens/screens_test_support.h"

namespace plox::screens {
namespace {

using namespace plox::testing;

namespace fs = std::filesystem;
using quil::TQuil;
using quil::TQUILFrm;

// Fixture that gives each test its own folder with tables, settings and one input file, and puts
// the shared user dialogs under test control. Boxes go through `boxes`, which shows and inspects
// them, to `messages`, which supplies the answer and records the request.
class QuilDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset here and again in TearDown, so a test does not depend on how the one before it left
    // the engine.
    quil::ResetQuilEngine();
    // The folders come first because the copies and writes below need them to exist. program() is
    // the test folder itself, so only its Backup subfolder is named.
    for (const fs::path& f : {data(), tables(), program() / "Backup"}) fs::create_directories(f);
    quil::testing::CopySampleCodeTables(tables());
    fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables" / "States03.txt", tables() / "States03.txt");
    // Must be on disk before a QuilWindow is built, since its controller is constructed on this
    // folder.
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.INI", quil::testing::QuilSettings(data(), tables())));
    ASSERT_TRUE(WriteFileAtomically(data() / "ABC1234.QIN", quil::testing::CrLfLines(quil::testing::FixtureBatch())));
  }
  void TearDown() override { quil::ResetQuilEngine(); }
  fs::path program() const { return folder_.path(); }
  fs::path data() const { return folder_.path() / "Data"; }
  fs::path tables() const { return folder_.path() / "Tables"; }

  // Declaration order matters from here on: `boxes` is built on `messages` and `scoped` on
  // `boxes`. Destruction runs in reverse, so the installed dialogs are withdrawn before the
  // objects they use go away.
  TestFolder folder_;
  FakeUserDialogs messages;
  // Every box shown and inspected, answered as `messages` answers it.
  TShownBoxes boxes{messages, "QUIL"};
  ScopedUserDialogs scoped{boxes};
  quil::testing::StandInStages::Calls calls;
};

// The open dialog answered with a file of the data folder.
std::function<void(QWidget*)> Choose(const std::string& name) {
  // Captures the name by value, because the handler runs after this function has returned and a
  // reference to a temporary argument would dangle.
  return [name](QWidget* shown) {
    auto* edit = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QString::fromStdString(name));
    // Return in the name field accepts the dialog, which ends its modal loop and lets the command
    // go on with the file.
    QTest::keyClick(edit, Qt::Key_Return);
  };
}

// QUIL's main window over the fixture folder, with the forms it installs at start-up.
struct QuilWindow {
  // The members are built in declaration order, so `controller` exists when `form` takes it and
  // outlives it on destruction. Forms are installed before the window is shown, so the first
  // command already finds them.
  QuilWindow(const fs::path& program, quil::testing::StandInStages::Calls& calls) : controller(program), form(controller) {
    controller.SetStages(std::make_unique<quil::testing::StandInStages>(calls));
    sharedDialogs.SetMainWindow(&form);
    quil::InstallQuilHeaderForms(&form, controller);
    InstallMergeFilesForm(&form);
    quil::InstallQuilFilterForm(&form);
    quil::InstallIntervalDialogForm(&form);
    quil::InstallEditorForm(&form);
    form.show();
  }
  // Takes an action name and hides the free Choose inside this struct. The free one takes a file
  // name and returns a handler for the open dialog.
  void Choose(const char* action) { ChooseCommand(form, action); }

  TSharedDialogsSetup sharedDialogs;
  TQuil controller;
  TQUILFrm form;
};

// Runs in two halves: commands that work with no file open, then those that need ABC1234.QIN,
// which the open dialog's handler opens in between. Moving a command across that point changes the
// state it is tested in.
TEST_F(QuilDialogs, EveryDialogShowsItsTextsWholeOnTheScreen) {
  QuilWindow window(program(), calls);
  TQuil& controller = window.controller;
  TQUILFrm& form = window.form;
  Inspect("QUIL main window", &form);
  const auto choose = [&window](const char* action) { window.Choose(action); };

  // With no file open.
  Opens("QUIL Tools > Options", [&] { choose("ToolsOptionsMnu"); });
  Opens("QUIL Help > About QUIL", [&] { choose("HelpAboutQUILMnu"); });
  Opens("QUIL File > Restore From Backup: the backup dialog", [&] { choose("BackupRestoreFromBackupMnu"); });
  {
    ModalDriver driver;
    // One command shows two dialogs in turn, so both steps are queued before it is chosen: the
    // call returns only when the dialogs are closed. Naming the file in the first leads to the
    // second.
    driver
        .Then(NameTheNewFile("QUIL File > New Input File: the new-file-name dialog", "NEW0001"))
        .Then([](QWidget* shown) {
          Inspect("QUIL File > New Input File: the header dialog", shown);
          auto* header = dynamic_cast<quil::THeaderInfoDlg*>(shown);
          ASSERT_NE(header, nullptr);
          Reject(shown);
        });
    choose("FileNewMnu");
  }
  {
    ModalDriver driver;
    driver
        .Then(NameTheNewFile("QUIL File > Merge Multiple OBLONIX Files: the new-file-name dialog", "MERGED1"))
        .Then([](QWidget* shown) {
          Inspect("QUIL File > Merge Multiple OBLONIX Files: the file picker", shown);
          Reject(shown);
        });
    choose("FileMergeOblonixMnu");
  }
  Opens("QUIL File > Open Input File: the open dialog", [&] { choose("FileOpenMnu"); }, Choose("ABC1234.QIN"));
  // Stops the test here, as the commands below would otherwise run without the file they work on.
  ASSERT_TRUE(controller.FileIsOpen());

  // The input file open.
  Opens("QUIL Edit > Header Info: the header dialog", [&] { choose("EditHeaderInfoMnu"); });
  {
    // The state picker the header dialog runs for "?" in its state field.
    TStateList states;
    // Reads the state table that SetUp copied into the folder. The picker is then run directly,
    // without typing in the header dialog.
    states.Load(tables().string());
    Opens("QUIL header dialog, \"?\" in the state field: the state picker", [&] { quil::RunQuilStatePicker(states); });
  }
  Opens("QUIL Tools > QUIL Sequence Check", [&] { choose("ToolsQUILSequenceCheckMnu"); });
  Opens("QUIL Tools > Filter", [&] { choose("ToolsFilter1"); });
  Opens("QUIL Backup > Backup All Files: the backup dialog", [&] { choose("BackupAllFilesMnu"); });
  Opens("QUIL View/Report > QUIL Input: the report viewer", [&] { choose("ViewQUILInputMnu"); });
  Opens("QUIL Ctrl+Alt+1: the first certificate digit", [&] {
    QTest::keyClick(&form, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
  });
  {
    ModalDriver driver;
    driver
        .Then([](QWidget* shown) {
          Inspect("QUIL Edit > All Input Records: the editor", shown);
          // The search opens from inside the editor, so its step is queued after this one, and the
          // editor is rejected once the key has been dealt with.
          Key(shown, Qt::Key_F5);
          Reject(shown);
        })
        .Then([](QWidget* shown) {
          Inspect("QUIL editor, F5: the certificate search", shown);
          Reject(shown);
        });
    choose("EditAllInputMnu");
  }
  {
    ModalDriver driver;
    driver
        .Then([](QWidget* shown) {
          Inspect("QUIL Tools > Edit QC File: the QC skip value", shown);
          // Rejecting the skip value does not end the command: the editor is still expected as the
          // next window.
          Reject(shown);
        })
        .Then([](QWidget* shown) {
          Inspect("QUIL Tools > Edit QC File: the editor", shown);
          Reject(shown);
        });
    choose("ToolsEditQCFileMnu");
  }
}

// The boxes that the stay-on-top filter form and certificate search open stand in front of them:
// the filter's count of records found and its question whether to open the new file, and the
// search's refusal of a certificate number of 0.
TEST_F(QuilDialogs, TheBoxesOfTheStayOnTopFormsStandInFrontOfThem) {
  QuilWindow window(program(), calls);
  Opens("QUIL File > Open Input File: the open dialog", [&] { window.Choose("FileOpenMnu"); }, Choose("ABC1234.QIN"));
  ASSERT_TRUE(window.controller.FileIsOpen());
  {
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      auto* filter = dynamic_cast<quil::TfrmQUILFilter*>(shown);
      ASSERT_NE(filter, nullptr);
      // QIN Codes, Begins With, "I21", into a new file.
      filter->SearchArea()->setFocus();
      // One Down moves the list on from the entry it opens with, as an operator's key would. The
      // operator list below is set in the same way.
      QTest::keyClick(filter->SearchArea(), Qt::Key_Down);
      filter->Operator()->setFocus();
      QTest::keyClick(filter->Operator(), Qt::Key_Down);
      filter->Value1()->setFocus();
      QTest::keyClicks(filter->Value1(), "I21");
      QTest::mouseClick(filter->NewFile(), Qt::LeftButton);
      filter->FileName()->setFocus();
      // Selects what the field holds so that the typed name replaces it instead of being added to
      // it.
      filter->FileName()->selectAll();
      QTest::keyClicks(filter->FileName(), "FLT0001");
      // Both answers are planned before the click, because the boxes are asked while the search
      // runs. They are used in order: OK for the count, No for the question.
      messages.Plan(mrOk);  // the count
      messages.Plan(mrNo);  // not opened
      QTest::mouseClick(filter->SearchBtn(), Qt::LeftButton);
      // The filter stays open after a search, so it has to be closed here for the command to
      // return.
      QTest::mouseClick(filter->ExitBtn(), Qt::LeftButton);
    });
    window.Choose("ToolsFilter1");
  }
  // Guards the index below: with fewer than two requests, the unsigned `size() - 2` would wrap
  // round to a huge number.
  ASSERT_GE(messages.requests.size(), 2u);
  EXPECT_EQ(messages.requests[messages.requests.size() - 2].text, "Query File Created.  3 records found. ");
  // Only the start of the question is compared, since `rfind` with position 0 matches nowhere but
  // at the beginning.
  EXPECT_EQ(messages.requests.back().text.rfind("File ", 0), 0u);
  // The name was typed without an extension, so this also shows that .QIN is added and the file
  // lands in the data folder.
  EXPECT_TRUE(fs::exists(data() / "FLT0001.QIN"));

  {
    ModalDriver editor;
    editor
        .Then([](QWidget* shown) {
          Key(shown, Qt::Key_F5);
          Reject(shown);
        })
        .Then([&](QWidget* shown) {
          auto* search = dynamic_cast<quil::TCertSearchFrm*>(shown);
          ASSERT_NE(search, nullptr);
          // Focus arrives through the event loop, so typing waits for it. On failure the message
          // names the class of the widget that has the focus instead.
          ASSERT_TRUE(WaitFor([search] { return QApplication::focusWidget() == search->CertNoVal(); }))
              << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->metaObject()->className() : "none");
          QTest::keyClicks(search->CertNoVal(), "0");
          Key(shown, Qt::Key_Return);
          ASSERT_FALSE(messages.requests.empty());
          EXPECT_EQ(messages.requests.back().text, "Invalid Certificate Number.  Please Reenter.");
          // The refusal leaves the search open for another number. Escape then closes it, so that
          // the editor's step can finish.
          EXPECT_TRUE(shown->isVisible());
          Key(shown, Qt::Key_Escape);
        });
    window.Choose("EditAllInputMnu");
  }
}

}  // namespace
}  // namespace plox::screens
