// "QC_INTERVAL" offscreen: Enter with a typed number, Esc, the close box; the first-digit question
// through the installed form, and Ctrl+Alt+1 from the main window.
#include "coding/frontend/dlgQCSkipVal.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "coding/frontend/clsQuilCommands.h"
#include "coding/frontend/frmQuil.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox::quil {
namespace {

using plox::testing::ModalDriver;
using testing::FixtureBatch;
using testing::FrontEndTest;

// Installs the real form without an owner, so that RunIntervalDialog opens it, and removes it
// again before the base fixture is torn down.
class IntervalFormTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    InstallIntervalDialogForm(nullptr);
  }
  void TearDown() override {
    RemoveIntervalDialogForm();
    FrontEndTest::TearDown();
  }
};

// The driver's script is queued before RunIntervalDialog, because that call blocks until the
// dialog has closed. Enter accepts even an empty text, Esc turns the typed "7" into "1", and the
// close box keeps "42".
TEST_F(IntervalFormTest, EnterEscAndTheCloseBox) {
  struct Case {
    const char* typed;
    int how;  // 0 Enter, 1 Esc, 2 close box
    const char* text;
    IntervalClose closedBy;
  };
  const Case cases[] = {
      {"5", 0, "5", IntervalClose::Enter},
      {"", 0, "", IntervalClose::Enter},
      {"7", 1, "1", IntervalClose::Escape},
      {"42", 2, "42", IntervalClose::CloseBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ModalDriver driver;
    driver.Then([&](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), "QC_INTERVAL");
      EXPECT_EQ(dialog->findChild<QLabel*>("SkipValLbl")->text(), "Enter skip value for Cert #: ");
      auto* edit = dialog->findChild<TMaskEdit*>("SkipValEc");
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->Text(), "1");
      // Clears the "1" the request put there, so that the typed digits stand alone; the empty case
      // then types nothing and leaves the field empty.
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Delete);
      QTest::keyClicks(edit, c.typed);
      if (c.how == 0) QTest::keyClick(edit, Qt::Key_Return);
      if (c.how == 1) QTest::keyClick(edit, Qt::Key_Escape);
      if (c.how == 2) dialog->close();
    });
    const TIntervalDialogAnswer answer = RunIntervalDialog({kIntervalCaption, kIntervalLabel, "1"});
    EXPECT_EQ(answer.text, c.text);
    EXPECT_EQ(answer.closedBy, c.closedBy);
  }
}

// Goes the whole way from the main window's key to the record file on disk, with the dialog
// answered in between.
TEST_F(IntervalFormTest, CtrlAlt1FromTheMainWindowResetsTheFirstDigit) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  TQuil controller(program());
  TQUILFrm form(controller);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Open(controller, "ABC1234.QIN");
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Set First Cert# Digit To: ");
    auto* edit = dialog->findChild<TMaskEdit*>("SkipValEc");
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, "3");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  // Sending the release alone is enough to start the command. The dialog runs inside this call, so
  // message and file can be checked right after it.
  QTest::keyRelease(&form, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), std::string(kDigitResetMessage) + "3");
  // Offset 6 is the seventh byte of the file, where the new first digit must have been written.
  EXPECT_EQ(bytes("ABC1234.QIN").substr(6, 1), "3");
}

}  // namespace
}  // namespace plox::quil
