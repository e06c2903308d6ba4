// The main window offscreen over a fixture batch: Tools > Illegibles chosen from the menu, Check
// pressed in the question, and the report shown in the viewer.
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/dlgReportVwr.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/dlgDelCert.h"
#include "entry/app/frmMainForm.h"
#include "entry/certificate/dlgRejectsSource.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

using testing::ModalDriver;

// Builds a batch of two certificates in a temporary folder, opens it through the controller and
// drives the window's own action, so that menu, command, question and report run as one chain. The
// dialog steps are queued before the action is triggered, because the dialogs come up while that
// call is still running. Process-wide settings are put back at the end.
TEST(MainFormListings, IllegiblesCheckFromTheMenuShowsTheReport) {
  TestFolder dir;
  FakeUserDialogs messages;
  ScopedUserDialogs scoped{messages};
  const std::filesystem::path program = dir.path() / "prog", data = dir.path() / "data", tables = dir.path() / "tables";
  for (const auto& folder : {program, data, tables}) std::filesystem::create_directories(folder);
  ASSERT_TRUE(WriteFileAtomically(tables / "States03.txt", "ZA0151Zarland\r\n"));
  ASSERT_TRUE(WriteFileAtomically(program / "PLOX2003.ini", "[OmniVOREL]\r\nDataPath=" + data.string() + "\r\nTablePath=" +
                                                                tables.string() +
                                                                "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
  // Only certificate 000001 has ILLEGIBLE in its cause line; 000002 is an ordinary one beside it.
  // The header text names state ZA, which the States03.txt written above contains.
  tools_testing::WriteBatch(data, "ILL0001",
                            {tools_testing::Cert{{{"CERT_NMB", "000001"}, {"DESCR_LIN1", "ILLEGIBLE GROWTH"}}},
                             tools_testing::Cert{{{"CERT_NMB", "000002"}, {"DESCR_LIN1", "SEPSIS"}}}},
                            std::nullopt, "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
  {
    TSharedDialogsSetup sharedDialogs;
    TOmnVorel controller(program);
    TfrmMainForm form(controller);
    // Holds references to both controller and form, so it is declared after them and destroyed
    // before them.
    TShellCommands commands(controller, form);
    controller.AttachWindow(&form);
    form.SetCommands(&commands);
    sharedDialogs.SetMainWindow(&form);
    InstallToolDialogs(&form);
    ASSERT_TRUE(controller.FileOpen((data / "ILL0001.DBF").string()));
    // The batch was opened on the controller directly, not by a menu command, so the test itself
    // brings the caption and the menu state up to date.
    form.UpdateCaption(controller.CurrentFileName());
    form.SetMenuStateByCount();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Triggering a disabled action does nothing, so the dialog steps would never get their
    // dialogs.
    ASSERT_TRUE(form.Action("Illegibles")->isEnabled());
    {
      ModalDriver driver;
      driver
          .Then([](QWidget* shown) {
            auto* question = dynamic_cast<TfrmIllegible*>(shown);
            // A failed ASSERT here leaves only this step's lambda, not the test.
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->windowTitle().toStdString(), kIllegibleCaption);
            QTest::mouseClick(question->CheckBtn(), Qt::LeftButton);
          })
          .Then([](QWidget* shown) {
            auto* viewer = dynamic_cast<TReportViewerDlg*>(shown);
            ASSERT_NE(viewer, nullptr);
            const std::vector<std::string> lines = viewer->Lines();
            // Guards the indexes below: lines[4] needs at least five lines.
            ASSERT_GE(lines.size(), 5u);
            EXPECT_EQ(lines[3], "CERTIFICATE: 000001");
            EXPECT_EQ(lines[4], "    IA: ILLEGIBLE GROWTH");
            QTest::mouseClick(viewer->CancelBtn(), Qt::LeftButton);
          });
      form.Action("Illegibles")->trigger();
    }
    EXPECT_TRUE(controller.FileIsOpen());
    EXPECT_TRUE(form.Action("Illegibles")->isEnabled());
    EXPECT_FALSE(form.Action("Process200")->isEnabled());
    // Commands is destroyed first, then the form, then the controller, so both pointers are
    // detached while their targets still exist.
    form.SetCommands(nullptr);
    controller.AttachWindow(nullptr);
    SetIllegibleChoiceRunner({});
  }
  // This header copy lives outside the test, so it is emptied lest a later test in the same
  // process see this batch's header.
  current_header_copy.Clear();
}

}  // namespace
}  // namespace plox
