#include "common/base/qtUserDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/base/Utilfuns.h"
#include "common/base/qtDialogOwner.h"

namespace plox {
namespace {

// Runs `inspect` on the message box once it is shown, then clicks the button with `result`.
void WhenBoxShown(std::function<void(QMessageBox*)> inspect, int result) {
  QTimer::singleShot(0, [inspect, result] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    inspect(box);
    for (QAbstractButton* b : box->buttons()) {
      if (b->property("ploxResult").toInt() == result) {
        b->click();
        return;
      }
    }
    ADD_FAILURE() << "no button with result " << result;
    box->reject();
  });
}

TEST(QtUserDialogs, ConfirmationShowsTextButtonsAndDefault) {
  QtUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  WhenBoxShown(
      [](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Confirmation");
        EXPECT_EQ(box->text(), "Close File: ABCDEFG.DBF");
        EXPECT_EQ(box->buttons().size(), 3);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->property("ploxResult").toInt(), mrNo);
        ASSERT_NE(box->escapeButton(), nullptr);
        EXPECT_EQ(box->escapeButton()->property("ploxResult").toInt(), mrCancel);
      },
      mrYes);
  EXPECT_EQ(AskConfirmation("Close File: ABCDEFG.DBF"), mrYes);
}

TEST(QtUserDialogs, YesNoAnswersNo) {
  QtUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  WhenBoxShown([](QMessageBox* box) { EXPECT_EQ(box->buttons().size(), 2); }, mrNo);
  EXPECT_FALSE(AskYesNo("Opening file will change default directory.\nDo you wish to do this?"));
}

TEST(QtUserDialogs, EscapeGivesCancel) {
  QtUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->escapeButton()->click();
  });
  EXPECT_EQ(AskConfirmation("Save?"), mrCancel);
}

TEST(QtUserDialogs, BusyFormShowsAndHides) {
  QtUserDialogs dialogs;
  dialogs.ShowBusy("Converting DataBase Files...", "Please Wait...");
  QWidget* busy = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "BusyForm" && w->isVisible()) busy = w;
  }
  ASSERT_NE(busy, nullptr);
  EXPECT_EQ(busy->windowTitle(), "Converting DataBase Files...");
  EXPECT_EQ(busy->findChild<QLabel*>("MessageTxt")->text(), "Please Wait...");
  dialogs.HideBusy();
  EXPECT_FALSE(busy->isVisible());
}

// The shown busy form of the seam, or null.
QWidget* ShownBusyForm() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "BusyForm" && w->isVisible()) return w;
  }
  return nullptr;
}

// A box belongs to the window the program waits in when it asks, so that a window manager keeps
// the box in front of that window (in its layer: above a stay-on-top window too) and the focus
// goes back there when the box closes.
TEST(QtUserDialogs, ABoxBelongsToTheWindowThatWaitsForIt) {
  QWidget main;
  main.setObjectName("main");
  main.show();
  SetDialogMainWindow(&main);
  QtUserDialogs dialogs(&main);
  ScopedUserDialogs scoped(dialogs);
  const auto ownerWhenAsked = [&] {
    QString owner;
    WhenBoxShown([&](QMessageBox* box) { owner = box->parentWidget() != nullptr ? box->parentWidget()->objectName() : ""; },
                 mrOk);
    ShowMessage("Invalid Certificate Number.  Please Reenter.");
    return owner;
  };
  // A dialog of the program, shown and running modally while it asks.
  const auto fromDialog = [&](Qt::WindowFlags flags, QWidget* parent) {
    QDialog dialog(parent, Qt::Dialog | flags);
    dialog.setObjectName(flags & Qt::WindowStaysOnTopHint ? "stay-on-top dialog" : "dialog");
    QString owner;
    QTimer::singleShot(0, &dialog, [&] {
      owner = ownerWhenAsked();
      dialog.accept();
    });
    dialog.exec();
    return owner;
  };
  // A window of the program shown without waiting while it asks.
  const auto besideWindow = [&](Qt::WindowFlags flags, bool ownsNoDialog) {
    QWidget window(nullptr, Qt::Dialog | flags);
    window.setObjectName("window");
    if (ownsNoDialog) SetOwnsNoDialog(&window);
    window.show();
    return ownerWhenAsked();
  };

  EXPECT_EQ(ownerWhenAsked(), "main");
  EXPECT_EQ(fromDialog({}, &main), "dialog");
  EXPECT_EQ(fromDialog(Qt::WindowStaysOnTopHint, &main), "stay-on-top dialog");
  // The progress form of a long run, the exit question asked from the main window meanwhile.
  EXPECT_EQ(besideWindow(Qt::WindowStaysOnTopHint, false), "window");
  EXPECT_EQ(besideWindow({}, false), "main");
  // The function-key card, which closes once another window is active.
  EXPECT_EQ(besideWindow(Qt::WindowStaysOnTopHint, true), "main");
  // The busy message of a long command, and a dialog that opens over it.
  dialogs.ShowBusy("Merging Files...", "Merging Files.\nPlease Wait...");
  ASSERT_NE(ShownBusyForm(), nullptr);
  EXPECT_EQ(ownerWhenAsked(), "BusyForm");
  EXPECT_EQ(fromDialog({}, DialogOwner(&main)), "dialog");
  dialogs.HideBusy();
  EXPECT_EQ(ownerWhenAsked(), "main");
  SetDialogMainWindow(nullptr);
}

// A box whose window goes while the box is open (that window was freed meanwhile) goes with it:
// the question takes its Esc answer and nothing is freed twice.
TEST(QtUserDialogs, ABoxWhoseWindowGoesTakesItsEscapeAnswer) {
  QtUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  auto* window = new QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
  window->show();
  QTimer::singleShot(0, [window] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), window);
    // (A box of another window would stay open: it is closed as by Esc.)
    if (box->parentWidget() != window) box->escapeButton()->click();
    delete window;
  });
  EXPECT_EQ(AskConfirmation("Would you like to delete the files associated with the merged in database file?"),
            mrCancel);
}

}  // namespace
}  // namespace plox
