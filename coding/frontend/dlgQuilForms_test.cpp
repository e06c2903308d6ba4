// The coding front end's small forms offscreen: the header dialog over its fields (typing, the
// moves, the state picker after an unknown code, Esc's question, OK), the certificate search
// (Enter and Esc), and the filter form driving a search over a fixture batch.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "coding/frontend/dlgHeaderInfo.h"
#include "coding/frontend/dlgQuilSearch.h"
#include "coding/frontend/frmQUILFilter.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox::quil {
namespace {

using plox::testing::ModalDriver;
using testing::FixtureRecords;
using testing::FrontEndTest;

// Removes the runners after each test, also where none were installed, so that no test leaves a
// lambda holding its own window or controller behind.
class QuilFormsTest : public FrontEndTest {
 protected:
  void TearDown() override {
    RemoveQuilHeaderForms();
    FrontEndTest::TearDown();
  }
};

TEST_F(QuilFormsTest, TheHeaderDialogTypedThroughToOk) {
  // A fixed date and time keeps the fields independent of the day the test runs.
  THeaderFields fields([] { return LocalDateTime{2031, 7, 4, 9, 30, 0}; });
  fields.LoadStates(tables().string());
  THeaderInfoDlg dialog(fields);
  ModalDriver driver;
  // Queued before ShowModal, which blocks: the script types into the dialog while that call is
  // running.
  driver.Then([&](QWidget*) {
    EXPECT_EQ(dialog.windowTitle(), "Header Information");
    EXPECT_EQ(QApplication::focusWidget(), dialog.Field(QuilHeaderField::Shipment));
    // Full fields move on by themselves; the section moves to the data year.
    QTest::keyClicks(QApplication::focusWidget(), "7");
    // One digit does not fill the shipment field, so Return has to finish it, and the model pads
    // "7" to "007". The lot works the same way, from "12" to "0012".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(fields.Text(QuilHeaderField::Shipment), "007");
    QTest::keyClicks(QApplication::focusWidget(), "12");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(fields.Text(QuilHeaderField::Lot), "0012");
    QTest::keyClicks(QApplication::focusWidget(), "3");
    QTest::keyClicks(QApplication::focusWidget(), "2010");
    QTest::keyClicks(QApplication::focusWidget(), "bw");
    EXPECT_EQ(QApplication::focusWidget(), dialog.Field(QuilHeaderField::CoderStatus));
    // The status is the last field, so filling it takes the focus to the OK button.
    QTest::keyClicks(QApplication::focusWidget(), "1");
    EXPECT_EQ(QApplication::focusWidget(), dialog.OkBtn());
    dialog.OkBtn()->click();
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  // The values stand in another order than they were typed: data year, state, status, lot,
  // section, shipment. The state typed as "bw" comes back in capitals.
  EXPECT_EQ(fields.Values(), (TQuilHeaderFields{"2010", "BW", "1", "0012", "3", "007"}));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(QuilFormsTest, EscAsksBeforeItCancels) {
  THeaderFields fields([] { return LocalDateTime{2031, 7, 4, 9, 30, 0}; });
  fields.LoadStates(tables().string());
  THeaderInfoDlg dialog(fields);
  // Planned answers are used up in order, one for each question.
  dialogs.Plan(mrNo);   // the first Esc
  dialogs.Plan(mrYes);  // the second
  ModalDriver driver;
  driver.Then([&](QWidget*) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "No keeps the dialog";
    // The Yes planned for this Esc closes the dialog and lets the blocked ShowModal return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  // The question appears once for each Esc, so the No did not switch it off.
  EXPECT_EQ(Texts(), (std::vector<std::string>{kCancelHeaderQuestion, kCancelHeaderQuestion}));
}

// Calls the picker with no header dialog on screen, the case in which it falls back to the owner,
// here null.
TEST_F(QuilFormsTest, TheInstalledStatePickerChoosesByName) {
  TQuil controller(program());
  InstallQuilHeaderForms(nullptr, controller);
  // The installed picker does not use this list; it reads the states from the controller's table
  // path.
  TStateList states;
  states.Load(tables().string());
  // Both rounds move to row 2 before the closing key, so the -1 after Esc shows that a cancelled
  // choice is dropped, not that nothing was selected.
  for (const bool choose : {true, false}) {
    ModalDriver driver;
    driver.Then([&](QWidget* picker) {
      auto* list = picker->findChild<QListWidget*>();
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->currentRow(), 0) << "the first name selected";
      list->setCurrentRow(2);
      QTest::keyClick(list, choose ? Qt::Key_Return : Qt::Key_Escape);
    });
    EXPECT_EQ(RunQuilStatePicker(states), choose ? 2 : -1);
  }
}

TEST_F(QuilFormsTest, TheStatePickerOpensInFrontOfTheHeaderDialogThatAsksForIt) {
  // An unknown state code in the header dialog the main window opens: the picker belongs to the
  // header dialog, as its parent and as the window it stands over.
  QWidget mainWindow;
  mainWindow.setObjectName(QStringLiteral("MainWindow"));
  mainWindow.resize(800, 600);
  mainWindow.show();
  TQuil controller(program());
  InstallQuilHeaderForms(&mainWindow, controller);
  THeaderFields fields([] { return LocalDateTime{2031, 7, 4, 9, 30, 0}; });
  fields.LoadStates(tables().string());
  // Filled in by the script and compared after both dialogs are gone; from then on they serve as
  // addresses and must not be dereferenced.
  const QWidget* header = nullptr;
  const QWindow* headerWindow = nullptr;
  const QWidget* parent = nullptr;
  const QWindow* over = nullptr;
  ModalDriver driver;
  // The steps nest: typing "ZZ" opens the picker inside the first step's keyClicks call, so the
  // second step runs and closes the picker before the first goes on to done().
  driver
      .Then([&](QWidget* shown) {
        header = shown;
        headerWindow = shown->windowHandle();
        auto* dialog = dynamic_cast<THeaderInfoDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), &mainWindow);
        // Shipment, lot, section and data year, then a state code the table does not hold.
        QTest::keyClicks(QApplication::focusWidget(), "7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "3");
        QTest::keyClicks(QApplication::focusWidget(), "2010");
        ASSERT_EQ(QApplication::focusWidget(), dialog->Field(QuilHeaderField::StateCode));
        QTest::keyClicks(QApplication::focusWidget(), "ZZ");
        // Ends the dialog directly instead of through Esc, so no cancel question needs a planned
        // answer.
        dialog->done(QDialog::Rejected);
      })
      .Then([&](QWidget* picker) {
        EXPECT_EQ(picker->objectName().toStdString(), "frmStateList");
        parent = picker->parentWidget();
        // A widget has no window handle until its native window exists, hence the test for null.
        over = picker->windowHandle() != nullptr ? picker->windowHandle()->transientParent() : nullptr;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      });
  // Goes through the installed runner because that is what records the dialog as the one shown; a
  // dialog built by hand would leave the picker over the main window.
  RunQuilHeaderDialog({&fields, tables().string()});
  // If the script had not run, all four pointers would be null and the comparisons below would
  // pass without having checked anything.
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(parent, header);
  EXPECT_EQ(over, headerWindow);
}

// "42" accepted with Enter comes back padded to six digits as "000042", while Esc gives an empty
// field although "123" was typed.
TEST_F(QuilFormsTest, TheCertificateSearch) {
  struct Case {
    std::string typed;
    Qt::Key key;
    std::string field;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"42", Qt::Key_Return, "000042", {}},
      {"123", Qt::Key_Escape, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh dialog for each case, so that no digits carry over from the one before.
    TCertSearchFrm search;
    ModalDriver driver;
    driver.Then([&](QWidget*) {
      QTest::keyClicks(search.CertNoVal(), QString::fromStdString(c.typed));
      QTest::keyClick(search.CertNoVal(), c.key);
    });
    search.ShowModal();
    EXPECT_EQ(search.Field(), c.field);
    EXPECT_EQ(search.windowTitle(), "Certificate Number Search");
  }
  // 0 is refused and the dialog stays with an empty field.
  TCertSearchFrm search;
  ModalDriver driver;
  driver.Then([&](QWidget*) {
    QTest::keyClicks(search.CertNoVal(), "0");
    QTest::keyClick(search.CertNoVal(), Qt::Key_Return);
    EXPECT_TRUE(search.isVisible());
    EXPECT_EQ(search.CertNoVal()->Text(), "");
    // The refused 0 left the dialog open, so the script must close it or ShowModal would not
    // return.
    QTest::keyClick(search.CertNoVal(), Qt::Key_Escape);
  });
  search.ShowModal();
  // One message in the whole test: neither the two cases above nor the closing Esc showed any.
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].text, kCertSearchInvalid);
  EXPECT_EQ(dialogs.requests[0].caption, kCertSearchMessageCaption);
}

TEST_F(QuilFormsTest, TheFilterFormRunsASearchAndOffersTheNewFile) {
  // Two of the three codes, I210 and I219, begin with I21 and I10 does not, which gives the count
  // of 2 checked at the end.
  WriteRecords("ABC1234.QIN", FixtureRecords({"I210", "I10", "I219"}));
  TfrmQUILFilter form(file("ABC1234.QIN").string());
  EXPECT_EQ(form.size(), QSize(696, 331));
  EXPECT_EQ(form.FileName()->text(), "QUERY1");
  EXPECT_TRUE(form.ListOnly()->isChecked());
  dialogs.Plan(mrOk);   // the count
  dialogs.Plan(mrYes);  // open the new file
  ModalDriver driver;
  driver.Then([&](QWidget*) {
    EXPECT_FALSE(form.Value2()->isVisible());
    // The second value is shown for a range and hidden again for an operator that needs one value.
    form.Operator()->setCurrentIndex(kBetween);
    EXPECT_TRUE(form.Value2()->isVisible());
    form.Operator()->setCurrentIndex(kBeginsWith);
    EXPECT_FALSE(form.Value2Label()->isVisible());
    // Switches to the other area and back, so the label is seen to follow the choice and the
    // search still runs over the .QIN file.
    form.SearchArea()->setCurrentIndex(kAreaObx);
    EXPECT_EQ(form.KindLabel()->text(), ".OBX");
    form.SearchArea()->setCurrentIndex(kAreaQin);
    EXPECT_EQ(form.KindLabel()->text(), ".QIN");
    form.Value1()->setFocus();
    // Typed in lower case although the records hold capitals: the search has to match both.
    QTest::keyClicks(form.Value1(), "i21");
    form.NewFile()->setChecked(true);
    // The name is given without an extension; the new file becomes NEWQ.QIN.
    form.FileName()->setText("NEWQ");
    form.SearchBtn()->click();
  });
  form.ShowModal();
  EXPECT_EQ(Texts().front(), "Query File Created.  2 records found. ");
  EXPECT_EQ(form.ReturnFileName(), file("NEWQ.QIN").string());
  // One line for each record found, so the file on disk agrees with the count in the message.
  EXPECT_EQ(testing::SplitLines(bytes("NEWQ.QIN")).size(), 2u);
}

}  // namespace
}  // namespace plox::quil
