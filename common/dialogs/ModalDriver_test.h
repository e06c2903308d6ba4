// Drives modal dialogs in widget tests: each step runs on the next modal dialog once it is
// shown; the following step waits until that dialog has closed (a dialog shown again counts as
// the next one). A dialog that is still open when the steps run out, or that never comes, fails
// the test and is closed, so that a test never hangs.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace plox::testing {

class ModalDriver : public QObject {
 public:
  using Step = std::function<void(QWidget* dialog)>;

  explicit ModalDriver(int timeoutMs = 10000) : timeoutMs_(timeoutMs) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    clock_.start();
    timer_.start();
  }
  ~ModalDriver() override {
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog step(s) never ran";
  }

  // Adds a step.
  ModalDriver& Then(Step step) {
    if (steps_.empty()) clock_.start();
    steps_.push_back(std::move(step));
    return *this;
  }

 private:
  void Poll() {
    if (pending_) return;
    const bool waiting = !steps_.empty() || (handled_ && !handledClosed_);
    if (waiting && clock_.elapsed() > timeoutMs_) {
      ADD_FAILURE() << "the dialog of the next step did not come, or the last one did not close";
      steps_.clear();
      CloseAny();
      return;
    }
    if (handled_ && !handledClosed_) return;  // the last dialog is still closing
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    if (steps_.empty()) {
      ADD_FAILURE() << "a dialog was shown with no step left: " << modal->windowTitle().toStdString();
      CloseAny();
      return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (handled_) handled_->removeEventFilter(this);
    handled_ = modal;
    handledClosed_ = false;
    modal->installEventFilter(this);
    // Focus moves as an operator's keys move it only in the active window.
    modal->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
    clock_.start();
    // The step runs outside this poll, so that a dialog it opens in turn is driven as well.
    pending_ = true;
    QTimer::singleShot(0, this, [this, step = std::move(step), target = QPointer<QWidget>(modal)] {
      pending_ = false;
      if (target) step(target);
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == handled_ && event->type() == QEvent::Hide) handledClosed_ = true;
    return false;
  }

  static void CloseAny() {
    while (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      else modal->close();
      if (QApplication::activeModalWidget() == modal) break;
    }
  }

  std::deque<Step> steps_;
  QTimer timer_;
  QElapsedTimer clock_;
  QPointer<QWidget> handled_;
  bool handledClosed_ = false;
  bool pending_ = false;
  int timeoutMs_;
};

}  // namespace plox::testing
