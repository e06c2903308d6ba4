// Every dialog of OmnVOREL on a screen of 1024 x 768, opened as the program opens it: from its
// main window's commands over a batch of a fixture data folder, and from the forms it installs
// where no command of the main window opens them.
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/ProgressDialog.h"
#include "common/base/ScriptedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/DialogFit_test.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/dlgNewFileQuery.h"
#include "common/dialogs/dlgOptions.h"
#include "common/dialogs/dlgVorelMergeFiles.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/OmnVorelWindow_test.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsCertFormHost.h"
#include "entry/app/clsCoderStatsDlgRules.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/dlgCertSearch.h"
#include "entry/app/dlgDelCert.h"
#include "entry/app/dlgHeaderInfo.h"
#include "entry/app/dlgIDEntry.h"
#include "entry/app/dlgMessage.h"
#include "entry/app/dlgProcessed.h"
#include "entry/app/dlgSplash.h"
#include "entry/app/frmFuncKey.h"
#include "entry/app/frmMainForm.h"
#include "entry/app/qtOmnVorelForms.h"
#include "entry/batchfiles/dlgQCSample.h"
#include "entry/batchfiles/frmBuildQRJ.h"
#include "entry/certificate/clsCertPickers.h"
#include "entry/certificate/clsExternCList.h"
#include "entry/certificate/cert_window_fit_test.h"
#include "entry/certificate/clsR88Text.h"
#include "entry/certificate/frmCodeList.h"
#include "entry/certificate/frmEditBrowseCert.h"
#include "entry/certificate/frmExternCList.h"
#include "entry/certificate/frmSpellClass.h"
#include "entry/tools/dlgFilter.h"
#include "entry/tools/frmProcOutput.h"
#include "entry/tools/qtReportPrinting.h"
#include "screens/screens_test_support.h"

namespace plox::screens {
namespace {

using namespace plox::testing;
namespace fs = std::filesystem;
using testing_support::OmnVorelWindow;

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\nXY1313Xyland\r\n";

// The data-entry program: its main window with the controller and the commands over a batch of
// the data folder, the forms installed as at start-up, the boxes answered by their defaults.
class OmnVorelDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& folder : {program(), data(), tables(), backup()}) fs::create_directories(folder);
    const fs::path sample = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
    for (const auto& entry : fs::directory_iterator(sample)) fs::copy_file(entry.path(), tables() / entry.path().filename());
    ASSERT_TRUE(WriteFileAtomically(tables() / "States03.txt", kStates));
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.ini",
                                    "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nBackupPath=" + backup().string() + "\r\nQDWPath=" + program().string() +
                                        "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
    testing_support::MakeFixtureBatch(data(), "DLGBAT1",
                                      {{"000005", "FIVE", "FIVE EXTRA"}, {"000006", "SIX"}, {"000042", "FORTY-TWO"}});
  }
  void TearDown() override {
    SetHeaderDialogRunner({});
    SetDeleteCertDialogRunner({});
    SetCoderStatsDialogRunner({});
    SetQCSampleDialogRunner({});
    SetBuildQrjDialogRunner({});
    SetFilterDialogRunner({});
    SetIllegibleChoiceRunner({});
    SetRejectsSourceRunner({});
    SetDigitChangeRunner({});
    RemoveReportViewerServices();
    SetProcessResults(nullptr);
    SetMergeFilesDlgFactory({});
    current_header_copy.Clear();
  }
  fs::path program() const { return dir / "prog"; }
  fs::path data() const { return dir / "data"; }
  fs::path tables() const { return dir / "tables"; }
  fs::path backup() const { return dir / "backup"; }

  TestFolder dir;
  testing_support::ScriptedDialogs messages;
  // Every box shown and inspected, answered as `messages` answers it.
  TShownBoxes boxes{messages, "OmnVOREL", &TMsgDialog::CreateBusyForm};
  ScopedUserDialogs scoped{boxes};
};

