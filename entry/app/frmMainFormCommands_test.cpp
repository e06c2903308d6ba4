// The main window with the controller of the open batch, offscreen: File > New with the name and
// header dialogs answered by keys, then Process > All Records over fixture certificates coded
// against the sample dictionary, with the results form showing the counts; then File > Close.
// The commands of Edit > Header Information, View/Reports > Error Listing, Tools > Options and
// Help > About chosen from the menu.
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/base/strfuns.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/dlgAbout.h"
#include "common/dialogs/dlgNewFileQuery.h"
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
#include "entry/app/dlgProcessed.h"
#include "entry/app/frmMainForm.h"
#include "entry/literal/process_services.h"

namespace plox {
namespace {

using testing::ModalDriver;
using testing::WaitFor;
using F = HeaderField;

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\nXY1313Xyland\r\n";
constexpr const char* kMenuTestHeader = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

// The focus is in `widget` and the check of the field left has run.
bool FocusReaches(QWidget* dialog, QWidget* widget) {
  const bool reached = WaitFor([&] { return dialog->focusWidget() == widget; });
  QTest::qWait(20);
  return reached && dialog->focusWidget() == widget;
}

// The main window with the controller of the open batch and the menu commands, put together as
// the program does.
struct MainFormUnderTest {
  explicit MainFormUnderTest(const std::filesystem::path& program)
      : controller(program), form(controller), commands(controller, form) {
    controller.AttachWindow(&form);
    form.SetCommands(&commands);
    sharedDialogs.SetMainWindow(&form);
    InstallHeaderInfoDialog(&form);
  }
  ~MainFormUnderTest() {
    form.SetCommands(nullptr);
    controller.AttachWindow(nullptr);
  }
  TSharedDialogsSetup sharedDialogs;  // before the controller, which makes its utilities
  TOmnVorel controller;
  TfrmMainForm form;
  TShellCommands commands;
};

class MainFormCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& folder : {program(), data(), tables(), backup()}) std::filesystem::create_directories(folder);
    const std::filesystem::path sample = std::filesystem::path(PLOX_BINARY_DIR) / "sample" / "Tables";
    for (const auto& entry : std::filesystem::directory_iterator(sample)) {
      std::filesystem::copy_file(entry.path(), tables() / entry.path().filename());
    }
    ASSERT_TRUE(WriteFileAtomically(tables() / "States03.txt", kStates));
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.ini",
                                    "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nBackupPath=" + backup().string() + "\r\nQDWPath=" + program().string() +
                                        "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
  }
  void TearDown() override {
    SetHeaderDialogRunner({});
    SetProcessResults(nullptr);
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

TEST_F(MainFormCommandsTest, FileNewThenProcessAllRecordsShowsTheCounts) {
  MainFormUnderTest window(program());
  TOmnVorel& controller = window.controller;
  TfrmMainForm& form = window.form;
  TProcessedResultsView results(&form);
  SetProcessResults(&results);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(form.Action("FileNew")->isEnabled());
  EXPECT_FALSE(form.Action("ProcessAll")->isEnabled());

  // File > New: the name, then the header.
  {
    ModalDriver driver;
    driver
        .Then([](QWidget* shown) {
          auto* query = dynamic_cast<TNewFileQuery*>(shown);
          ASSERT_NE(query, nullptr);
          QTest::keyClicks(query->NewFileName(), "al10001");
          EXPECT_TRUE(FocusReaches(query, query->OKbtn()));
          QTest::keyClick(query->OKbtn(), Qt::Key_Return);
        })
        .Then([](QWidget* shown) {
          auto* dialog = dynamic_cast<THeaderInfoDlg*>(shown);
          ASSERT_NE(dialog, nullptr);
          QTest::keyClicks(dialog->Field(F::Shipment), "12");
          QTest::keyClick(dialog->Field(F::Shipment), Qt::Key_Return);
          EXPECT_TRUE(FocusReaches(dialog, dialog->Field(F::Lot)));
          QTest::keyClicks(dialog->Field(F::Lot), "42");
          QTest::keyClick(dialog->Field(F::Lot), Qt::Key_Return);
          EXPECT_TRUE(FocusReaches(dialog, dialog->Field(F::Section)));
          QTest::keyClicks(dialog->Field(F::Section), "1");
          EXPECT_TRUE(FocusReaches(dialog, dialog->Field(F::DataYear)));
          QTest::keyClicks(dialog->Field(F::DataYear), "2009");
          EXPECT_TRUE(FocusReaches(dialog, dialog->Field(F::StateCode)));
          QTest::keyClicks(dialog->Field(F::StateCode), "za");
          EXPECT_TRUE(FocusReaches(dialog, dialog->Field(F::CoderStatus)));
          QTest::keyClicks(dialog->Field(F::CoderStatus), "3");
          EXPECT_TRUE(FocusReaches(dialog, dialog->OkBtn()));
          QTest::keyClick(dialog->OkBtn(), Qt::Key_Return);
        });
    form.Action("FileNew")->trigger();
  }
  const std::string batch = (data() / "AL10001.DBF").string();
  ASSERT_TRUE(controller.FileIsOpen());
  EXPECT_EQ(form.windowTitle().toStdString(), "OmniVOREL-" + batch);
  EXPECT_EQ(FileBytes(data() / "AL10001.HDR"), "012\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
  EXPECT_NE(FileBytes(data() / "AL10001.EEL").find("  --  File|New (File Created)\r\n"), std::string::npos);
  EXPECT_TRUE(form.Action("ProcessAll")->isEnabled());  // state 2

  // The fixture certificates: two whose terms the dictionary knows, one it does not.
  const char* lines[] = {"ACUTE MYOCARDIAL INFARCTION", "PNEUMONIA", "ZORBLAX FEVER"};
  for (int i = 0; i < 3; ++i) {
    CertRecord record;
    record.certNumber = "00000" + std::to_string(i + 1);
    record.dateOfDeath = "03/01/2009";
    record.sex = "F";
    record.lines[0].text = lines[i];
    ASSERT_EQ(controller.MainFile->Append(record), 0);
  }

  // Process > All Records: the results form shows the counts; No prints nothing.
  {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      auto* processed = dynamic_cast<TProcessedDlg*>(shown);
      ASSERT_NE(processed, nullptr);
      EXPECT_EQ(processed->windowTitle(), "Processing Results");
      EXPECT_EQ(processed->Value("ProcessRecLbl")->text(), "3");
      EXPECT_EQ(processed->Value("ProcessTrmLbl")->text(), "3");
      EXPECT_EQ(processed->Value("CompleteRecLbl")->text(), "2");
      EXPECT_EQ(processed->Value("CompleteTrmLbl")->text(), "2");
      EXPECT_EQ(processed->Value("IncompRecLbl")->text(), "1");
      EXPECT_EQ(processed->Value("IncompTrmLbl")->text(), "1");
      EXPECT_EQ(processed->Value("PercentCompRecLbl")->text(), "67");
      EXPECT_EQ(processed->Value("PercentCompTrmLbl")->text(), "67");
      QTest::mouseClick(processed->findChild<QPushButton*>("NoBtn"), Qt::LeftButton);
    });
    form.Action("ProcessAll")->trigger();
  }
  ASSERT_TRUE(controller.FileIsOpen());
  EXPECT_EQ(form.windowTitle().toStdString(), "OmniVOREL-" + batch);
  EXPECT_FALSE(form.State().LongCommandRunning());
  EXPECT_TRUE(form.State().Menu().Enabled("Process200"));  // the results set state 3
  EXPECT_TRUE(form.Action("ProcessAdd")->isEnabled());     // by count: certificates
  CertRecord coded;
  ASSERT_EQ(controller.MainFile->Seek(coded, "000002"), 0);
  EXPECT_EQ(trim_right(coded.codedEntity.View()), "093870");
  EXPECT_NE(FileBytes(data() / "AL10001.EER").find("ZORBLAX"), std::string::npos);
  EXPECT_NE(FileBytes(data() / "AL10001.EEL").find("  --  Process|All_Records\r\n"), std::string::npos);
  const std::vector<std::string> texts = messages.Texts();
  EXPECT_EQ(texts, std::vector<std::string>{"Create new file " + data().string() + "/AL10001.DBF?"});

  // File > Close.
  form.Action("FileClose")->trigger();
  EXPECT_FALSE(controller.FileIsOpen());
  EXPECT_EQ(form.windowTitle(), "OmniVOREL");
  EXPECT_FALSE(form.Action("FileClose")->isEnabled());
  EXPECT_FALSE(form.Action("ProcessAll")->isEnabled());
  EXPECT_NE(FileBytes(data() / "AL10001.EEL").find("  --  File|Close\r\n"), std::string::npos);
}


// Help > About; Tools > Options turning coder statistics on, which asks for the user ID at once;
// Edit > Header Information over an open batch; View/Reports > Error Listing without and with the
// batch's listing.
TEST_F(MainFormCommandsTest, HeaderInformationErrorListingOptionsAndAboutAreReachedFromTheMenu) {
  MainFormUnderTest window(program());
  TOmnVorel& controller = window.controller;
  TfrmMainForm& form = window.form;
  int asked = 0;
  // The status bar as the coder sees it behind the prompt.
  std::string panelWhileAsked;
  form.SetUserIdAsker([&]() -> std::optional<std::string> {
    ++asked;
    panelWhileAsked = form.Panel(2)->text().toStdString();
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
  EXPECT_EQ(panelWhileAsked, "Coder Statistics On");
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
  ASSERT_TRUE(WriteFileAtomically(data() / "AL10001.HDR", kMenuTestHeader));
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
  EXPECT_EQ(FileBytes(data() / "AL10001.HDR"), kMenuTestHeader);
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
}

}  // namespace
}  // namespace plox
