// The window each dialog of the data-entry program belongs to, offscreen, with the forms installed
// as at start-up over a maximised main window: a dialog opened from the main window's commands
// belongs to the main window, one opened from a dialog (the state picker) to that dialog, and one
// opened from the certificate form's keys to the certificate window in front, both as its parent
// widget and as the window it stands over (its transient parent), so that a window manager opens
// it in front of that window.
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/base/ScriptedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/OmnVorelWindow_test.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsCoderStats.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/dlgHeaderInfo.h"
#include "entry/app/frmFuncKey.h"
#include "entry/app/frmMainForm.h"
#include "entry/app/qtOmnVorelForms.h"
#include "entry/batchfiles/frmBuildQRJ.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/certificate/frmEditBrowseCert.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing_support::OmnVorelWindow;
using testing::ModalDriver;
using testing::WaitFor;

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";

// A widget's name for the messages: its object name and its caption.
std::string Name(const QWidget* widget) {
  if (widget == nullptr) return "none";
  return widget->objectName().toStdString() + " \"" + widget->windowTitle().toStdString() + "\"";
}

// The widget whose window is `window`.
const QWidget* WidgetOf(const QWindow* window) {
  if (window == nullptr) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowHandle() == window) return w;
  }
  return nullptr;
}

// Whom a shown dialog belongs to: its parent widget and the window it stands over (with their
// names as they were then, for the messages).
struct Owner {
  const QWidget* parent = nullptr;
  const QWidget* over = nullptr;
  std::string parentName, overName;
  bool operator==(const Owner& o) const { return parent == o.parent && over == o.over; }
};
std::ostream& operator<<(std::ostream& out, const Owner& o) {
  return out << "parent " << o.parentName << ", over " << o.overName;
}

Owner OwnerOf(const QWidget* dialog) {
  const QWindow* window = dialog->windowHandle();
  const QWidget* over = WidgetOf(window != nullptr ? window->transientParent() : nullptr);
  return Owner{dialog->parentWidget(), over, Name(dialog->parentWidget()), Name(over)};
}
Owner Is(const QWidget* opener) { return Owner{opener, opener, Name(opener), Name(opener)}; }

class DialogOwnersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& folder : {program(), data(), tables(), backup()}) fs::create_directories(folder);
    const fs::path sample = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
    for (const auto& entry : fs::directory_iterator(sample)) fs::copy_file(entry.path(), tables() / entry.path().filename());
    fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables" / "EXTERN10.DAT", tables() / "EXTERN10.DAT");
    ASSERT_TRUE(WriteFileAtomically(tables() / "States03.txt", kStates));
    {
      // Two certificates, the first processed (so that F6 has something to show).
      xbase::Code4 code;
      TVorelFile batch(code, "OWNERS1.DBF", data(), kMainFile);
      ASSERT_TRUE(batch.IsOpen());
      for (const char* number : {"000005", "000006"}) {
        CertRecord record;
        record.certNumber = number;
        record.sex = "F";
        record.lines[0].text = "PNEUMONIA";
        if (record.certNumber.View() == "000005") record.codedEntity = "123456";
        ASSERT_EQ(batch.Append(record), 0);
      }
    }
    ASSERT_TRUE(WriteFileAtomically(data() / "OWNERS1.HDR", testing_support::kTestHeader));
    // The coder-time table that View/Reports > Coder Statistics reads.
    xbase::Code4 code;
    TVorelFile times(code, data(), kTimeFile);
    ASSERT_EQ(times.CreateTimeFile(data() / kCoderTimeTableName), 0);
    times.CloseTimeFile();
  }
  void TearDown() override { current_header_copy.Clear(); }
  void Settings(bool coderStatistics) {
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.ini",
                                    "[OmniVOREL]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                                        "\r\nBackupPath=" + backup().string() + "\r\nQDWPath=" + program().string() +
                                        "\r\nCoderStatActive=" + (coderStatistics ? "true" : "false") +
                                        "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
  }
  fs::path program() const { return dir.path() / "prog"; }
  fs::path data() const { return dir.path() / "data"; }
  fs::path tables() const { return dir.path() / "tables"; }
  fs::path backup() const { return dir.path() / "backup"; }

  TestFolder dir;
  testing_support::ScriptedDialogs messages;
  ScopedUserDialogs scoped{messages};
};