TEST_F(OmnVorelDialogs, EveryDialogShowsItsTextsWholeOnTheScreen) {
  OmnVorelWindow window(program());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.form));
  Inspect("OmnVOREL main window", &window.form);
  // Each menu of the menu bar, opened below its title: every caption drawn whole.
  for (QAction* title : window.form.menuBar()->actions()) {
    QMenu* menu = title->menu();
    if (menu == nullptr) continue;
    menu->popup(window.form.menuBar()->mapToGlobal(window.form.menuBar()->actionGeometry(title).bottomLeft()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << ShownText(menu->title()).toStdString();
    for (const std::string& cut : CutMenuTexts(menu)) ADD_FAILURE() << "OmnVOREL main window: " << cut;
    EXPECT_TRUE(OffScreen(menu).empty()) << ShownText(menu->title()).toStdString() << ": " << OffScreen(menu);
    menu->close();
  }
  const auto open = [&] { window.Open(data() / "DLGBAT1.DBF"); };

  // With no batch open.
  Opens("OmnVOREL File > New: the new-file-name dialog", [&] { window.Choose("FileNew"); });
  Opens("OmnVOREL File > Open: the open dialog", [&] { window.Choose("FileOpen"); });
  Opens("OmnVOREL File > Restore: the backup dialog", [&] { window.Choose("BackupRestore"); });
  Opens("OmnVOREL File > Delete: the file dialog", [&] { window.Choose("FileDelete"); });
  {
    // Tools > Options, its folder chooser, and the user ID asked when coder statistics are ticked.
    ModalDriver driver;
    driver
        .Then([](QWidget* shown) {
          Inspect("OmnVOREL Tools > Options", shown);
          auto* options = dynamic_cast<TVorelOptionsDlg*>(shown);
          ASSERT_NE(options, nullptr);
          QTest::mouseClick(options->BrowseButton(TVorelOptionsDlg::kTablePath, 1), Qt::LeftButton);
          options->CoderStatCheck(1)->setFocus();
          QTest::keyClick(options->CoderStatCheck(1), Qt::Key_Space);
          QTest::mouseClick(options->OkButton(), Qt::LeftButton);
        })
        .Then([](QWidget* shown) {
          Inspect("OmnVOREL Tools > Options > Browse: the folder chooser", shown);
          Reject(shown);
        })
        .Then([](QWidget* shown) {
          Inspect("OmnVOREL coder statistics on: the user ID", shown);
          // An ID given: a cancelled prompt would ask to exit, and Yes would end the program.
          auto* entry = dynamic_cast<TIDEntryDlg*>(shown);
          ASSERT_NE(entry, nullptr);
          QTest::keyClicks(entry->UserIDVal(), "CODER01");
          QTest::keyClick(entry->UserIDVal(), Qt::Key_Return);
        });
    window.Choose("ToolsOptions");
  }


  Opens("OmnVOREL Help > About", [&] { window.Choose("HelpAbout"); });
  Opens("OmnVOREL File > Import: the file dialog", [&] { window.Choose("FileImport"); });

  // A batch open.
  open();
  Opens("OmnVOREL Edit > Header Information", [&] { window.Choose("EditBrowse"); });
  Opens("OmnVOREL Edit > Delete Certificates", [&] { window.Choose("EditDelete"); });
  Opens("OmnVOREL Tools > Sequence Check", [&] { window.Choose("SequenceCheck"); });
  Opens("OmnVOREL Tools > Filter", [&] { window.Choose("ToolsFilter"); });
  Opens("OmnVOREL Tools > Create QC Sample", [&] { window.Choose("ToolsQC"); });
  {
    ModalDriver driver;
    driver
        .Then([](QWidget* shown) {
          Inspect("OmnVOREL Tools > Build .QRJ File", shown);
          auto* build = dynamic_cast<TfrmBuildQRJ*>(shown);
          ASSERT_NE(build, nullptr);
          build->StateEdit()->setFocus();
          QTest::keyClicks(build->StateEdit(), "?");
          Reject(shown);
        })
        .Then([](QWidget* shown) {
          Inspect("OmnVOREL Tools > Build .QRJ File, \"?\": the state picker", shown);
          Reject(shown);
        });
    window.Choose("ToolsBuildQRJ");
  }
  Opens("OmnVOREL Tools > Change Certificate Digits", [&] { window.Choose("ToolsDigits"); });
  Opens("OmnVOREL Tools > Illegibles", [&] { window.Choose("Illegibles"); });
  open();
  Opens("OmnVOREL Backup > All: the backup dialog", [&] { window.Choose("BackupAll"); });
  Opens("OmnVOREL Backup > To ZORN: the backup dialog", [&] { window.Choose("BackupZORN"); });
  Opens("OmnVOREL Backup > Special: the backup dialog", [&] { window.Choose("BackupSpecial"); });
  {
    TCoderStatsDlgRules rules;
    rules.caption = kExportRangeCaption;
    Opens("OmnVOREL Backup > Export Coder Statistics: the range of dates", [&] { RunCoderStatsDialog(rules); });
  }
  Opens("OmnVOREL View/Reports > Print Rejected Certificates: the rejects source",
        [&] { window.Choose("PrintRejectedCertificates"); });
  Opens("OmnVOREL Process > Generate Reject Database: the rejects source", [&] { window.Choose("GenerateRejectDB"); });
  open();
  Opens("OmnVOREL Process > All Records: the processing results", [&] { window.Choose("ProcessAll"); });
  open();
  Opens("OmnVOREL View/Reports > Error Listing: the report viewer", [&] { window.Choose("ReportsError"); });
  {
    // Edit > Certificates: the certificate form, and what its keys open.
    open();
    ModalDriver driver;
    driver
        .Then([](QWidget* shown) {
          // The form itself, with a full certificate, is checked below.
          ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
          Key(shown, Qt::Key_F5);
          Key(shown, Qt::Key_F6);
          shown->close();
        })
        .Then([](QWidget* shown) {
          Inspect("OmnVOREL certificate form, F5: the certificate search", shown);
          Reject(shown);
        })
        .Then([](QWidget* shown) {
          Inspect("OmnVOREL certificate form, F6: the processed output", shown);
          Reject(shown);
        });
    window.Choose("EditAdd");
  }
  open();
  {
    ModalDriver driver;
    driver
        .Then(NameTheNewFile("OmnVOREL File > Merge Multiple: the new-file-name dialog", "MERGED1"))
        .Then([](QWidget* shown) {
          Inspect("OmnVOREL File > Merge Multiple: the file picker", shown);
          Reject(shown);
        });
    window.Choose("FileMerge");
  }
  Opens("OmnVOREL File > Process Multiple: the file picker", [&] { window.Choose("ProcessMultiple"); });

  // The code-list pickers of the certificate form's fields, each over the main window.
  const QRect main = window.form.frameGeometry();
  for (const CertPickerDef& picker : CertPickerTable()) {
    Opens(std::string("OmnVOREL certificate form, \"?\": the picker ") + picker.className,
          [&] { window.forms->PickerWindows().Run(picker, Rect{main.left(), main.top(), main.width(), main.height()}); });
  }

  // The certificate form's prompts and its spelling checker, over the main window.
  {
    TExternCList picker;
    picker.Open(tables() / "EXTERN10.DAT");
    TfrmExternCList view(picker, &window.form);
    Opens("OmnVOREL certificate form, \">>\" in a cause line: the external-cause picker", [&] { picker.ShowModal(&view); });
    TR88Text box;
    TfrmR88Text boxView(box, &window.form);
    Opens("OmnVOREL certificate form, an external cause to name: the full-text box", [&] { box.ShowModal(&boxView); });
    // The checker opens toward the lower right of the form that asks (here one as large as the
    // screen), and wholly on the screen.
    TfrmSpellClass speller(&window.form);
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      Inspect("OmnVOREL certificate form, a cause line left: the spelling checker", shown);
      Reject(shown);
    });
    speller.Run("PNEUMONA", {"PNEUMONIA", "PNEUMONIAS"}, nullptr);
  }
  {
    // The header dialog's state picker, for "?" in the state field.
    open();
    ModalDriver driver;
    driver
        .Then([](QWidget* shown) {
          auto* header = dynamic_cast<THeaderInfoDlg*>(shown);
          ASSERT_NE(header, nullptr);
          header->Field(HeaderField::StateCode)->setFocus();
          QTest::keyClicks(header->Field(HeaderField::StateCode), "?");
          Reject(shown);
        })
        .Then([](QWidget* shown) {
          Inspect("OmnVOREL Edit > Header Information, \"?\" in the state field: the state picker", shown);
          Reject(shown);
        });
    window.Choose("EditBrowse");
  }

  // The windows the program shows without waiting, and the boxes of the user-dialog seam.
  QtUserDialogs boxes(&window.form);
  boxes.SetBusyFormFactory(&TMsgDialog::CreateBusyForm);
  {
    ScopedUserDialogs shown(boxes);
    const std::string batch = (data() / "DLGBAT1.DBF").string();
    Opens("OmnVOREL a question box", [&] {
      MessageDlg("The File " + batch + " is still open. Close it?", DlgType::Confirmation, mbYes | mbNo, "Close File: " + batch);
    });
    Opens("OmnVOREL a message box", [] {
      ShowMessage("All database certificates within the specified range have had their digits changed, EXCLUDING any "
                  "duplicates. You must reprocess in order to propogate these certificate number changes to other "
                  "important (text) files.");
    });
    UserDialogs().ShowBusy("Regenerating Index...", "Regenerating Index.\nPlease Wait...");
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<TMsgDialog*>(w) != nullptr && w->isVisible()) Inspect("OmnVOREL the busy message of a long command", w);
    }
    UserDialogs().HideBusy();
  }
  TSplashForm splash;
  splash.SetTitle("OmniVOREL Application");
  Shows("OmnVOREL start-up: the splash window", &splash);
  TFuncKeyFrm card;
  Shows("OmnVOREL certificate form, Alt+F1: the function-key card", &card);
}

