// The filter dialog's window offscreen: its design, rows 2 and 3 coming and going with their
// places, the masks, the debug label and Esc, a click whose focus the rules send elsewhere, and a
// Generate over a fixture batch driven by keys.
#include "entry/tools/dlgFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include "common/dialogs/DialogFit_test.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"
#include "entry/tools/clsUtilsVorel.h"
#include "entry/tools/tools_test_support.h"

namespace plox {
namespace {

using namespace tools_testing;
using plox::testing::ModalDriver;

TfrmFilter* AsForm(QWidget* shown) {
  auto* form = dynamic_cast<TfrmFilter*>(shown);
  EXPECT_NE(form, nullptr);
  return form;
}
QComboBox* List(TfrmFilter* form, int id) { return static_cast<QComboBox*>(form->Control(id)); }
TMaskEdit* Edit(TfrmFilter* form, int id) { return static_cast<TMaskEdit*>(form->Control(id)); }
QWidget* Focused() { return QApplication::focusWidget(); }
void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(target, key, mods);
}

class FilterFormTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    WriteBatch(data(), "SRC0001",
               {Cert{{{"CERT_NMB", "000001"}, {"SEX", "M"}}}, Cert{{{"CERT_NMB", "000002"}, {"SEX", "F"}}}});
    ASSERT_TRUE(host.FileOpen(Path("SRC0001.DBF"), true));
    host.calls.clear();
    InstallFilterDialog(nullptr);
  }
  void TearDown() override {
    SetFilterDialogRunner({});
    ToolsTest::TearDown();
  }
  TFilterDialogRules rules{host};
};

