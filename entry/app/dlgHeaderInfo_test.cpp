// The header information dialog: typed values written into the batch's header and its .HDR
// file, refused values put back, the state picker, and the controller's entry point.
#include "entry/app/dlgHeaderInfo.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/base/UserDialogs.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/frmStateList.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelHeader.h"

namespace plox {
namespace {

using testing::ModalDriver;
using testing::WaitFor;
using F = HeaderField;
using Lines = std::vector<std::string>;

class HeaderDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir / "States03.txt", std::ios::binary) << "ZA0151Zarland\r\nQB0207Quibble Bay\r\nXY1313Xyland\r\n";
    header = std::make_unique<TVorelHeader>(dir.path(), "ABCDEFG.HDR", 0, fileRecord,
                                            HeaderStateLookup{true, dir.path().string()});
  }
  HeaderTarget Target() { return HeaderTarget::Of(*header); }
  std::string Tables() const { return dir.path().string(); }
  std::string HdrText() const {
    std::string text;
    ReadWholeFile(dir / "ABCDEFG.HDR", text);
    return text;
  }
  static void Type(TMaskEdit* field, const char* text) {
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(text));
  }
  // Waits until the focus is in `widget` and the checks of the field left have run.
  static bool FocusReaches(QWidget* dialog, QWidget* widget) {
    const bool reached = WaitFor([&] { return dialog->focusWidget() == widget; });
    QTest::qWait(20);  // the check of the field left runs once the focus has arrived
    return reached && dialog->focusWidget() == widget;
  }

  TestFolder dir;
  FakeUserDialogs messages;
  ScopedUserDialogs scoped{messages};
  HeaderRecord fileRecord;
  std::unique_ptr<TVorelHeader> header;
  HeaderRecord current;
};

TEST_F(HeaderDlgTest, TypedValuesAreWrittenIntoTheHeaderAndItsFile) {
  THeaderInfoDlg dialog(nullptr, Target(), current, Tables());
  dialog.SetPresentYear(2010);
  dialog.SetMode(THeaderInfoDlg::Mode::Edit);
  EXPECT_EQ(dialog.windowTitle(), "Header Information");
  EXPECT_EQ(dialog.CancelBtn()->text(), "&Cancel");

  ModalDriver driver;
  driver.Then([&](QWidget*) {
    EXPECT_FALSE(dialog.OkBtn()->isEnabled());  // a new batch: nothing filled in yet
    EXPECT_EQ(dialog.focusWidget(), dialog.Field(F::Shipment));
    EXPECT_EQ(dialog.Field(F::Shipment)->palette().color(QPalette::Base), QColor(122, 198, 214));
    QTest::keyClicks(dialog.Field(F::Shipment), "7");
    QTest::keyClick(dialog.Field(F::Shipment), Qt::Key_Return);
    EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::Lot)));
    EXPECT_EQ(dialog.Field(F::Shipment)->Text(), "007");  // written back when left
    QTest::keyClicks(dialog.Field(F::Lot), "42");
    QTest::keyClick(dialog.Field(F::Lot), Qt::Key_Down);
    EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::Section)));
    EXPECT_EQ(dialog.Field(F::Lot)->Text(), "0042");
    // A filled field moves the focus on by itself.
    QTest::keyClicks(dialog.Field(F::Section), "1");
    EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::DataYear)));
    QTest::keyClicks(dialog.Field(F::DataYear), "2003");
    EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::StateCode)));
    QTest::keyClicks(dialog.Field(F::StateCode), "za");  // a code of the table
    EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::CoderStatus)));
    EXPECT_EQ(dialog.Field(F::StateCode)->Text(), "ZA");
    QTest::keyClicks(dialog.Field(F::CoderStatus), "3");
    EXPECT_TRUE(FocusReaches(&dialog, dialog.OkBtn()));
    EXPECT_TRUE(dialog.OkBtn()->isEnabled());
    QTest::keyClick(dialog.OkBtn(), Qt::Key_Return);
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();

  EXPECT_EQ(ValuesOf(fileRecord), (HeaderValues{"007", "0042", "1", "2003", "ZA", "3"}));
  EXPECT_EQ(fileRecord.numericState, "51");  // FIPS from 2003
  EXPECT_EQ(ValuesOf(current), ValuesOf(fileRecord));
  EXPECT_EQ(current.numericState, "51");
  EXPECT_EQ(HdrText(), "007\r\n0042\r\n1\r\n2003\r\nZA\r\n3\r\n0\r\n");
}