// Edit > Certificates with a full certificate, its additional-information screen (F9) and the
// spelling checker over it: every field shows its whole value and can be scrolled into view,
// every label and status panel shows its whole text, no scroll bars on a screen of 1024 x 768
// or more, and each window's frame on the screen.
TEST_F(OmnVorelDialogs, TheCertificateFormShowsAFullCertificateWholeOnTheScreen) {
  OmnVorelWindow window(program());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.form));
  ASSERT_TRUE(window.controller.FileOpen((data() / "DLGBAT1.DBF").string()));
  window.form.SetMenuStateByCount();
  messages.answers["Data Has Changed"] = {mrNo};
  const auto inspectForm = [](const std::string& name, QWidget* shown, TEditBrowseCert* form) {
    auto* cert = dynamic_cast<TfrmEditBrowseCert*>(shown);
    ASSERT_NE(cert, nullptr) << name;
    ASSERT_NE(form, nullptr) << name;
    cert_testing::FillWithLongestValues(*form, *cert);
    QApplication::processEvents();
    Inspect(name, cert);
    for (const std::string& cut : cert_testing::CutFields(*cert)) ADD_FAILURE() << name << ": " << cut;
    // Every field can be brought into view; a screen of 1024 x 768 or more holds the whole form.
    for (const std::string& out : cert_testing::FieldsOutOfReach(*cert)) ADD_FAILURE() << name << ": " << out;
    const QSize screen = cert->screen()->geometry().size();
    if (screen.width() < 1024 || screen.height() < 768) return;
    QScrollArea* view = cert->ScrollBox();
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << name;
    EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << name;
    QWidget* panel = cert->Panel1();
    EXPECT_TRUE(view->viewport()->rect().contains(QRect(panel->mapTo(view->viewport(), QPoint(0, 0)), panel->size())))
        << name;
  };
  const auto focused = [](QWidget* shown) {
    shown->activateWindow();
    return WaitFor([shown] { return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == shown; });
  };
  TfrmSpellClass speller(&window.form);
  TCertPickers pickers(window.forms->PickerWindows());
  QRect frame;
  ModalDriver driver;
  driver
      .Then([&](QWidget* shown) {
        TEditBrowseCert* form = window.controller.EntryForm;
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(focused(shown));
        Key(shown, Qt::Key_F9);
        // Back on the certificate.
        ASSERT_TRUE(shown->isVisible());
        ASSERT_TRUE(focused(shown));
        inspectForm("OmnVOREL Edit > Certificates: the certificate form with a full certificate", shown, form);
        speller.Run("PNEUMONA", {"PNEUMONIA", "PNEUMONIAS"}, form);
        ASSERT_TRUE(focused(shown));
        frame = shown->frameGeometry();
        pickers.RunPicker(CertPickerKind::TobUse, *form);
        ASSERT_TRUE(focused(shown));
        Key(shown, Qt::Key_Escape);
      })
      .Then([&](QWidget* shown) {
        ASSERT_NE(window.controller.EntryForm, nullptr);
        ASSERT_TRUE(focused(shown));
        inspectForm("OmnVOREL certificate form, F9: the additional-information screen with a full certificate", shown,
                    window.controller.EntryForm->AIScreenForm());
        Key(shown, Qt::Key_Escape);
      })
      .Then([](QWidget* shown) {
        Inspect("OmnVOREL certificate form with a full certificate, a cause line left: the spelling checker", shown);
        Reject(shown);
      })
      .Then([&](QWidget* shown) {
        // Centred over the certificate window's frame as it stands.
        Inspect("OmnVOREL certificate form with a full certificate, \"?\" in the tobacco field: the picker", shown);
        const QRect picker = shown->frameGeometry();
        EXPECT_LE(std::abs(picker.center().x() - frame.center().x()), 1);
        EXPECT_LE(std::abs(picker.center().y() - frame.center().y()), 1);
        Reject(shown);
      });
  window.Choose("EditAdd");
  EXPECT_EQ(window.controller.EntryForm, nullptr);
  EXPECT_EQ(messages.Count("Data Has Changed,\nDo You Want To Save It?"), 2);
}

