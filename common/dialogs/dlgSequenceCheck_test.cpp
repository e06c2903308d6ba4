// The sequence-check dialog shown offscreen by the sequence check through the program's
// factory: its preset range, the padding of a number that is left, the ACTUAL rule, the refusal
// of an empty number, the moves at six digits and with the keys, Cancel, and F1.
#include "common/dialogs/dlgSequenceCheck.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/DialogHelp.h"
#include "common/dialogs/clsSeqCheck.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

using testing::ModalDriver;
using testing::WaitFor;

TSequenceCheckDlg* AsDialog(QWidget* shown) {
  auto* dialog = dynamic_cast<TSequenceCheckDlg*>(shown);
  EXPECT_NE(dialog, nullptr);
  return dialog;
}

class SequenceCheckDlgTest : public ::testing::Test {
 protected:
  SequenceCheckDlgTest() {
    std::ofstream out(qin(), std::ios::binary);
    for (const char* n : {"000001", "000002", "000003", "000005", "000005", "000009"}) out << "2009ZA" << n << "\r\n";
  }
  std::filesystem::path qin() const { return dir / "SEQDLG1.QIN"; }
  std::string Report() const { return FileBytes(SequenceReportPath(qin())); }

  TestFolder dir;
  FakeUserDialogs messages;
  ScopedUserDialogs scopedMessages{messages};
  TSharedDialogFactory factory;
  ScopedSharedDialogs scopedDialogs{factory};
};

TEST_F(SequenceCheckDlgTest, PresetRangePaddingAndTheActualRule) {
  TDataWrapper wrapper(qin());
  TSequenceCheck check(wrapper);
  check.SetBeginNumber(1);
  check.SetEndNumber(10);
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    TSequenceCheckDlg* dlg = AsDialog(shown);
    EXPECT_EQ(dlg->windowTitle(), "Sequence Check");
    EXPECT_EQ(dlg->BegCertifNumEc()->Text(), "000001");
    EXPECT_EQ(dlg->EndCertifNumEc()->Text(), "000010");
    EXPECT_EQ(dlg->BegCertifNumEc()->EditMask(), "999999;0; ");
    EXPECT_TRUE(dlg->Option(kSequenceSeries)->isChecked());
    EXPECT_EQ(dlg->Option(kSequenceStandard)->text(), "Standard Report (All series, Missing records)");
    EXPECT_EQ(dlg->focusWidget(), dlg->OkBtn());
    EXPECT_EQ(dlg->OkBtn()->text(), "&OK");

    // 42 typed into the beginning and left with Enter: padded, the focus on the ending.
    dlg->BegCertifNumEc()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(dlg->BegCertifNumEc(), "42");
    QTest::keyClick(dlg->BegCertifNumEc(), Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return dlg->BegCertifNumEc()->Text() == "000042"; }));
    EXPECT_EQ(dlg->focusWidget(), dlg->EndCertifNumEc());
    EXPECT_TRUE(messages.Texts().empty());

    // ACTUAL puts the shown range back and disables the edits; STANDARD enables them again.
    QTest::mouseClick(dlg->Option(kSequenceActual), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kActualRangeMessage});
    EXPECT_EQ(dlg->BegCertifNumEc()->Text(), "000001");
    EXPECT_FALSE(dlg->BegCertifNumEc()->isEnabled());
    EXPECT_FALSE(dlg->EndCertifNumEc()->isEnabled());
    EXPECT_EQ(dlg->focusWidget(), dlg->OkBtn());
    QTest::mouseClick(dlg->Option(kSequenceStandard), Qt::LeftButton);
    EXPECT_TRUE(dlg->BegCertifNumEc()->isEnabled());
    EXPECT_TRUE(dlg->EndCertifNumEc()->isEnabled());
    EXPECT_EQ(dlg->GetReportKind(), kSequenceStandard);
    QTest::mouseClick(dlg->OkBtn(), Qt::LeftButton);
  });
  EXPECT_TRUE(check.Run());
  const std::string report = Report();
  EXPECT_EQ(report.rfind("\r\nSEQUENCE CHECK 'STANDARD' REPORT\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("Beginning Requested Number  : 000001\r\nEnding Requested Number     : 000010\r\n"),
            std::string::npos);
  EXPECT_EQ(messages.busy.size(), 2u);
}

