// The dialogs of the batch-file commands shown offscreen, each driven through one whole run from
// its menu command: Create QC Sample w/ QIN file typed, refused, padded and drawn into a sample;
// Build .QRJ File with the state picker, the list, the hints and colours and the file written.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/tables/clsStateList.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/app_test_support.h"
#include "common/dialogs/frmStateList.h"
#include "entry/batchfiles/dlgQCSample.h"
#include "entry/batchfiles/frmBuildQRJ.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing::ModalDriver;
using testing::WaitFor;

constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";
constexpr const char* kHdr = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

class BatchFileDialogsTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    StartController();
    SetHeaderDialogRunner([](const HeaderDialogRequest& request) {
      return testing_support::AcceptHeader(request, kStates, "Q07");
    });
  }
  void TearDown() override {
    SetHeaderDialogRunner({});
    SetQCSampleDialogRunner({});
    SetBuildQrjDialogRunner({});
    ControllerTest::TearDown();
  }
  void MakeBatch(const std::string& name, int certificates) {
    {
      xbase::Code4 code;
      TVorelFile batch(code, name + ".DBF", data(), kMainFile);
      ASSERT_TRUE(batch.IsOpen());
      for (int i = 1; i <= certificates; ++i) {
        CertRecord record;
        char cert[8];
        std::snprintf(cert, sizeof cert, "%06d", i);
        record.certNumber = cert;
        ASSERT_EQ(batch.Append(record), 0);
      }
      EXPECT_EQ(batch.Close(), 0);
    }
    ASSERT_TRUE(WriteFileAtomically(data() / (name + ".HDR"), kHdr));
  }
  static bool FocusReaches(QWidget* dialog, QWidget* widget) {
    const bool reached = WaitFor([&] { return dialog->focusWidget() == widget; });
    QTest::qWait(20);  // the check of the edit left runs on the way
    return reached && dialog->focusWidget() == widget;
  }
};

TEST_F(BatchFileDialogsTest, QcSampleDialogThroughOneWholeRun) {
  MakeBatch("ZAQCD01", 40);
  ASSERT_TRUE(controller->FileOpen((data() / "ZAQCD01.DBF").string()));
  InstallQCSampleDialog(nullptr);
  shared.newFileAnswers.push_back({mrOk, "ZAQCD02"});
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    auto* dlg = dynamic_cast<TQCSampleDlg*>(shown);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Generate QC Sample Database");
    EXPECT_EQ(dlg->BegCertifNumEc()->EditMask(), "999999;0; ");
    EXPECT_EQ(dlg->SkipIntervalEc()->MaxLength(), 6);
    EXPECT_EQ(dlg->AllBtn()->text(), "&All");
    EXPECT_EQ(dlg->GetBtn()->text(), "Get &Sample");
    EXPECT_EQ(dlg->CancelBtn()->text(), "&Cancel");

    // 3 typed in the beginning and left with Enter: padded, the focus on the ending.
    dlg->BegCertifNumEc()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(dlg->BegCertifNumEc(), "3");
    QTest::keyClick(dlg->BegCertifNumEc(), Qt::Key_Return);
    EXPECT_TRUE(FocusReaches(dlg, dlg->EndCertifNumEc()));
    EXPECT_EQ(dlg->BegCertifNumEc()->Text(), "000003");
    // Six digits move on by themselves.
    QTest::keyClicks(dlg->EndCertifNumEc(), "000038");
    EXPECT_TRUE(FocusReaches(dlg, dlg->StartNumEc()));

    // Get Sample with parameters missing: the message, the focus on the first empty one.
    QTest::mouseClick(dlg->GetBtn(), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{kQCParametersMissing});
    EXPECT_TRUE(FocusReaches(dlg, dlg->StartNumEc()));
    QTest::keyClicks(dlg->StartNumEc(), "7");
    QTest::keyClick(dlg->StartNumEc(), Qt::Key_Down);
    EXPECT_TRUE(FocusReaches(dlg, dlg->SkipIntervalEc()));
    // A skip interval of 0 is refused the same way.
    QTest::keyClicks(dlg->SkipIntervalEc(), "0");
    QTest::mouseClick(dlg->GetBtn(), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts.size(), 2u);
    EXPECT_TRUE(FocusReaches(dlg, dlg->SkipIntervalEc()));
    QTest::keyClick(dlg->SkipIntervalEc(), Qt::Key_Backspace);
    QTest::keyClicks(dlg->SkipIntervalEc(), "10");

    // All takes the batch's range.
    QTest::mouseClick(dlg->AllBtn(), Qt::LeftButton);
    EXPECT_EQ(dlg->BegCertifNumEc()->Text(), "000001");
    EXPECT_EQ(dlg->EndCertifNumEc()->Text(), "000040");
    EXPECT_TRUE(FocusReaches(dlg, dlg->StartNumEc()));
    QTest::mouseClick(dlg->GetBtn(), Qt::LeftButton);
  });
  commands->ToolsQCClick();
  EXPECT_TRUE(dialogs.Saw("4 certificates matched criteria."));
  EXPECT_FALSE(dialogs.Saw(kQCNotCompleted));
  // The sample holds 7, 17, 27 and 37, and its QIN file; the source is open again.
  EXPECT_EQ(FileBytes(data() / "ZAQCD02.QIN").size(), 4u * 263);
  EXPECT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(controller->MainFile->TablePath(), data() / "ZAQCD01.DBF");
  EXPECT_EQ(controller->MainFile->Count(kCountLive), 40);
}