void Reject(QWidget* shown) {
  if (auto* dialog = qobject_cast<QDialog*>(shown)) dialog->reject();
  else shown->close();
}

// The operator's key to the control that has the focus (to the active window when none has it).
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
  ASSERT_NE(focus, nullptr) << QKeySequence(key | modifiers).toString().toStdString();
  QTest::keyClick(focus, key, modifiers);
}

TEST_F(DialogOwnersTest, TheMainWindowsCommandsOpenTheirDialogsInFrontOfIt) {
  Settings(false);
  OmnVorelWindow p(program());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.form));
  struct Case {
    const char* action;
    const char* dialog;  // the object name of the dialog the command opens
  };
  const std::vector<Case> cases = {
      {"GenerateRejectDB", "frmRejectsSource"},       // Process > Generate Reject Database
      {"PrintRejectedCertificates", "frmRejectsSource"},  // View/Reports > Print Rejected Certificates
      {"ToolsDigits", "DigitChange"},                 // Tools > Change Certificate Digits
      {"ToolsFilter", "frmFilter"},                   // Tools > Filter
      {"Illegibles", "frmIllegible"},                 // Tools > Illegibles
      {"EditBrowse", "HeaderInfoDlg"},                // Edit > Header Information
      {"EditDelete", "DeleteCertDlg"},                // Edit > Delete Certificates
      {"ToolsBuildQRJ", "frmBuildQRJ"},               // Tools > Build .QRJ File
      {"ToolsQC", "QCSample"},                        // Tools > Create QC Sample w/ QIN file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    p.Open(data() / "OWNERS1.DBF");
    std::string shownName;
    Owner owner;
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      shownName = shown->objectName().toStdString();
      owner = OwnerOf(shown);
      Reject(shown);
    });
    p.Choose(c.action);
    EXPECT_EQ(shownName, c.dialog);
    EXPECT_EQ(owner, Is(&p.form));
  }
}

TEST_F(DialogOwnersTest, TheStatePickerOpensInFrontOfTheDialogWhoseStateFieldAsksForIt) {
  Settings(false);
  OmnVorelWindow p(program());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.form));
  p.Open(data() / "OWNERS1.DBF");
  for (const char* action : {"EditBrowse", "ToolsBuildQRJ"}) {
    SCOPED_TRACE(action);
    QPointer<QWidget> opener;
    Owner owner;
    ModalDriver driver;
    driver
        .Then([&](QWidget* shown) {
          opener = shown;
          TMaskEdit* state = nullptr;
          if (auto* header = dynamic_cast<THeaderInfoDlg*>(shown)) state = header->Field(HeaderField::StateCode);
          if (auto* build = dynamic_cast<TfrmBuildQRJ*>(shown)) state = build->StateEdit();
          ASSERT_NE(state, nullptr);
          state->setFocus();
          Key(Qt::Key_Question);
          Reject(shown);
        })
        .Then([&](QWidget* picker) {
          EXPECT_EQ(picker->objectName().toStdString(), "frmStateList");
          owner = OwnerOf(picker);
          ASSERT_TRUE(opener);
          EXPECT_EQ(owner, Is(opener));
          Reject(picker);
        });
    p.Choose(action);
    EXPECT_NE(owner.parent, nullptr);
  }
}

TEST_F(DialogOwnersTest, TheUserIdAndTheCoderStatisticsRangeBelongToTheMainWindow) {
  Settings(true);
  Owner owner;
  std::unique_ptr<OmnVorelWindow> started;
  {
    ModalDriver driver;
    driver.Then([&](QWidget* shown) {
      EXPECT_EQ(shown->objectName().toStdString(), "IDEntryDlg");
      owner = OwnerOf(shown);
      QTest::keyClicks(QApplication::focusWidget(), "CODER1");
      Key(Qt::Key_Return);
    });
    started = std::make_unique<OmnVorelWindow>(program());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&started->form));
    ASSERT_TRUE(WaitFor([&] { return started->form.State().UserId() == "CODER1"; }));
  }
  OmnVorelWindow& p = *started;
  EXPECT_EQ(owner, Is(&p.form));
  // View/Reports > Coder Statistics: the range of dates.
  p.Open(data() / "OWNERS1.DBF");
  std::string shownName;
  ModalDriver range;
  range.Then([&](QWidget* shown) {
    shownName = shown->objectName().toStdString();
    owner = OwnerOf(shown);
    Reject(shown);
  });
  p.Choose("ReportsCoder");
  EXPECT_EQ(shownName, "CoderStatsDlg");
  EXPECT_EQ(owner, Is(&p.form));
}