TEST_F(SequenceCheckDlgTest, AnEmptyNumberIsRefusedAndCancelWritesNothing) {
  TDataWrapper wrapper(qin());
  TSequenceCheck check(wrapper);
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    TSequenceCheckDlg* dlg = AsDialog(shown);
    // Text mode has no last-line step: the range ends at the second line.
    EXPECT_EQ(dlg->BegCertifNumEc()->Text(), "000001");
    EXPECT_EQ(dlg->EndCertifNumEc()->Text(), "000002");
    dlg->EndCertifNumEc()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dlg->EndCertifNumEc(), Qt::Key_Delete);  // the whole text was selected
    EXPECT_EQ(dlg->EndCertifNumEc()->Text(), "");
    QTest::keyClick(dlg->EndCertifNumEc(), Qt::Key_Tab);
    EXPECT_TRUE(WaitFor([&] { return !messages.Texts().empty(); }));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMustEnterCertificateNumber});
    EXPECT_TRUE(WaitFor([&] { return dlg->focusWidget() == dlg->EndCertifNumEc(); }));
    // Going to Cancel asks for no number.
    QTest::mouseClick(dlg->CancelBtn(), Qt::LeftButton);
  });
  EXPECT_FALSE(check.Run());
  EXPECT_FALSE(std::filesystem::exists(SequenceReportPath(qin())));
  EXPECT_EQ(messages.Texts().size(), 1u);
  EXPECT_TRUE(messages.busy.empty());
}

TEST_F(SequenceCheckDlgTest, SixDigitsAndTheKeysMoveTheFocus) {
  TSequenceCheckDlg dlg;
  dlg.SetBeginNumber(100);
  dlg.SetEndNumber(200);
  int help = -1;
  SetDialogHelpOpener([&help](int context) { help = context; });
  ModalDriver driver;
  driver.Then([&](QWidget*) {
    dlg.BegCertifNumEc()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(dlg.BegCertifNumEc(), "123456");
    EXPECT_EQ(dlg.focusWidget(), dlg.EndCertifNumEc());
    QTest::keyClicks(dlg.EndCertifNumEc(), "000001");
    EXPECT_EQ(dlg.focusWidget(), dlg.OkBtn());
    // An ending below the beginning is refused at OK.
    QTest::mouseClick(dlg.OkBtn(), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kBeginGreaterThanEnd});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), dlg.BegCertifNumEc());
    dlg.EndCertifNumEc()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(dlg.EndCertifNumEc(), "654321");
    EXPECT_EQ(dlg.focusWidget(), dlg.OkBtn());
    dlg.EndCertifNumEc()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dlg.EndCertifNumEc(), Qt::Key_Up);
    EXPECT_EQ(dlg.focusWidget(), dlg.BegCertifNumEc());
    QTest::keyClick(dlg.BegCertifNumEc(), Qt::Key_Down);
    EXPECT_EQ(dlg.focusWidget(), dlg.EndCertifNumEc());
    QTest::keyClick(&dlg, Qt::Key_F1);
    QTest::mouseClick(dlg.OkBtn(), Qt::LeftButton);
  });
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  SetDialogHelpOpener({});
  EXPECT_EQ(dlg.GetBeginNumber(), 123456u);
  EXPECT_EQ(dlg.GetEndNumber(), 654321u);
  EXPECT_EQ(dlg.GetReportKind(), kSequenceSeries);
  EXPECT_EQ(help, HelpContextFor(ProgramFileName(), kSequenceCheckHelp));
  EXPECT_EQ(HelpContextFor("OmnVOREL", kSequenceCheckHelp), 126);
  EXPECT_EQ(HelpContextFor("QUIL.exe", kSequenceCheckHelp), 54);
  EXPECT_EQ(HelpContextFor("VOREL200", kSequenceCheckHelp), 80);
}

}  // namespace
}  // namespace plox
