// The windows of the pickers, the spelling dialog, the reject-source and the illegibles questions,
// driven by keys and clicks offscreen.
#include "entry/certificate/frmCodeList.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/dialogs/ModalDriver_test.h"
#include "entry/certificate/dlgRejectsSource.h"
#include "entry/certificate/frmSpellClass.h"

namespace plox {
namespace {

using testing::ModalDriver;

// Takes a double click the way a mouse makes it, with a plain click on the same row first.
// visualItemRect gives viewport coordinates, so the events go to the viewport and not to the list
// itself. The row must exist, as its item is used unchecked.
void DoubleClickRow(QListWidget* list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// Three runs of one kept window, each served by the next queued step. The first ends on row 2, the
// second must still open on row 0, and the third takes row 6 by double click.
TEST(CodeListWindows, EnterEscDoubleClickAndTheFirstLineOnEveryRun) {
  TQtCertPickerWindows windows;
  const CertPickerDef& mod = CertPicker(CertPickerKind::MOD);
  const Rect over{100, 80, 600, 400};
  auto* window = static_cast<TfrmCodeList*>(windows.Window(CertPickerKind::MOD));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Select Manner of Death");
  ASSERT_EQ(window->List()->count(), 8);
  EXPECT_EQ(window->List()->item(7)->text(), "     Blank");

  ModalDriver driver;
  driver
      .Then([&](QWidget* dialog) {
        // The set reuses the window it made at the start, so the dialog that opens is the one
        // fetched above.
        EXPECT_EQ(dialog, window);
        // Its frame centred over the form.
        const QRect frame = dialog->frameGeometry();
        // The form's centre is at 100 + 600 / 2 = 400 across and 80 + 400 / 2 = 280 down. A frame
        // 200 wide would thus start at 300. The frame with its title bar is measured, not the
        // client area.
        EXPECT_EQ(frame.left(), over.left + over.width / 2 - frame.width() / 2);
        EXPECT_EQ(frame.top(), over.top + over.height / 2 - frame.height() / 2);
        EXPECT_EQ(window->List()->currentRow(), 0);
        QTest::keyClick(window->List(), Qt::Key_Down);
        QTest::keyClick(window->List(), Qt::Key_Down);
        QTest::keyClick(window->List(), Qt::Key_Return);
      })
      .Then([&](QWidget*) {
        EXPECT_EQ(window->List()->currentRow(), 0);  // the first line again
        QTest::keyClick(window->List(), Qt::Key_Down);
        // Esc is pressed with row 1 current, and the run still has to give nothing.
        QTest::keyClick(window->List(), Qt::Key_Escape);
      })
      .Then([&](QWidget*) { DoubleClickRow(window->List(), 6); });
  EXPECT_EQ(windows.Run(mod, over), 2);
  EXPECT_EQ(windows.Run(mod, over), std::nullopt);
  EXPECT_EQ(windows.Run(mod, over), 6);
}

// The rectangle passed to these runs lies in the screen's corner, so a window placed over it would
// miss the centre and fail the position checks.
TEST(CodeListWindows, TheAutopsyPickerAndTheCertifiersBoxOpenAtTheScreensCentre) {
  TQtCertPickerWindows windows;
  const QRect screen = QApplication::primaryScreen()->geometry();
  ModalDriver driver;
  driver
      .Then([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Select an Answer");
        const QRect frame = dialog->frameGeometry();
        EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
        EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 2);
        // Key_Enter is the keypad's key; the other list tests use Key_Return, so both branches of
        // the list's key filter are run.
        QTest::keyClick(static_cast<TfrmCodeList*>(dialog)->List(), Qt::Key_Enter);
      })
      .Then([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Possible values:");
        QStringList texts;
        for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
        // The label must show a single ampersand, although its source text may double it.
        EXPECT_TRUE(texts.contains("\"P\" for Pronouncing & Certyfing Physician"));
        EXPECT_TRUE(texts.contains("Or enter your own text"));
        auto* box = static_cast<TfrmCertifierList*>(dialog);
        EXPECT_TRUE(box->OkButton()->isVisible());
        EXPECT_EQ(box->OkButton()->text(), "&OK");
        QTest::keyClick(box->OkButton(), Qt::Key_Return);
      })
      .Then([&](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_EQ(windows.Run(CertPicker(CertPickerKind::Aut), {0, 0, 100, 100}), 0);
  // OK in the certifier's box gives 0, as it has no list, and Esc in the next run gives nothing.
  EXPECT_EQ(windows.Run(CertPicker(CertPickerKind::Certifier), {0, 0, 100, 100}), 0);
  EXPECT_EQ(windows.Run(CertPicker(CertPickerKind::Certifier), {0, 0, 100, 100}), std::nullopt);
}

// No kept window exists for this kind, so the step reaches the list through the dialog it is
// handed. Three times Down from row 0 gives index 3.
TEST(CodeListWindows, TheUnitPickerIsMadeForEachUse) {
  TQtCertPickerWindows windows;
  EXPECT_EQ(windows.Window(CertPickerKind::Unit), nullptr);
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Select Unit");
    auto* list = static_cast<TfrmCodeList*>(dialog)->List();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
  });
  EXPECT_EQ(windows.Run(CertPicker(CertPickerKind::Unit), {0, 0, 400, 300}), 3);
}

// ---- the spelling dialog ----

class SpellDialogTest : public ::testing::Test {
 protected:
  // Queues the step first, because form.Run stays in the dialog until the step closes it. Each
  // step therefore has to end with something that closes the window. The word asked about is the
  // same throughout, so tests vary only the suggestions and the keys.
  SpellDialogAnswer Run(const std::vector<std::string>& suggestions, ModalDriver::Step step) {
    driver.Then(std::move(step));
    return form.Run("PNEUMOMIA", suggestions, nullptr);
  }
  // One form serves all runs within a test, so a later run also checks that nothing is left over
  // from an earlier one; each test gets a new form.
  TfrmSpellClass form;
  ModalDriver driver;
};

// Four runs on the same form: the word accepted by Enter, accepted by its shortcut, typed anew,
// and left by Esc. The retyped flag follows the visit to the retype box, not whether the word
// changed.
TEST_F(SpellDialogTest, AcceptRetypeAndEsc) {
  SpellDialogAnswer a = Run({"PNEUMONIA"}, [&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Spelling Check:     PNEUMOMIA");
    EXPECT_EQ(QApplication::focusWidget(), form.AcceptBtn());
    EXPECT_EQ(form.NotFoundEdit()->text(), "PNEUMOMIA");
    // With a suggestion to change to, the button is enabled; the next run passes none and expects
    // it disabled.
    EXPECT_TRUE(form.ChangeBtn()->isEnabled());
    QTest::keyClick(form.AcceptBtn(), Qt::Key_Return);
  });
  EXPECT_EQ(a.chosenWord, "PNEUMOMIA");
  EXPECT_FALSE(a.retyped);

  // Alt+A accepts.
  a = Run({}, [&](QWidget* dialog) {
    EXPECT_FALSE(form.ChangeBtn()->isEnabled());
    QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
  });
  EXPECT_EQ(a.chosenWord, "PNEUMOMIA");

  // Down into the retype box, a new word in lower case, Enter.
  a = Run({}, [&](QWidget*) {
    QTest::keyClick(form.AcceptBtn(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), form.NotFoundEdit());
    // The box opens with the unknown word in it, so it is emptied before the new one is typed.
    form.NotFoundEdit()->clear();
    QTest::keyClicks(form.NotFoundEdit(), "pneumonia");
    EXPECT_EQ(form.NotFoundEdit()->text(), "PNEUMONIA");
    QTest::keyClick(form.NotFoundEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(a.chosenWord, "PNEUMONIA");
  EXPECT_TRUE(a.retyped);

  // Esc keeps the word; having been in the retype box stays known.
  a = Run({"PNEUMONIA"}, [&](QWidget*) {
    QTest::keyClick(form.AcceptBtn(), Qt::Key_Down);
    // The X alters the box only: Esc drops it, and the answer is the word as it was asked about.
    QTest::keyClicks(form.NotFoundEdit(), "X");
    QTest::keyClick(form.NotFoundEdit(), Qt::Key_Escape);
  });
  EXPECT_EQ(a.chosenWord, "PNEUMOMIA");
  EXPECT_TRUE(a.retyped);
}

TEST_F(SpellDialogTest, ASuggestionByDoubleClickOrEnterInTheList) {
  // Row 1 is the second suggestion, so the answer cannot come from a default to the first. The
  // retype box was not entered, hence retyped stays false.
  SpellDialogAnswer a = Run({"PNEUMONIA", "PNEUMONIAS"}, [&](QWidget*) { DoubleClickRow(form.SuggestLst(), 1); });
  EXPECT_EQ(a.chosenWord, "PNEUMONIAS");
  EXPECT_FALSE(a.retyped);

  // Into the list with Down twice: Enter takes the first suggestion when none is selected.
  a = Run({"PNEUMONIA", "PNEUMONIAS"}, [&](QWidget*) {
    QTest::keyClick(form.AcceptBtn(), Qt::Key_Down);
    QTest::keyClick(form.NotFoundEdit(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), form.SuggestLst());
    // The selection is removed on purpose, to reach the case where Enter has no selected line to
    // take.
    form.SuggestLst()->clearSelection();
    QTest::keyClick(form.SuggestLst(), Qt::Key_Return);
  });
  EXPECT_EQ(a.chosenWord, "PNEUMONIA");
  EXPECT_TRUE(a.retyped);  // the way passed through the retype box
}

// The placement is tried at widths 640 and 1024 through the form's own setting, while the real
// offscreen screen stays the same. The expected spot comes from SpellDialogPlacement, so this
// checks that the window follows that function, not the function's own numbers.
TEST(SpellDialogPlacementTest, CentredOverTheFormAndMovedAtTheKnownWidthsWhollyOnTheScreen) {
  TfrmSpellClass form;
  for (int screenWidth : {640, 1024}) {
    form.SetScreenWidthForPlacement(screenWidth);
    ModalDriver driver;
    driver.Then([&](QWidget* dialog) {
      const QRect screen = QApplication::primaryScreen()->geometry();
      const QRect frame = dialog->frameGeometry();
      // The screen's rectangle stands in for the form's, since Run is given no form here.
      const Rect expected =
          SpellDialogPlacement({screen.x(), screen.y(), screen.width(), screen.height()}, frame.width(), frame.height(), screenWidth);
      EXPECT_EQ(dialog->x(), expected.left) << screenWidth;
      // Toward the lower right of a form as large as the screen the dialog would end below the
      // screen: it stands at the screen's foot.
      const QRect area = QApplication::primaryScreen()->availableGeometry();
      // QRect's bottom() is the last row inside, hence the + 1. On a free area of 0 to 599, a
      // frame 200 high may start at 400 at the lowest.
      EXPECT_EQ(dialog->y(), std::min(expected.top, area.bottom() + 1 - dialog->frameGeometry().height())) << screenWidth;
      EXPECT_TRUE(area.contains(dialog->frameGeometry())) << screenWidth;
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    form.Run("XYZZY", {}, nullptr);
  }
}

// ---- the reject-source and illegibles questions ----

TEST(RejectsSourceWindow, EachButtonAndCancel) {
  FakeUserDialogs dialogs;
  // Message texts from here on land in dialogs, where they can be compared.
  ScopedUserDialogs scoped(dialogs);
  FakeSharedDialogs files;
  std::unique_ptr<IUtilities> utilities = files.CreateUtilities();
  TfrmRejectsSource window;
  // One answer for each file dialog, in order: a chosen file, then a cancel. The third run needs
  // none, because its Cancel button comes before a file is asked for.
  files.openAnswers = {std::string("/data/B.QRJ"), std::nullopt};
  ModalDriver driver;
  driver
      .Then([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Select source for the rejects print file");
        EXPECT_EQ(window.Button(1)->text(), ".&QRJ");
        window.Button(1)->click();
      })
      .Then([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Select source for the rejects database");
        window.Button(0)->click();
      })
      .Then([&](QWidget*) { window.CancelButton()->click(); });
  // The last argument picks the wording of the title: false asks for the print file, true for the
  // database. Button 1 then asks for *.qrj and button 0 for *.vrj.
  EXPECT_EQ(RunRejectsSource(window, *utilities, "/data", false), "/data/B.QRJ");
  EXPECT_EQ(files.openRequests.back().Filter, "QUIL rejects file (*.qrj)|*.qrj");
  // The file dialog was cancelled, so the result is empty and one message is shown.
  EXPECT_EQ(RunRejectsSource(window, *utilities, "/data", true), "");
  EXPECT_EQ(files.openRequests.back().Filter, "VOREL200 rejects file (*.vrj)|*.vrj");
  EXPECT_EQ(files.openRequests.back().InitialDir, "/data");
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"No rejects file selected. Action aborted."});
  EXPECT_EQ(RunRejectsSource(window, *utilities, "/data", false), "");
  // Still 2: cancelling the question itself opened no file dialog.
  EXPECT_EQ(files.openRequests.size(), 2u);
}

// The buttons are no default buttons, and Enter on a focused one did nothing.
TEST(RejectsSourceWindow, EnterOnAFocusedButtonClicksIt) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  FakeSharedDialogs files;
  std::unique_ptr<IUtilities> utilities = files.CreateUtilities();
  TfrmRejectsSource window;
  // A single answer is enough, as the second run ends at Cancel.
  files.openAnswers = {std::string("/data/B.QRJ")};
  ModalDriver driver;
  driver
      .Then([&](QWidget*) {
        // The focus is set as Tab would set it, and the key goes to the button itself. With
        // autoDefault off, a push button does not take Enter as a click on its own, so this covers
        // the ClickOnEnter call in the window.
        window.Button(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window.Button(1), Qt::Key_Return);
      })
      .Then([&](QWidget*) {
        window.CancelButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window.CancelButton(), Qt::Key_Return);
      });
  EXPECT_EQ(RunRejectsSource(window, *utilities, "/data", false), "/data/B.QRJ");
  EXPECT_EQ(RunRejectsSource(window, *utilities, "/data", false), "");
  // One request over both runs shows that Enter clicked the row button once and that Enter on
  // Cancel did not reach a row button.
  EXPECT_EQ(files.openRequests.size(), 1u);
}

// One window is run three times. The Esc run follows a Check, so an answer left over from the run
// before would show up as a wrong result, and the last run shows that Edit still works after a
// cancel.
TEST(IllegibleWindow, EnterChoosesCheckEscCancels) {
  TfrmIllegible window;
  ModalDriver driver;
  driver
      .Then([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Checking/Editing Illegibles");
        EXPECT_EQ(QApplication::focusWidget(), window.CheckBtn());
        QTest::keyClick(window.CheckBtn(), Qt::Key_Return);
      })
      .Then([&](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); })
      .Then([&](QWidget*) { window.EditBtn()->click(); });
  EXPECT_EQ(RunIllegibleChoice(window), kIllegibleChoiceCheck);
  EXPECT_EQ(RunIllegibleChoice(window), std::nullopt);
  EXPECT_EQ(RunIllegibleChoice(window), kIllegibleChoiceEdit);
}

}  // namespace
}  // namespace plox
