#include "common/dialogs/qtProgramEnd.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSocketNotifier>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include "common/base/ProgramEnd.h"
#include "common/base/SessionEndStop.h"
#include "common/base/Utilfuns.h"
#include "common/platform/end_signals.h"

namespace plox {

namespace {
// How often a waiting end looks again whether the command has come back.
constexpr int kRetryMs = 50;
}  // namespace

TProgramEnd::TProgramEnd(QWidget& window, QObject* parent) : QObject(parent), window_(&window) {
  retry_.setInterval(kRetryMs);
  connect(&retry_, &QTimer::timeout, this, &TProgramEnd::Attempt);
}

TProgramEnd::~TProgramEnd() {
  if (hooked_) SetEndSignalHook({});
}

void TProgramEnd::MakeUnattended() {
  if (unattendedDone_) return;
  unattendedDone_ = true;
  if (unattended_) unattended_();
}

bool TProgramEnd::Watch() {
  const bool installed = InstallEndSignalHandlers();
  // A long run may read a caught signal before the loop hears of it through the pipe: the end
  // from outside begins there, so that the run's own message already reaches the unattended seam.
  SetEndSignalHook([this] { EndUnattended(); });
  hooked_ = true;
  if (installed && !notifier_) {
    // A signal caught before the loop ran left its byte in the pipe: the notifier fires at once.
    notifier_ = std::make_unique<QSocketNotifier>(EndSignalReadFd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
      DrainEndSignalPipe();
      DebugTrace("End signal " + std::to_string(EndSignalNumber()) + " received");
      EndUnattended();
    });
  }
#if QT_CONFIG(sessionmanager)
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { EndUnattended(); },
            Qt::DirectConnection);
  }
#endif
  if (QCoreApplication* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] {
      // The loop ended by another road than the window's close: the close is done now, unasked.
      retry_.stop();
      if (!window_) return;
      RequestProgramEnd();
      MakeUnattended();
      window_->close();
    });
  }
  DebugTrace(installed ? "Watching the end signals" : "The end signals cannot be watched");
  return installed;
}

void TProgramEnd::EndUnattended() {
  MakeUnattended();
  EndWhenIdle();
}

void TProgramEnd::EndWhenIdle() {
  RequestProgramEnd();
  ending_ = true;
  if (!retry_.isActive()) retry_.start();
}

void TProgramEnd::Attempt() {
  if (!window_) {
    retry_.stop();
    QCoreApplication::quit();
    return;
  }
  // A menu or a dialog open over the window: the command under it has not come back. With
  // nobody to answer, it is closed as Esc would close it; otherwise the operator does.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    if (unattendedDone_) popup->close();
    return;
  }
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (unattendedDone_) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      else modal->close();
    }
    return;
  }
  // The window refuses while a command runs; the next attempt comes soon.
  if (!window_->close()) return;
  retry_.stop();
  QCoreApplication::quit();
}

}  // namespace plox
