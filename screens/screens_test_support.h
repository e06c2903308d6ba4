// What the dialog checks of the three programs share: a command of a main window chosen, the
// new-file-name dialog inspected and answered, and the user-dialog seam that shows every box.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/DialogFit_test.h"
#include "common/dialogs/dlgNewFileQuery.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox::screens {

// Chooses the command `action` of the main window `form`, which must be there and enabled.
template <class MainWindow>
void ChooseCommand(MainWindow& form, const char* action) {
  QAction* item = form.Action(action);
  ASSERT_NE(item, nullptr) << action;
  ASSERT_TRUE(item->isEnabled()) << action;
  item->trigger();
}

// The new-file-name dialog, inspected as `name`, answered with `file` and OK.
inline std::function<void(QWidget*)> NameTheNewFile(const std::string& name, const std::string& file) {
  return [name, file](QWidget* shown) {
    testing::Inspect(name, shown);
    auto* query = dynamic_cast<TNewFileQuery*>(shown);
    ASSERT_NE(query, nullptr);
    QTest::keyClicks(query->NewFileName(), QString::fromStdString(file));
    QTest::mouseClick(query->OKbtn(), Qt::LeftButton);
  };
}

// The user-dialog seam of a dialog check: every box shown for real by the program's own seam
// (QtUserDialogs, with `busyForm` for the busy message), inspected as the dialogs are (its texts,
// its frame and, under a window manager, that it stands in front of every other window of the
// program), and answered as `answers` (the test's scripted seam, which also records it) answers
// it. The busy message is inspected when it shows. `program` is also the application's name while
// it lives, which captions the boxes as that program does.
class TShownBoxes : public IUserDialogs {
 public:
  TShownBoxes(IUserDialogs& answers, std::string program, QtUserDialogs::BusyFormFactory busyForm = {})
      : answers_(answers), program_(std::move(program)), applicationName_(QApplication::applicationName()) {
    if (busyForm) shown_.SetBusyFormFactory(std::move(busyForm));
    QApplication::setApplicationName(QString::fromStdString(program_));
  }
  ~TShownBoxes() override { QApplication::setApplicationName(applicationName_); }
  TShownBoxes(const TShownBoxes&) = delete;
  TShownBoxes& operator=(const TShownBoxes&) = delete;

  int Ask(const DialogRequest& request) override {
    const int answer = answers_.Ask(request);
    const std::string text = request.text.substr(0, request.text.find('\n')).substr(0, 60);
    ++testing::BoxesAnsweredElsewhere();
    QPointer<QMessageBox> seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (seen || box == nullptr || !box->isVisible()) return;
      seen = box;
      poll.stop();
      testing::Inspect(program_ + " box \"" + text + "\"", box);
      // The button of the answer; Esc where the box has none.
      for (QAbstractButton* button : box->buttons()) {
        if (button->property("ploxResult").toInt() == answer) {
          button->click();
          return;
        }
      }
      if (box->escapeButton() != nullptr) box->escapeButton()->click();
      else box->reject();
    });
    poll.start();
    shown_.Ask(request);
    --testing::BoxesAnsweredElsewhere();
    return answer;
  }
  void ShowBusy(const std::string& caption, const std::string& text) override {
    answers_.ShowBusy(caption, text);
    shown_.ShowBusy(caption, text);
    if (QWidget* busy = shown_.BusyForm()) testing::Inspect(program_ + " busy message \"" + caption + "\"", busy);
  }
  void HideBusy() override {
    answers_.HideBusy();
    shown_.HideBusy();
  }
  void SetBusyText(const std::string& text) override {
    answers_.SetBusyText(text);
    shown_.SetBusyText(text);
  }

 private:
  IUserDialogs& answers_;
  std::string program_;
  QString applicationName_;
  QtUserDialogs shown_;
};

}  // namespace plox::screens
