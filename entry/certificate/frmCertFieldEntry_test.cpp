// The field handlers through the certificate form's window, offscreen: the move and highlight of
// a full field, a picker asked for with "?", and the external-cause picker and full-text box
// driven by keys.
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"
#include "entry/certificate/cert_field_test_support.h"
#include "entry/certificate/clsExternCList.h"
#include "entry/certificate/clsR88Text.h"
#include "entry/certificate/frmEditBrowseCert.h"
#include "entry/certificate/frmExternCList.h"

namespace plox {
namespace {

using testing::ModalDriver;
using testing::WaitFor;

// Each test types into the real widgets and reads the outcome from both the form's model and the
// window, so the two are checked against each other. There is no window before ShowForm, and shown
// is null until then.
class FieldWindowTest : public cert_testing::FieldTest {
 protected:
  FieldWindowTest() {
    // The factory must be in place before the form is shown, as it makes the form's window.
    // Ownership leaves with the returned pointer; shown is a bare one, good only while that window
    // lives.
    host.viewFactory = [this](TEditBrowseCert& f) {
      auto window = std::make_unique<TfrmEditBrowseCert>(f);
      shown = window.get();
      return window;
    };
  }
  // Returns void because gtest's ASSERT macros need that; a failed one leaves this helper, not the
  // test that called it.
  void ShowForm() {
    ASSERT_TRUE(host.OpenBatch());
    Append(cert_testing::StoredCertificate());
    form = std::make_unique<TEditBrowseCert>(host);
    form->SetEditMode(*host.main);
    ASSERT_TRUE(form->ShowNonBlocking());
    // The focus checks in the tests count on an active window, so nothing is typed before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
  }
  // The form shown as on the additional-information screen, the focus in line Ia holding `text`
  // with the caret after it.
  void ShowCauseLineOnTheAIScreen(const std::string& text) {
    ShowForm();
    form->AIScreen = true;
    form->Model().SetFocus(kCause1aVal);
    form->Model().SetText(kCause1aVal, text);
    // For "FELL " this is position 5, which is where the picker's code goes in.
    form->Model().Control(kCause1aVal).engine.SetCaret(text.size());
    // The model was changed directly above, so the window has to be brought in line with it before
    // keys are typed.
    shown->Refresh();
  }
  void TearDown() override {
    // form is null when ShowForm failed early, and a test may have closed it already. SaveOnClose
    // has to be cleared before Close() to have a say in it.
    if (form && !form->Closed()) {
      form->SaveOnClose = false;
      form->Close();
    }
  }
  static std::string Shown(TMaskEdit* edit) { return edit->text().toStdString(); }
  QColor Base(CertControl c) { return shown->Edit(c)->palette().color(QPalette::Base); }
  TfrmEditBrowseCert* shown = nullptr;
};

TEST_F(FieldWindowTest, SixDigitsMoveTheFocusAndTheHighlightToTheSex) {
  ShowForm();
  ASSERT_EQ(shown->focusWidget(), shown->Edit(kCertVal));
  EXPECT_EQ(Base(kCertVal), QColor(122, 198, 214));
  QTest::keyClicks(shown->Edit(kCertVal), "12345");
  // Five of the six places are filled: the sixth shows as a blank, and the focus stays where it
  // is.
  EXPECT_EQ(Shown(shown->Edit(kCertVal)), "12345 ");
  EXPECT_EQ(form->Model().ActiveControl(), kCertVal);
  QTest::keyClicks(shown->Edit(kCertVal), "6");
  EXPECT_EQ(form->Model().ActiveControl(), kSexVal);
  // The model's active control is checked at once, while the widget's focus is waited for, as it
  // may arrive later.
  EXPECT_TRUE(WaitFor([&] { return shown->focusWidget() == shown->Edit(kSexVal); }));
  EXPECT_EQ(Base(kSexVal), QColor(122, 198, 214));
  EXPECT_NE(Base(kCertVal), QColor(122, 198, 214));
  EXPECT_EQ(shown->StatusPanel(0)->text().toStdString(), "Decedant's Sex: M, F, or U");
}

TEST_F(FieldWindowTest, AQuestionMarkRunsThePickerAndTheFieldShowsItsCode) {
  ShowForm();
  // The manner of death is full with one character: the "?" itself leaves the field.
  Answer(CertPickerKind::MOD, "A: Accident");
  form->Model().SetFocus(kMODVal);
  shown->Refresh();
  ASSERT_TRUE(WaitFor([&] { return shown->focusWidget() == shown->Edit(kMODVal); }));
  QTest::keyClicks(shown->Edit(kMODVal), "?");
  EXPECT_EQ(host.pickers.runs, std::vector<CertPickerKind>{CertPickerKind::MOD});
  EXPECT_EQ(Shown(shown->Edit(kMODVal)), "A");
  EXPECT_EQ(form->Model().ActiveControl(), kDOSVal);
  // The unit waits for Tab.
  Answer(CertPickerKind::Unit, "DAYS");
  form->Model().SetFocus(kUnitVal);
  // Emptied first, so that the "?" is all the unit field holds.
  form->Model().SetText(kUnitVal, {});
  shown->Refresh();
  QTest::keyClicks(shown->Edit(kUnitVal), "?");
  // Still 1, the run for the manner of death: the "?" alone did not open the unit picker.
  EXPECT_EQ(host.pickers.runs.size(), 1u);
  QTest::keyClick(shown->Edit(kUnitVal), Qt::Key_Tab);
  EXPECT_EQ(host.pickers.runs.back(), CertPickerKind::Unit);
  // Compares the first four characters only, leaving out whatever follows the code in the field.
  EXPECT_EQ(Shown(shown->Edit(kUnitVal)).substr(0, 4), "DAYS");
  EXPECT_EQ(form->Model().ActiveControl(), kCause1aVal);
}

TEST_F(FieldWindowTest, TheExternalCausePickerDrivenByKeysBuildsACodeIntoACauseLine) {
  // Typing A in the main list adds O to the code and opens FALLS, where 05 ends it. B adds R and
  // opens TERM, where 88 leads on to the full-text box.
  WritePromptFile({"@TITLE=MAIN", "~~EXTERNAL CAUSE", "@LINK=>A,O,FALLS, A. FALL", "@LINK=>B,R,TERM, B. NAME IT",
                   "@TITLE=FALLS", "~~HOW?", "@LINK=05,05,EXIT, 5. ON STAIRS", "@TITLE=TERM",
                   "@LINK=88,88,EXIT, 88. A TERM"});
  host.externCListFactory = [](TExternCList& picker) { return std::make_unique<TfrmExternCList>(picker); };
  host.r88TextFactory = [](TR88Text& box) { return std::make_unique<TfrmR88Text>(box); };
  ShowCauseLineOnTheAIScreen("FELL ");

  ModalDriver driver;
  // Queued before ">>" is typed, because the picker opens out of that typing and the step has to
  // be ready for it.
  driver.Then([](QWidget* dialog) {
    auto* picker = qobject_cast<TfrmExternCList*>(dialog);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Select External Cause");
    EXPECT_EQ(picker->List()->font().family().toStdString(), "Courier New");
    EXPECT_EQ(picker->List()->width(), 600);
    // The heading and the two links make 3 lines; the @TITLE line is not shown.
    ASSERT_EQ(picker->List()->count(), 3);
    EXPECT_EQ(picker->List()->item(1)->text().toStdString(), "A. FALL");
    EXPECT_EQ(picker->focusWidget(), picker->SelectVal());
    QTest::keyClicks(picker->SelectVal(), "a");
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Select External Cause: >O...");
    EXPECT_EQ(picker->List()->item(0)->text().toStdString(), "  HOW?");
    QTest::keyClicks(picker->SelectVal(), "5");
    // One digit of a two-digit code needs Enter to finish it, and 5 counts as 05. The B88 typed in
    // the next step ends by itself.
    QTest::keyClick(picker->SelectVal(), Qt::Key_Return);
  });
  QTest::keyClicks(shown->Edit(kCause1aVal), ">>");
  EXPECT_TRUE(WaitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(form->Text(kCause1aVal), "FELL >O05");
  EXPECT_EQ(Shown(shown->Edit(kCause1aVal)).substr(0, 10), "FELL >O05 ");
  // "FELL " is 5 characters and ">O05" is 4, so the caret stands at 9, right after the code.
  EXPECT_EQ(shown->Edit(kCause1aVal)->cursorPosition(), 9);

  // A term to name: the full-text box follows the picker.
  driver.Then([](QWidget* dialog) {
         auto* picker = qobject_cast<TfrmExternCList*>(dialog);
         ASSERT_NE(picker, nullptr);
         QTest::keyClicks(picker->SelectVal(), "B88");
       })
      .Then([](QWidget* dialog) {
        auto* box = qobject_cast<TfrmR88Text*>(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Enter full text of term");
        QTest::keyClicks(box->R88Val(), "ladder");
        QTest::keyClick(box->R88Val(), Qt::Key_Return);
      });
  // The text is 9 characters long, so caret 10 leaves one blank between the first code and the
  // next.
  form->Model().Control(kCause1aVal).engine.SetCaret(10);
  shown->Refresh();
  QTest::keyClicks(shown->Edit(kCause1aVal), ">>");
  EXPECT_TRUE(WaitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
  // The 88 is not in the result: the typed words stand after >R instead, in upper case.
  EXPECT_EQ(form->Text(kCause1aVal), "FELL >O05 >RLADDER");

  // Esc in the picker cancels.
  driver.Then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  // The text is now 18 characters long, and 19 again leaves one blank.
  form->Model().Control(kCause1aVal).engine.SetCaret(19);
  shown->Refresh();
  // Cleared so that the list checked below holds just the message of this run.
  dialogs.texts.clear();
  QTest::keyClicks(shown->Edit(kCause1aVal), ">>");
  EXPECT_TRUE(WaitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(form->Text(kCause1aVal), "FELL >O05 >RLADDER");
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Term cannot be blank"});
}

// Tab went from the list into the selection box, which the picker puts after the Cancel button,
// and Qt's focus came to the selection box while the picker still took another control for the
// focused one, so that the letter typed next was lost. Tab goes round the picker's own order, and
// the letter typed where the focus is counts.
TEST_F(FieldWindowTest, TabGoesRoundThePickersOrderAndTheLetterTypedNextCounts) {
  WritePromptFile({"@TITLE=MAIN", "~~EXTERNAL CAUSE", "@LINK=>A,O,FALLS, A. FALL", "@TITLE=FALLS", "~~HOW?",
                   "@LINK=05,05,EXIT, 5. ON STAIRS"});
  host.externCListFactory = [](TExternCList& picker) { return std::make_unique<TfrmExternCList>(picker); };
  ShowCauseLineOnTheAIScreen("FELL ");

  ModalDriver driver;
  driver.Then([](QWidget* dialog) {
    auto* picker = qobject_cast<TfrmExternCList*>(dialog);
    ASSERT_NE(picker, nullptr);
    // Found by its object name, so renaming the button in the picker breaks this test.
    auto* cancel = picker->findChild<QWidget*>(QStringLiteral("CancelBtn"));
    ASSERT_NE(cancel, nullptr);
    // The round is selection box, list, Cancel, selection box. Each stop is asserted, because the
    // next key is sent straight to the expected widget and would not show by itself that the focus
    // was elsewhere.
    QTest::keyClick(picker->SelectVal(), Qt::Key_Tab);
    ASSERT_EQ(picker->focusWidget(), picker->List());
    QTest::keyClick(picker->List(), Qt::Key_Tab);
    ASSERT_EQ(picker->focusWidget(), cancel);
    QTest::keyClick(cancel, Qt::Key_Tab);
    ASSERT_EQ(picker->focusWidget(), picker->SelectVal());
    QTest::keyClicks(picker->SelectVal(), "a");
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Select External Cause: >O...");
    QTest::keyClicks(picker->SelectVal(), "5");
    QTest::keyClick(picker->SelectVal(), Qt::Key_Return);
  });
  QTest::keyClicks(shown->Edit(kCause1aVal), ">>");
  EXPECT_TRUE(WaitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
  // Both keys typed after the round counted: A gave O, and 5 with Enter gave 05.
  EXPECT_EQ(form->Text(kCause1aVal), "FELL >O05");
}

}  // namespace
}  // namespace plox