// Edit > Certificates at a remembered place whose top leaves just the room of the frame's top
// part above it, with a remembered height that fills the rest of the free area: a window manager
// frames the window where it stands, and tells it of the frame by no event of its own (no move,
// no resize); framed, the window then takes so much less height that its frame lies wholly on
// the free area. (The frame is that of the form's first opening.)
TEST_F(OmnVorelDialogs, TheCertificateFormAtItsRememberedPlaceKeepsItsFrameOnTheScreen) {
  OmnVorelWindow window(program());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.form));
  window.Open(data() / "DLGBAT1.DBF");
  const QRect area = window.form.screen()->availableGeometry();
  int above = 0;
  {
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      ASSERT_TRUE(WaitFor([shown] { return shown->frameGeometry() != shown->geometry(); }));
      above = shown->geometry().top() - shown->frameGeometry().top();
      shown->close();
    });
    window.Choose("EditAdd");
  }
  window.form.State().EntryFormBounds = Rect{area.left() + 40, area.top() + above, 0, area.height() - above};
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    Inspect("OmnVOREL Edit > Certificates: the certificate form at a remembered place as high as the free area below it",
            shown);
    shown->close();
  });
  window.Choose("EditAdd");
}

// The boxes asked while a long command shows its stay-on-top busy message or progress form stand
// in front of it: a merge's refusal of a batch that another program holds, while "Merging
// Files..." shows, and the exit question asked while a run shows its progress.
TEST_F(OmnVorelDialogs, TheBoxesOfALongCommandStandInFrontOfItsBusyMessageAndProgressForm) {
  testing_support::MakeFixtureBatch(data(), "DLGBAT2", {{"000007", "SEVEN"}});
  OmnVorelWindow window(program());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.form));
  window.Open(data() / "DLGBAT1.DBF");
  // File > Merge File Into Open File, the chosen batch held by another program.
  testing_support::WhileAnotherProcessHolds(data(), "DLGBAT2.DBF", [&] {
    ModalDriver driver;
    driver.Then([](QWidget* shown) {
      auto* name = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      QTest::keyClicks(name, QStringLiteral("DLGBAT2.DBF"));
      QTest::keyClick(name, Qt::Key_Return);
    });
    window.Choose("MergeF2F");
  });
  // The held table refused while the busy message shows.
  // "Merge file not created." with its cause on the next line.
  EXPECT_TRUE(std::any_of(messages.texts.begin(), messages.texts.end(),
                          [](const std::string& text) { return text.rfind(kMergeNotCreatedMessage, 0) == 0; }))
      << ::testing::PrintToString(messages.texts);
  EXPECT_EQ(std::count(messages.busy.begin(), messages.busy.end(), "show Merging Files...|Merging Files.\nPlease Wait..."), 1);

  TProgressDialog progress;
  progress.SetProgressTitle("Processing All Records...(ESC to Exit)");
  ASSERT_TRUE(progress.Execute());
  progress.setPosition(10);
  messages.answers["Are you sure you want to exit OmniVOREL?"] = {mrNo};
  window.form.close();
  EXPECT_TRUE(messages.Saw("Are you sure you want to exit OmniVOREL?"));
  EXPECT_TRUE(window.form.isVisible());
  progress.setPosition(99);
}