// A refused value shown in its message box, answered with OK: the focus back in the refused
// field, which alone wears the entered colour; the field the focus had moved on to wears none.
TEST_F(HeaderDlgTest, AFailedCheckLeavesNoEnteredColourBehind) {
  THeaderInfoDlg dialog(nullptr, Target(), current, Tables());
  dialog.SetPresentYear(2010);
  dialog.SetMode(THeaderInfoDlg::Mode::Edit);
  QtUserDialogs boxes(&dialog);
  ScopedUserDialogs shownBoxes(boxes);
  const QColor entered(122, 198, 214);
  const auto colour = [&](F field) { return dialog.Field(field)->palette().color(QPalette::Base); };
  ModalDriver driver;
  driver
      .Then([&](QWidget*) {
        EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::Shipment)));
        QTest::keyClicks(dialog.Field(F::Shipment), "A5");
        QTest::keyClick(dialog.Field(F::Shipment), Qt::Key_Return);  // the box opens here
        EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::Shipment)));
        EXPECT_EQ(colour(F::Shipment), entered);
        for (F other : {F::Lot, F::Section, F::DataYear, F::StateCode, F::CoderStatus}) {
          EXPECT_NE(colour(other), entered) << static_cast<int>(other);
        }
        // The dialog active again, as the window manager leaves it once the box is closed; once
        // more, the refused field left by a click into another field.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(colour(F::Shipment), entered);
        EXPECT_NE(colour(F::Lot), entered);
        QTest::keyClicks(dialog.Field(F::Shipment), "A5");
        QTest::mouseClick(dialog.Field(F::DataYear), Qt::LeftButton);
        EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::Shipment)));
        EXPECT_EQ(colour(F::Shipment), entered);
        EXPECT_NE(colour(F::DataYear), entered);
        EXPECT_NE(colour(F::Lot), entered);
        dialog.reject();
      })
      .Then([](QWidget* box) {
        ASSERT_NE(qobject_cast<QMessageBox*>(box), nullptr);
        EXPECT_EQ(static_cast<QMessageBox*>(box)->text().toStdString(), "Shipment number must be 1-999 or A01-Z99");
        QTest::keyClick(box, Qt::Key_Return);
      })
      .Then([](QWidget* box) {
        ASSERT_NE(qobject_cast<QMessageBox*>(box), nullptr);
        QTest::keyClick(box, Qt::Key_Return);
      });
  dialog.ShowModal();
}

