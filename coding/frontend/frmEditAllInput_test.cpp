// The editor window offscreen over a fixture .QIN with its .QMS and the data-entry program's
// tables: the first record shown, a move, the message view, the viewer panel, the search through
// the certificate search dialog, the close without saving, and certificate numbers typed into
// new records.
#include "coding/frontend/frmEditAllInput.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include "coding/engine/quil_files.h"
#include "coding/engine/quil_messages.h"
#include "coding/frontend/quil_frontend_test_support.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox::quil {
namespace {

using plox::testing::ModalDriver;
using testing::FixtureRecords;
using testing::FrontEndTest;

class EditAllInputTest : public FrontEndTest {
 protected:
  // The widget with the focus, waiting for the active window to give it.
  static QWidget* Focused(int line) {
    plox::testing::WaitFor([] { return QApplication::focusWidget() != nullptr; });
    QWidget* widget = QApplication::focusWidget();
    EXPECT_NE(widget, nullptr) << "no focus at line " << line;
    return widget != nullptr ? widget : QApplication::activeWindow();
  }
  // ABC1234.QIN with 000001 to 000003, a message of each, and the main table with 000002.
  std::string MakeBatch() {
    WriteRecords("ABC1234.QIN", FixtureRecords({"I219", "A419 J189/I219*E119", "I10"}));
    const std::string qin = file("ABC1234.QIN").string();
    SetRunFileNames(qin, tables().string() + "/");
    EXPECT_TRUE(OpenQmsFile());
    for (const std::string& record : FixtureRecords({"I219", "A419", "I10"})) {
      std::string line = record.substr(0, 12) + "01" + "HEAD " + record.substr(6, 6);
      line.resize(261, ' ');
      EXPECT_TRUE(WriteQmsLine(line));
    }
    EXPECT_TRUE(CloseQmsFile());
    FakeUserDialogs entryDialogs;
    ScopedUserDialogs entryScope(entryDialogs);
    xbase::Code4 writer;
    TVorelFile table(writer, "ABC1234.DBF", data(), kMainFile);
    EXPECT_TRUE(table.IsOpen());
    CertRecord r = tables_testing::SampleCert("000002");
    r.lines[0].text = "MAIN LINE 1A";
    EXPECT_EQ(table.Append(r), 0);
    EXPECT_EQ(table.Close(), 0);
    xbase::code4initUndo(writer);
    return qin;
  }
};

TEST_F(EditAllInputTest, MovesViewsSearchAndTheCloseWithoutSaving) {
  const std::string qin = MakeBatch();
  const std::string before = bytes("ABC1234.QIN");
  TfrmEditAllInput form(kEditInput, qin);
  ASSERT_TRUE(form.Opened());
  dialogs.Plan(mrYes);  // "Exit without saving?"
  ModalDriver driver;
  driver
      .Then([&](QWidget* dialog) {
        ASSERT_EQ(dialog, &form);
        EXPECT_EQ(QApplication::focusWidget(), form.Edit(kEntCodes));
        EXPECT_EQ(form.RecCountLbl()->text(), "1 of 3");
        EXPECT_EQ(form.StatusPanel(2)->text(), "Alt-F9 - Save");
        QTest::keyClick(Focused(__LINE__), Qt::Key_PageDown);
        EXPECT_EQ(form.RecCountLbl()->text(), "2 of 3");
        EXPECT_EQ(form.Edit(kCertVal)->Text(), "000002");
        EXPECT_EQ(form.Edit(kEntCodes)->Text(), "A419 J189/I219*E119");
        EXPECT_EQ(form.ICDGrid()->item(5, 0)->text(), "E119");

        QTest::keyClick(Focused(__LINE__), Qt::Key_M, Qt::AltModifier);
        EXPECT_TRUE(form.QUILMsgViewer()->isVisible());
        EXPECT_FALSE(form.ICDGrid()->isVisible());
        EXPECT_TRUE(form.QUILMsgViewer()->toPlainText().startsWith("2010"));
        EXPECT_TRUE(form.QUILMsgViewer()->toPlainText().endsWith("HEAD 000002"));
        QTest::keyClick(Focused(__LINE__), Qt::Key_Escape);
        EXPECT_FALSE(form.QUILMsgViewer()->isVisible());
        EXPECT_TRUE(form.ICDGrid()->isVisible());

        QTest::keyClick(Focused(__LINE__), Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(form.OmniPanel()->isVisible());
        EXPECT_TRUE(form.ViewerLine(kView1a)->text().startsWith("MAIN LINE 1A"));
        QTest::keyClick(Focused(__LINE__), Qt::Key_Escape);
        EXPECT_FALSE(form.OmniPanel()->isVisible());
        EXPECT_TRUE(form.isVisible());

        // The search dialog opens on F5 (the next step) and goes to 000003.
        QTest::keyClick(Focused(__LINE__), Qt::Key_F5);
        EXPECT_EQ(form.RecCountLbl()->text(), "3 of 3");
        EXPECT_EQ(form.Edit(kCertVal)->Text(), "000003");

        QTest::keyClick(Focused(__LINE__), Qt::Key_Escape);
      })
      .Then([&](QWidget* search) {
        EXPECT_EQ(search->windowTitle(), "Certificate Number Search");
        QTest::keyClicks(Focused(__LINE__), "3");
        QTest::keyClick(Focused(__LINE__), Qt::Key_Return);
      });
  form.ShowModal();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Saved());
  EXPECT_EQ(Texts(), std::vector<std::string>{"Exit without saving?"});
  EXPECT_EQ(bytes("ABC1234.QIN"), before);
}

TEST_F(EditAllInputTest, ACertificateNumberTypedIntoANewRecordIsSavedAsTyped) {
  // A new file's first line has the number 0; the field is entered with its text selected, so
  // the digits typed replace it, here and in the record added after it.
  std::vector<std::string> records = FixtureRecords({"I219"});
  records[0].replace(6, 6, "000000");
  WriteRecords("ABC1234.QIN", records);
  TfrmEditAllInput form(kEditInput, file("ABC1234.QIN").string());
  ASSERT_TRUE(form.Opened());
  dialogs.Plan(mrYes);  // "Add new record?"
  ModalDriver driver;
  driver.Then([&](QWidget*) {
    ASSERT_EQ(Focused(__LINE__), form.Edit(kCertVal));
    EXPECT_EQ(form.Edit(kCertVal)->Text(), "000000");
    QTest::keyClicks(Focused(__LINE__), "42");
    EXPECT_EQ(form.Edit(kCertVal)->Text(), "42");
    QTest::keyClick(Focused(__LINE__), Qt::Key_PageDown);  // saved; a new record after the last
    EXPECT_EQ(form.RecCountLbl()->text(), "2 of 2");
    ASSERT_EQ(Focused(__LINE__), form.Edit(kCertVal));
    EXPECT_EQ(form.Edit(kCertVal)->Text(), "000043");
    QTest::keyClicks(Focused(__LINE__), "7");
    QTest::keyClick(Focused(__LINE__), Qt::Key_F9, Qt::AltModifier);
  });
  form.ShowModal();
  EXPECT_TRUE(form.Saved());
  EXPECT_EQ(Texts(), std::vector<std::string>{"Add new record?"});
  std::vector<std::string> saved;
  for (const std::string& line : testing::SplitLines(bytes("ABC1234.QIN"))) saved.push_back(line.substr(6, 6));
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, (std::vector<std::string>{"000007", "000042"}));
}