// Tools > Options, Build .QRJ File and Create QC Sample open with their frames centred on the
// screen once laid out, and wholly on it.
TEST_F(OmnVorelDialogs, OptionsBuildQrjAndQcSampleOpenCentredOnTheScreen) {
  OmnVorelWindow window(program());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.form));
  ASSERT_TRUE(window.controller.FileOpen((data() / "DLGBAT1.DBF").string()));
  window.form.SetMenuStateByCount();
  const auto centred = [](QWidget* shown) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    const QRect frame = shown->frameGeometry();
    const QRect screen = shown->screen()->geometry();
    EXPECT_EQ(OffScreen(shown), "") << shown->windowTitle().toStdString();
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1) << shown->windowTitle().toStdString();
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1) << shown->windowTitle().toStdString();
    Reject(shown);
  };
  for (const char* command : {"ToolsOptions", "ToolsBuildQRJ", "ToolsQC"}) {
    SCOPED_TRACE(command);
    Opens(std::string("OmnVOREL centred: ") + command, [&] { window.Choose(command); }, centred);
  }
}

// The file dialogs of the main window's commands caption each kind of file once, as the
// operator reads it in the dialog's list of kinds.
TEST_F(OmnVorelDialogs, FileDialogsCaptionTheirKindOnce) {
  OmnVorelWindow window(program());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.form));
  const auto kinds = [](QWidget* shown) {
    std::vector<std::string> shownKinds;
    auto* list = shown->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    EXPECT_NE(list, nullptr);
    for (int i = 0; list != nullptr && i < list->count(); ++i) shownKinds.push_back(list->itemText(i).toStdString());
    Reject(shown);
    return shownKinds;
  };
  std::vector<std::string> shownKinds;
  const auto read = [&](QWidget* shown) { shownKinds = kinds(shown); };
  Opens("OmnVOREL File > Open: the open dialog", [&] { window.Choose("FileOpen"); }, read);
  EXPECT_EQ(shownKinds, std::vector<std::string>{"OmniVOREL (*.dbf)"});
  Opens("OmnVOREL File > Delete: the file dialog", [&] { window.Choose("FileDelete"); }, read);
  EXPECT_EQ(shownKinds, std::vector<std::string>{"Database File (*.dbf)"});
  Opens("OmnVOREL File > Import: the file dialog", [&] { window.Choose("FileImport"); }, read);
  EXPECT_EQ(shownKinds, (std::vector<std::string>{"ASCII File (*.e10)", "All Files (*.*)"}));
  ASSERT_TRUE(window.controller.FileOpen((data() / "DLGBAT1.DBF").string()));
  window.form.SetMenuStateByCount();
  Opens("OmnVOREL File > Merge File Into Open File: the file dialog", [&] { window.Choose("MergeF2F"); }, read);
  EXPECT_EQ(shownKinds, std::vector<std::string>{"OmniVOREL File (*.dbf)"});
}

}  // namespace
}  // namespace plox::screens
