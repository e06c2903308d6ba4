// The digit change's window offscreen: its controls, a digit box enabling its value edit, the
// range edits padded when left, Esc, and a change typed with the keys over a fixture batch.
#include "entry/tools/frmDigitChange.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

using namespace tools_testing;
using plox::testing::ModalDriver;

TDigitChange* AsForm(QWidget* shown) {
  auto* form = dynamic_cast<TDigitChange*>(shown);
  EXPECT_NE(form, nullptr);
  return form;
}

class DigitChangeFormTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    WriteBatch(data(), "DIGITS",
               {Cert{{{"CERT_NMB", "100001"}, {"SEX", "M"}}}, Cert{{{"CERT_NMB", "100002"}, {"SEX", "F"}}}});
    ASSERT_TRUE(host.FileOpen(Path("DIGITS.DBF"), false));
  }

  CertRecord buffer;
};

TEST_F(DigitChangeFormTest, TheControlsAndTheirStates) {
  TDigitChangeRules rules(buffer, host.AIFile(), *host.MainFile());
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    TDigitChange* form = AsForm(shown);
    EXPECT_EQ(form->windowTitle(), "Change Certificate Number Digits");
    EXPECT_EQ(QApplication::focusWidget(), form->BegCertifNumEc());
    EXPECT_TRUE(form->DigCB(0)->isChecked());
    EXPECT_TRUE(form->ValueEdit(0)->isEnabled());
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(form->ValueEdit(i)->isEnabled()) << i;
    EXPECT_TRUE(form->DupRule(0)->isChecked());
    EXPECT_EQ(form->DupRule(2)->text(), "Delete the other record");
    // Checking a box enables its value edit and focuses it; unchecking empties it.
    QTest::mouseClick(form->DigCB(3), Qt::LeftButton);
    EXPECT_TRUE(form->ValueEdit(3)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form->ValueEdit(3));
    QTest::keyClick(form->ValueEdit(3), Qt::Key_7);
    EXPECT_EQ(form->ValueEdit(3)->Text(), "7");
    QTest::mouseClick(form->DigCB(3), Qt::LeftButton);
    EXPECT_FALSE(form->ValueEdit(3)->isEnabled());
    EXPECT_EQ(form->ValueEdit(3)->Text(), "");
    // A short number is padded when its edit is left; All fills the batch's range.
    form->BegCertifNumEc()->setFocus();
    QTest::keyClicks(form->BegCertifNumEc(), "7");
    QTest::keyClick(form->BegCertifNumEc(), Qt::Key_Enter);
    EXPECT_EQ(form->BegCertifNumEc()->Text(), "000007");
    EXPECT_EQ(QApplication::focusWidget(), form->EndCertifNumEc());
    form->AllBtn()->click();
    EXPECT_EQ(form->BegCertifNumEc()->Text(), "100001");
    EXPECT_EQ(form->EndCertifNumEc()->Text(), "100002");
    QTest::keyClick(form, Qt::Key_Escape);
  });
  TDigitChange form(rules);
  EXPECT_EQ(form.ShowModal(), mrCancel);
  host.FileClose();
  EXPECT_EQ(Numbers(ReadTable(data() / "DIGITS")), (std::vector<std::string>{"100001", "100002"}));
}

TEST_F(DigitChangeFormTest, AChangeTypedWithTheKeys) {
  TDigitChangeRules rules(buffer, host.AIFile(), *host.MainFile());
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    TDigitChange* form = AsForm(shown);
    // Six digits move on to the ending edit by themselves.
    QTest::keyClicks(form->BegCertifNumEc(), "100000");
    EXPECT_EQ(QApplication::focusWidget(), form->EndCertifNumEc());
    QTest::keyClicks(form->EndCertifNumEc(), "100001");
    form->ValueEdit(0)->setFocus();
    QTest::keyClick(form->ValueEdit(0), Qt::Key_5);
    form->DupRule(2)->click();
    form->ChangeBtn()->click();
  });
  TDigitChange form(rules);
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_TRUE(dialogs.Saw(kDigitsChangedText[2]));
  host.FileClose();
  EXPECT_EQ(Numbers(ReadTable(data() / "DIGITS")), (std::vector<std::string>{"100002", "500001"}));
}

// The change and cancel buttons are no default buttons (the edits take Enter as a move on), and
// Enter on either of them once it had the focus did nothing.
TEST_F(DigitChangeFormTest, EnterOnAFocusedButtonClicksIt) {
  TDigitChangeRules rules(buffer, host.AIFile(), *host.MainFile());
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    TDigitChange* form = AsForm(shown);
    form->CancelBtn()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->CancelBtn(), Qt::Key_Return);
  });
  {
    TDigitChange form(rules);
    EXPECT_EQ(form.ShowModal(), mrCancel);
  }
  driver.Then([&](QWidget* shown) {
    TDigitChange* form = AsForm(shown);
    QTest::keyClicks(form->BegCertifNumEc(), "100000");
    QTest::keyClicks(form->EndCertifNumEc(), "100001");
    form->ValueEdit(0)->setFocus();
    QTest::keyClick(form->ValueEdit(0), Qt::Key_5);
    form->DupRule(2)->click();
    form->ChangeBtn()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->ChangeBtn(), Qt::Key_Enter, Qt::KeypadModifier);
  });
  TDigitChange form(rules);
  EXPECT_EQ(form.ShowModal(), mrOk);
  host.FileClose();
  EXPECT_EQ(Numbers(ReadTable(data() / "DIGITS")), (std::vector<std::string>{"100002", "500001"}));
}

}  // namespace
}  // namespace plox