// Edit > Certificates: the function-key card (Alt+F1), the certificate search (F5) and the
// processed output (F6) belong to the certificate window; on the additional-information screen
// (F9) the external-cause picker (">>" in a cause line) and its full-text box ("R") belong to that
// screen. The card takes the focus as the form gives it, its Esc closes it, and when the form has
// gone the card belongs to the main window again.
TEST_F(DialogOwnersTest, TheCertificateFormsKeysOpenTheirWindowsInFrontOfIt) {
  Settings(false);
  OmnVorelWindow p(program());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.form));
  p.Open(data() / "OWNERS1.DBF");
  messages.answers["Data Has Changed"] = {mrNo};
  QPointer<TFuncKeyFrm> card(&p.forms->KeyCard());
  QPointer<QWidget> certWindow;
  QPointer<QWidget> aiScreen;
  std::vector<std::pair<std::string, Owner>> owners;
  std::vector<std::pair<std::string, Owner>> expected;
  const auto note = [&](QWidget* shown, QWidget* opener) {
    owners.emplace_back(shown->objectName().toStdString(), OwnerOf(shown));
    expected.emplace_back(shown->objectName().toStdString(), Is(opener));
  };
  ModalDriver driver;
  driver
      .Then([&](QWidget* shown) {
        certWindow = shown;
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != nullptr; }));
        Key(Qt::Key_F1, Qt::AltModifier);
        ASSERT_TRUE(card->isVisible());
        note(card, shown);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == card; })) << "the card has the focus";
        Key(Qt::Key_Escape);
        EXPECT_FALSE(card->isVisible()) << "Esc on the card closes it";
        EXPECT_TRUE(shown->isVisible()) << "and not the form";
        // Without a window manager nothing gives the form the focus back when a window in front
        // of it closes: the test does, as the window manager would.
        const auto back = [shown] {
          shown->activateWindow();
          return QTest::qWaitForWindowActive(shown) && WaitFor([] { return QApplication::focusWidget() != nullptr; });
        };
        for (Qt::Key key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F9, Qt::Key_Escape}) {
          ASSERT_TRUE(back());
          Key(key);
        }
      })
      .Then([&](QWidget* search) {
        note(search, certWindow);
        Reject(search);
      })
      .Then([&](QWidget* output) {
        note(output, certWindow);
        Reject(output);
      })
      .Then([&](QWidget* screen) {
        aiScreen = screen;
        auto* ai = dynamic_cast<TfrmEditBrowseCert*>(screen);
        ASSERT_NE(ai, nullptr);
        QTest::mouseClick(ai->Edit(kCause1aVal), Qt::LeftButton);
        Key(Qt::Key_Home);
        QTest::keyClicks(QApplication::focusWidget(), ">>");
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
        ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() != nullptr; }));
        Key(Qt::Key_Escape);
      })
      .Then([&](QWidget* picker) {
        note(picker, aiScreen);
        QTest::keyClicks(QApplication::focusWidget(), "R");
      })
      .Then([&](QWidget* box) {
        note(box, aiScreen);
        Reject(box);
      });
  p.Choose("EditAdd");
  std::vector<std::string> names;
  for (const auto& [name, owner] : owners) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"FuncKeyFrm", "CertSearchFrm", "ProcOutputFrm", "frmExternCList", "frmR88Text"}));
  EXPECT_EQ(owners, expected);
  EXPECT_EQ(p.controller.EntryForm, nullptr);
  EXPECT_TRUE(certWindow.isNull()) << "the certificate window has gone";
  ASSERT_FALSE(card.isNull()) << "the card lives on";
  EXPECT_EQ(card->parentWidget(), &p.form);
}

}  // namespace
}  // namespace plox
