// Drives modal dialogs in widget tests: each step runs on the next modal dialog that is shown. A
// dialog counts as shown again only after it has been hidden, and a dialog that a step opens
// while it runs (a picker opened by a key) is driven by the next step while that step waits. A
// step that never gets its dialog, or a dialog that stays open with no step left, fails the
// test and is closed, so that a test never hangs.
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

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <vector>

namespace plox::testing {

// How many boxes a test's own user-dialog seam is answering now (the dialog checks show every box
// for real and answer it themselves): the drivers leave the modal windows alone meanwhile.
inline int& BoxesAnsweredElsewhere() {
  static int boxes = 0;
  return boxes;
}

class ModalDriver : public QObject {
 public:
  using Step = std::function<void(QWidget* dialog)>;

  explicit ModalDriver(int timeoutMs = 10000) : timeoutMs_(timeoutMs) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    clock_.start();
    timer_.start();
  }
  ~ModalDriver() override { EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog step(s) never ran"; }

  ModalDriver& Then(Step step) {
    if (steps_.empty()) clock_.start();
    steps_.push_back(std::move(step));
    return *this;
  }

 private:
  void Poll() {
    if (pending_) return;
    if (BoxesAnsweredElsewhere() > 0) {
      clock_.start();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && !modal->isVisible()) modal = nullptr;
    const bool running = modal != nullptr && std::find(running_.begin(), running_.end(), modal) != running_.end();
    const bool fresh = modal != nullptr && !running && !shownBefore_.count(modal);
    if (!fresh) {
      const bool stuck = !steps_.empty() || (modal != nullptr && !running);
      if (!stuck) clock_.start();
      if (stuck && clock_.elapsed() > timeoutMs_) {
        ADD_FAILURE() << (steps_.empty() ? "a dialog stayed open with no step left" : "the dialog of the next step did not come");
        steps_.clear();
        CloseAny();
      }
      return;
    }
    if (steps_.empty()) {
      ADD_FAILURE() << "a dialog was shown with no step left: " << modal->windowTitle().toStdString();
      CloseAny();
      return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    shownBefore_.insert(modal);
    modal->installEventFilter(this);
    // Focus moves as an operator's keys move it only in the active window.
    modal->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
    clock_.start();
    // The step runs outside this poll, so that a dialog it opens in turn is driven as well.
    pending_ = true;
    QTimer::singleShot(0, this, [this, step = std::move(step), target = QPointer<QWidget>(modal)] {
      pending_ = false;
      if (!target) return;
      running_.push_back(target.data());
      step(target);
      running_.erase(std::find(running_.begin(), running_.end(), target.data()));
      clock_.start();
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) shownBefore_.erase(static_cast<QWidget*>(watched));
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
  std::vector<QWidget*> running_;
  std::set<QWidget*> shownBefore_;  // handled and not hidden since
  QTimer timer_;
  QElapsedTimer clock_;
  bool pending_ = false;
  int timeoutMs_;
};

// Processes events until `done` holds (or the time is up); answers `done()`.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) QTest::qWait(5);
  return done();
}

}  // namespace plox::testing