TEST_F(FilterFormTest, RowsComeAndGoInTheirPlaces) {
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    TfrmFilter* form = AsForm(shown);
    EXPECT_EQ(form->windowTitle(), "Filter Database");
    EXPECT_EQ(form->height(), 213);
    EXPECT_GE(form->width(), 626);
    EXPECT_EQ(form->Panel()->geometry(), QRect(0, 0, form->width() - 1, 193));
    EXPECT_EQ(form->StatusBar()->findChild<QLabel*>("StatusPanel0")->text().toStdString(), kFilterStatusText);
    EXPECT_EQ(Focused(), form->Control(kParameterList1));
    EXPECT_FALSE(form->Control(kParameterList2)->isVisible());
    EXPECT_FALSE(form->Control(kSaveButton1)->isVisible());
    // The buttons at their row and size, beside the check boxes, whose texts they leave whole.
    const QRect generate = form->Control(kGenerateButton1)->geometry();
    EXPECT_EQ(generate.top(), 80);
    EXPECT_EQ(generate.size(), QSize(129, 25));
    EXPECT_GE(generate.left(), 288);
    for (int box : {kBothCheckBox, kRemoveCheckBox}) {
      QWidget* check = form->Control(box);
      EXPECT_EQ(check->x(), 63);
      EXPECT_GE(check->width(), check->sizeHint().width());
      EXPECT_LT(check->geometry().right(), generate.left());
    }
    EXPECT_LE(form->Control(kCancelButton1)->geometry().right(), form->width());

    // Row 1 by keys: a letter chooses the parameter, Tab and Down the operator, the value typed.
    Press(Focused(), Qt::Key_S);
    EXPECT_EQ(List(form, kParameterList1)->currentText(), "Sex");
    EXPECT_EQ(List(form, kOperatorList1)->count(), 2);
    Press(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), form->Control(kOperatorList1));
    Press(Focused(), Qt::Key_Down);
    EXPECT_EQ(List(form, kOperatorList1)->currentText(), "=    (equal to)");
    Press(Focused(), Qt::Key_Return);
    EXPECT_EQ(Focused(), form->Control(kValueMEdit1));
    QTest::keyClicks(Focused(), "mx");
    EXPECT_EQ(Edit(form, kValueMEdit1)->Text(), "M");
    Press(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), form->Control(kLogicList1));

    // A logic word: row 2 shows, the lower block moves down.
    Press(Focused(), Qt::Key_Down);
    EXPECT_EQ(List(form, kLogicList1)->currentText(), "AND");
    EXPECT_TRUE(form->Control(kParameterList2)->isVisible());
    EXPECT_TRUE(form->Control(kLogicList2)->isVisible());
    EXPECT_EQ(form->Control(kGenerateButton1)->y(), 108);
    EXPECT_EQ(form->Control(kRemoveCheckBox)->y(), 128);
    Press(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), form->Control(kParameterList2));
    // Age in row 2: the unit column, the logic lists moved right.
    Press(Focused(), Qt::Key_A);
    Press(Focused(), Qt::Key_A);
    EXPECT_EQ(List(form, kParameterList2)->currentText(), "Age");
    EXPECT_TRUE(form->Control(kUnitList2)->isVisible());
    EXPECT_EQ(List(form, kUnitList2)->currentText(), "Years");
    EXPECT_TRUE(form->Label(kUnitLbl)->isVisible());
    // (The lists are as wide as their widest items in the form's font: the logic lists stand
    // 7 pixels right of the unit list, their label 10 pixels into them.)
    EXPECT_EQ(form->Control(kLogicList1)->x(), form->Control(kUnitList2)->geometry().right() + 1 + 7);
    EXPECT_EQ(form->Label(kLogicLbl)->x(), form->Control(kLogicList1)->x() + 10);
    EXPECT_EQ(Edit(form, kValueMEdit2)->EditMask(), "999;0; ");
    // Each list shows its widest item whole, the columns side by side, all within the form.
    for (const std::string& cut : plox::testing::CutTexts(form)) ADD_FAILURE() << cut;
    for (int row : {0, 1}) {
      const int first = row == 0 ? kParameterList1 : kParameterList2;
      int right = -1;
      for (int id : {first, first + 1, first + 2, first + 3, first + 4}) {
        if (!form->Control(id)->isVisible()) continue;
        EXPECT_GT(form->Control(id)->x(), right) << form->Control(id)->objectName().toStdString();
        right = form->Control(id)->geometry().right();
      }
      EXPECT_LT(right, form->width());
    }
    // A date's mask.
    Press(Focused(), Qt::Key_D);
    EXPECT_EQ(List(form, kParameterList2)->currentText(), "Date of Death");
    EXPECT_EQ(Edit(form, kValueMEdit2)->EditMask(), "00/00/0000;1; ");
    EXPECT_FALSE(form->Label(kUnitLbl)->isVisible());
    // Row 3 comes with the second logic word and goes when the first is blanked.
    rules.ChooseText(kLogicList2, "OR");
    form->Refresh();
    EXPECT_TRUE(form->Control(kValueMEdit3)->isVisible());
    EXPECT_EQ(form->Control(kCancelButton1)->y(), 136);
    rules.ShiftHeld = 1;
    rules.Model().SetFocus(kLogicList1);
    form->Refresh();
    EXPECT_EQ(Focused(), form->Control(kLogicList1));
    Press(Focused(), Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(List(form, kLogicList1)->currentText(), "");
    EXPECT_FALSE(form->Control(kParameterList2)->isVisible());
    EXPECT_FALSE(form->Control(kValueMEdit3)->isVisible());
    EXPECT_EQ(form->Control(kBothCheckBox)->y(), 80);

    // Ctrl+Alt+F shows the debug label and hides it again; Esc closes.
    Press(Focused(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(form->Label(kFilStringLbl)->isVisible());
    EXPECT_EQ(form->Label(kFilStringLbl)->text(), "DEBUG MODE!");
    Press(Focused(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(form->Label(kFilStringLbl)->isVisible());
    Press(Focused(), Qt::Key_Escape);
  });
  EXPECT_TRUE(RunFilterDialog(rules));
  EXPECT_TRUE(rules.CloseRequested());
  EXPECT_FALSE(rules.Accepted());
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(FilterFormTest, AClickIsPressedOnlyWhenTheFocusStaysWithIt) {
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    TfrmFilter* form = AsForm(shown);
    rules.ChooseText(kParameterList1, "Certifier");
    rules.ChooseText(kOperatorList1, "Contains");
    rules.Model().SetFocus(kLogicList1);
    form->Refresh();
    // Leaving the blank logic list sends the focus to the check box: Generate is not pressed.
    QTest::mouseClick(form->Control(kGenerateButton1), Qt::LeftButton);
    EXPECT_EQ(Focused(), form->Control(kBothCheckBox));
    EXPECT_TRUE(host.calls.empty());
    // A click on the box that holds the focus ticks it.
    QTest::mouseClick(form->Control(kBothCheckBox), Qt::LeftButton);
    EXPECT_TRUE(rules.Checked(kBothCheckBox));
    EXPECT_TRUE(static_cast<QCheckBox*>(form->Control(kBothCheckBox))->isChecked());
    QTest::mouseClick(form->Control(kCancelButton1), Qt::LeftButton);
  });
  RunFilterDialog(rules);
  EXPECT_TRUE(rules.CloseRequested());
}

TEST_F(FilterFormTest, GenerateOverAFixtureBatch) {
  Names({"MALES01"});
  ModalDriver driver;
  driver.Then([&](QWidget* shown) {
    TfrmFilter* form = AsForm(shown);
    Press(Focused(), Qt::Key_S);
    Press(Focused(), Qt::Key_Tab);
    Press(Focused(), Qt::Key_Down);
    Press(Focused(), Qt::Key_Tab);
    QTest::keyClicks(Focused(), "m");
    Press(Focused(), Qt::Key_Tab);
    Press(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), form->Control(kBothCheckBox));
    QTest::mouseClick(form->Control(kGenerateButton1), Qt::LeftButton);
  });
  RunFilterDialog(rules);
  // Yes to opening the new batch closed the dialog.
  EXPECT_TRUE(rules.Accepted());
  EXPECT_EQ(host.CurrentFileName(), Path("MALES01") + ".dbf");
  EXPECT_EQ(host.menuStates, std::vector<int>{4});
  host.FileClose();
  EXPECT_EQ(Numbers(ReadTable(data() / "MALES01")), std::vector<std::string>{"000001"});
  EXPECT_EQ(rules.Expression().whole, "SEX = 'M' ");
}

}  // namespace
}  // namespace plox
