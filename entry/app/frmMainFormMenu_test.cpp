// The main window offscreen, its commands chosen from the main menu: Help > About, Tools >
// Options (coder statistics turned on, the user ID asked at once), Edit > Header Information
// over an open batch, and View/Reports > Error Listing without and with the batch's listing.
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/dlgAbout.h"
#include "common/dialogs/dlgOptions.h"
#include "common/dialogs/dlgReportVwr.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/dlgHeaderInfo.h"
#include "entry/app/frmMainForm.h"

namespace plox {
namespace {

using testing::ModalDriver;
using F = HeaderField;

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";
constexpr const char* kHeader = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

class MainFormMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& folder : {program(), data(), tables(), backup()}) std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteFileAtomically(tables() / "States03.txt", kStates));
    ASSERT_TRUE(WriteFileAtomically(tables() / "BBD.DBF", ""));  // the folder's critical table
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.ini",
                                    "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nBackupPath=" + backup().string() + "\r\nQDWPath=" + program().string() +
                                        "\r\nCoderStatActive=false\r\nAutoOpenLastFileOpened=false\r\n"
                                        "LastFileOpened=Empty\r\n"));
  }
  void TearDown() override {
    SetHeaderDialogRunner({});
    current_header_copy.Clear();
  }
  std::filesystem::path program() const { return dir / "prog"; }
  std::filesystem::path data() const { return dir / "data"; }
  std::filesystem::path tables() const { return dir / "tables"; }
  std::filesystem::path backup() const { return dir / "backup"; }

  TestFolder dir;
  FakeUserDialogs messages;
  ScopedUserDialogs scoped{messages};
};

TEST_F(MainFormMenuTest, TheFourCommandsAreReachedFromTheMenu) {
  TSharedDialogsSetup sharedDialogs;
  TOmnVorel controller(program());
  TfrmMainForm form(controller);
  controller.AttachWindow(&form);
  TShellCommands commands(controller, form);
  form.SetCommands(&commands);
  sharedDialogs.SetMainWindow(&form);
  InstallHeaderInfoDialog(&form);
  int asked = 0;
  form.SetUserIdAsker([&]() -> std::optional<std::string> {
    ++asked;
    return std::string("CODER01");
  });
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  // No batch: About and Options are there, Header Information and Error Listing are not.
  for (const char* item : {"HelpAbout", "ToolsOptions"}) EXPECT_TRUE(form.Action(item)->isEnabled()) << item;
  for (const char* item : {"EditBrowse", "ReportsError"}) EXPECT_FALSE(form.Action(item)->isEnabled()) << item;

  // Help > About.
  {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      auto* about = dynamic_cast<TAboutBox*>(shown);
      ASSERT_NE(about, nullptr);
      EXPECT_EQ(about->windowTitle(), "About OmniVOREL for Windows");
      EXPECT_TRUE(about->ProdNameLbl()->text().contains("OmniVOREL for Windows"));
      EXPECT_TRUE(about->VersionLbl()->text().contains("2010.10"));
      QTest::mouseClick(about->OKButton(), Qt::LeftButton);
    });
    form.Action("HelpAbout")->trigger();
  }

  // Tools > Options: coder statistics on the program's own tab; OK writes and applies them, and
  // the user ID is asked for at once.
  {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      auto* options = dynamic_cast<TVorelOptionsDlg*>(shown);
      ASSERT_NE(options, nullptr);
      EXPECT_EQ(options->ProgramIndex(), 1);
      EXPECT_EQ(options->TabPageCtrl()->currentIndex(), 2);  // after the tab of the older program
      options->CoderStatCheck(1)->click();
      QTest::mouseClick(options->OkButton(), Qt::LeftButton);

    });
    form.Action("ToolsOptions")->trigger();
  }
  EXPECT_TRUE(controller.CoderStatActive());
  EXPECT_NE(FileBytes(program() / "PLOX2003.ini").find("CoderStatActive=true"), std::string::npos);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(form.Panel(1)->text(), "User ID: CODER01");
  EXPECT_EQ(form.Panel(2)->text(), "Coder Statistics On");
  EXPECT_TRUE(form.State().Menu().Enabled("ReportsCoder"));
  EXPECT_FALSE(form.State().Menu().Enabled("Process200"));  // menu state 4

  // A batch with a complete header, opened.
  {
    xbase::Code4 code;
    TVorelFile table(code, "AL10001.DBF", data(), kMainFile);
    CertRecord record;
    record.certNumber = "000001";
    ASSERT_EQ(table.Append(record), 0);
  }
  ASSERT_TRUE(WriteFileAtomically(data() / "AL10001.HDR", kHeader));
  ASSERT_TRUE(controller.FileOpen((data() / "AL10001.DBF").string()));
  form.UpdateCaption(controller.CurrentFileName());
  form.SetMenuStateByCount();
  for (const char* item : {"EditBrowse", "ReportsError", "ToolsOptions", "HelpAbout"}) {
    EXPECT_TRUE(form.Action(item)->isEnabled()) << item;
  }

  // Edit > Header Information: the dialog in edit mode over the batch's header; OK rewrites it.
  {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      auto* dialog = dynamic_cast<THeaderInfoDlg*>(shown);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Header Information");
      EXPECT_EQ(dialog->CancelBtn()->text(), "&Cancel");
      EXPECT_EQ(dialog->Field(F::Shipment)->text(), "B12");
      EXPECT_EQ(dialog->Field(F::StateCode)->text(), "ZA");
      ASSERT_TRUE(dialog->OkBtn()->isEnabled());
      QTest::mouseClick(dialog->OkBtn(), Qt::LeftButton);
    });
    form.Action("EditBrowse")->trigger();
  }
  EXPECT_EQ(FileBytes(data() / "AL10001.HDR"), kHeader);
  EXPECT_NE(FileBytes(data() / "AL10001.EEL").find("  --  Edit|Header_Information\r\n"), std::string::npos);

  // View/Reports > Error Listing: none yet, then the batch's own.
  messages.requests.clear();
  form.Action("ReportsError")->trigger();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoErrorListingText});
  ASSERT_TRUE(WriteFileAtomically(data() / "al10001.eer", "ERROR LISTING\r\n"));
  {
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      auto* viewer = dynamic_cast<TReportViewerDlg*>(shown);
      ASSERT_NE(viewer, nullptr);
      EXPECT_EQ(viewer->Lines(), std::vector<std::string>{"ERROR LISTING"});
      EXPECT_EQ(viewer->windowTitle().toStdString(), "Viewing File: " + (data() / "al10001.eer").string());
      QTest::mouseClick(viewer->CancelBtn(), Qt::LeftButton);
    });
    form.Action("ReportsError")->trigger();
  }
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoErrorListingText});

  form.SetCommands(nullptr);
  controller.AttachWindow(nullptr);
}

}  // namespace
}  // namespace plox