TEST_F(HeaderDlgTest, RefusedValuesArePutBackAndThePickerChoosesAState) {
  current.shipment = "001";
  current.lot = "0001";
  current.section = "2";
  current.dataYear = "2002";
  current.alphaState = "QB";
  current.coderStatus = "1";
  THeaderInfoDlg dialog(nullptr, Target(), current, Tables());
  dialog.SetPresentYear(2010);

  ModalDriver driver;
  driver
      .Then([&](QWidget*) {
        EXPECT_TRUE(dialog.OkBtn()->isEnabled());  // every field holds a value
        Type(dialog.Field(F::Shipment), "a5");
        QTest::keyClick(dialog.Field(F::Shipment), Qt::Key_Return);
        EXPECT_TRUE(WaitFor([&] { return messages.Texts().size() == 1; }));
        EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::Shipment)));  // the focus comes back
        EXPECT_EQ(dialog.Field(F::Shipment)->Text(), "001");            // and the old value
        EXPECT_EQ(dialog.Field(F::Lot)->palette().color(QPalette::Base), QPalette().color(QPalette::Base));

        dialog.Field(F::DataYear)->setFocus(Qt::TabFocusReason);
        Type(dialog.Field(F::DataYear), "1989");  // filled: the focus moves on, the check refuses
        EXPECT_TRUE(WaitFor([&] { return messages.Texts().size() == 2; }));
        EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::DataYear)));
        EXPECT_EQ(dialog.Field(F::DataYear)->Text(), "2002");

        // Digits are no alpha code: the message, then the picker (cancelled below).
        dialog.Field(F::StateCode)->setFocus(Qt::TabFocusReason);
        Type(dialog.Field(F::StateCode), "06");
        EXPECT_EQ(dialog.Field(F::StateCode)->Text(), "QB");  // Esc in the picker put it back
        EXPECT_EQ(dialog.focusWidget(), dialog.Field(F::StateCode));

        Type(dialog.Field(F::StateCode), "?");  // the picker, choosing the third state below
        EXPECT_EQ(dialog.Field(F::StateCode)->Text(), "XY");
        EXPECT_TRUE(FocusReaches(&dialog, dialog.Field(F::CoderStatus)));
        QTest::keyClick(dialog.Field(F::CoderStatus), Qt::Key_Escape);
      })
      .Then([](QWidget* picker) { QTest::keyClick(picker, Qt::Key_Escape); })
      .Then([](QWidget* picker) {
        auto* list = picker->findChild<QListWidget*>(QStringLiteral("StateListBox"));
        ASSERT_NE(list, nullptr);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
      });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(messages.Texts(), (Lines{kShipmentMessage, kEarlyYearMessage,
                                     "06 is not a valid state code. Must use alpha code only!"}));
  // Cancel changes neither the header nor the file nor the current copy.
  EXPECT_TRUE(fileRecord.shipment.Empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "ABCDEFG.HDR"));
  EXPECT_EQ(current.alphaState, "QB");
}

TEST_F(HeaderDlgTest, DeleteClosesTheFieldUpAndF1OpensTheHelp) {
  current.lot = "1234";
  THeaderInfoDlg dialog(nullptr, Target(), current, Tables());
  std::vector<int> help;
  SetDialogHelpOpener([&help](int context) { help.push_back(context); });
  ModalDriver driver;
  driver.Then([&](QWidget*) {
    TMaskEdit* lot = dialog.Field(F::Lot);
    lot->setFocus(Qt::TabFocusReason);
    lot->setCursorPosition(1);
    QTest::keyClick(lot, Qt::Key_Delete);
    EXPECT_EQ(lot->Text(), "134");
    EXPECT_EQ(lot->cursorPosition(), 1);
    QTest::keyClick(lot, Qt::Key_F1);
    QTest::keyClick(lot, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  SetDialogHelpOpener({});
  EXPECT_EQ(help, std::vector<int>{THeaderInfoDlg::kHelpContext});
}

TEST_F(HeaderDlgTest, ControllersEntryPoint) {
  EXPECT_EQ(RunHeaderInfoDialog({Target(), &current, nullptr, Tables()}), mrCancel);  // none installed

  current = HeaderRecord();
  current.shipment = "B12";
  current.lot = "0042";
  current.section = "1";
  current.dataYear = "2002";
  current.alphaState = "ZA";
  current.coderStatus = "3";
  InstallHeaderInfoDialog(nullptr);
  THeaderInfo info;
  ModalDriver driver;
  driver.Then([](QWidget* shown) {
    auto* dialog = dynamic_cast<THeaderInfoDlg*>(shown);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->CancelBtn()->text(), "&Cancel");
    EXPECT_TRUE(dialog->OkBtn()->isEnabled());
    QTest::mouseClick(dialog->OkBtn(), Qt::LeftButton);
  });
  EXPECT_EQ(RunHeaderInfoDialog({Target(), &current, &info, Tables()}), mrOk);
  SetHeaderDialogRunner({});
  EXPECT_EQ(fileRecord.numericState, "01");  // the older code up to 2002
  EXPECT_EQ(HdrText(), "B12\r\n0042\r\n1\r\n2002\r\nZA\r\n3\r\n0\r\n");
  EXPECT_EQ(frmStateList(), nullptr);  // the dialog's picker went with it
}

}  // namespace
}  // namespace plox
