#include "common/base/qtUserDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/base/Utilfuns.h"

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

}  // namespace
}  // namespace plox