TEST_F(BatchFileDialogsTest, QcSampleDialogCancelled) {
  MakeBatch("ZAQCD03", 5);
  ASSERT_TRUE(controller->FileOpen((data() / "ZAQCD03.DBF").string()));
  InstallQCSampleDialog(nullptr);
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    auto* dlg = dynamic_cast<TQCSampleDlg*>(shown);
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(dlg->CancelBtn(), Qt::LeftButton);
  });
  commands->ToolsQCClick();
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{kQCNotCompleted});
  EXPECT_TRUE(controller->FileIsOpen());
}

TEST_F(BatchFileDialogsTest, QrjDialogThroughOneWholeRun) {
  InstallBuildQrjDialog(nullptr);
  shared.newFileAnswers.push_back({mrOk, "QRJDLG1"});
  const QColor focusColour(122, 198, 214);
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    auto* dlg = dynamic_cast<TfrmBuildQRJ*>(shown);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Build .QRJ File");
    EXPECT_EQ(dlg->Panel(1)->text(), "0 Certificates");
    EXPECT_EQ(dlg->StateLbl()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(dlg->CertificateEdit()->EditMask(), "999999;0; ");

    dlg->StateEdit()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(FocusReaches(dlg, dlg->StateEdit()));
    EXPECT_EQ(dlg->Panel(0)->text(), kQrjStateHint);
    EXPECT_EQ(dlg->StateEdit()->palette().color(QPalette::Base), focusColour);
    // "?" opens the picker (the next step chooses Quibble Bay there).
    QTest::keyClicks(dlg->StateEdit(), "?");
    // The offscreen platform does not give the dialog back its activation after the picker.
    dlg->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
    EXPECT_TRUE(FocusReaches(dlg, dlg->CertificateEdit()));
    EXPECT_EQ(dlg->StateEdit()->Text(), "QB");
    EXPECT_EQ(dlg->StateLbl()->text(), "Quibble Bay");
    EXPECT_NE(dlg->StateEdit()->palette().color(QPalette::Base), focusColour);
    EXPECT_EQ(dlg->Panel(0)->text(), kQrjCertificateHint);
    EXPECT_EQ(dlg->CertificateEdit()->palette().color(QPalette::Base), focusColour);

    for (const char* cert : {"300", "20", "100", "20"}) {
      QTest::keyClicks(dlg->CertificateEdit(), cert);
      QTest::keyClick(dlg->CertificateEdit(), Qt::Key_Return);
      EXPECT_EQ(dlg->CertificateEdit()->Text(), "");
    }
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{kQrjAlreadyInList});
    ASSERT_EQ(dlg->CertListBox()->count(), 3);
    EXPECT_EQ(dlg->CertListBox()->item(0)->text(), "000020");
    EXPECT_EQ(dlg->Panel(1)->text(), "3 Certificates");

    // Enter in the list removes the selected certificate.
    dlg->CertListBox()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(FocusReaches(dlg, dlg->CertListBox()));
    EXPECT_EQ(dlg->Panel(0)->text(), kQrjListHint);
    dlg->CertListBox()->setCurrentRow(1);
    QTest::keyClick(dlg->CertListBox(), Qt::Key_Return);
    EXPECT_EQ(dlg->CertListBox()->count(), 2);
    EXPECT_EQ(dlg->Panel(1)->text(), "2 Certificates");

    dlg->BuildBtn()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(FocusReaches(dlg, dlg->BuildBtn()));
    EXPECT_EQ(dlg->Panel(0)->text(), kQrjBuildHint);
    QTest::mouseClick(dlg->BuildBtn(), Qt::LeftButton);
  });
  driver.Then([&](QWidget* shown) {
    auto* picker = dynamic_cast<TfrmStateList*>(shown);
    ASSERT_NE(picker, nullptr);
    picker->StateListBox()->setCurrentRow(1);
    QTest::keyClick(picker->StateListBox(), Qt::Key_Return);
  });
  commands->ToolsBuildQRJClick();
  EXPECT_EQ(shared.newFileCaptions, std::vector<std::string>{kQrjNameCaption});
  EXPECT_TRUE(dialogs.Saw("Create " + (data() / "QRJDLG1.QRJ").string() + "?"));
  EXPECT_EQ(FileBytes(data() / "QRJDLG1.QRJ"), "QB 000020\r\nQB 000300\r\n");
}

TEST_F(BatchFileDialogsTest, QrjDialogWithoutAStateListClosesAtOnce) {
  std::filesystem::remove(tables() / "States03.txt");
  InstallBuildQrjDialog(nullptr);
  commands->ToolsBuildQRJClick();
  EXPECT_TRUE(dialogs.Saw(kQrjStatesNotFound));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace plox