// A click into a field puts the caret where it was clicked and selects nothing, so that what is
// typed then changes the text there instead of replacing all of it.
TEST_F(EditAllInputTest, AClickIntoAFieldSelectsNothing) {
  WriteRecords("ABC1234.QIN", FixtureRecords({"I219"}));
  TfrmEditAllInput form(kEditInput, file("ABC1234.QIN").string());
  ASSERT_TRUE(form.Opened());
  ModalDriver driver;
  driver.Then([&](QWidget*) {
    TMaskEdit* certifier = form.Edit(kCertifierVal);
    ASSERT_EQ(certifier->Text(), "DR FICTIONAL");
    QTest::mouseClick(certifier, Qt::LeftButton, {}, QPoint(1, certifier->height() / 2));
    ASSERT_EQ(Focused(__LINE__), certifier);
    EXPECT_FALSE(certifier->hasSelectedText());
    QTest::keyClicks(Focused(__LINE__), "Q");
    QTest::keyClick(Focused(__LINE__), Qt::Key_F9, Qt::AltModifier);
  });
  form.ShowModal();
  EXPECT_TRUE(form.Saved());
  const std::vector<std::string> saved = testing::SplitLines(bytes("ABC1234.QIN"));
  ASSERT_EQ(saved.size(), 1u);
  const std::string field = saved[0].substr(188, 30);
  EXPECT_EQ(field.front(), 'Q') << field;
  EXPECT_NE(field.find("FICTIONAL"), std::string::npos) << field;
}

TEST_F(EditAllInputTest, AFileThatDoesNotLoadIsNotOpened) {
  TfrmEditAllInput form(kEditInput, file("NONE123.QIN").string());
  EXPECT_FALSE(form.Opened());
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to open file."});
}

}  // namespace
}  // namespace plox::quil
