// How a windowed program ends when it is asked to while it may be busy: the system's end signals
// (SIGTERM at a logout or `kill`, SIGHUP, SIGINT; common/platform/end_signals.h), the desktop
// session's end, an event loop that quits by any other road, and a close of the main window
// confirmed while a command still runs.
//
// The end is never done under a running command. The program's end is requested (every long run
// stops at its next step as if cancelled and confirmed, ProgramEnd.h), and the main window is
// closed as soon as no command runs any more: its close handler sees the request, asks nothing and
// closes the open batch as its close always does. Then the event loop is told to quit, so that
// the process ends with its window even when another top-level window (a progress form) is still
// about. An end asked from outside has nobody to answer: the program's questions take their
// defaults from then on and the dialogs that are open are closed as Esc would close them.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace plox {

class TProgramEnd : public QObject {
  Q_OBJECT
 public:
  explicit TProgramEnd(QWidget& window, QObject* parent = nullptr);
  ~TProgramEnd() override;

  // What makes the program's questions unattended (in the programs: the user-dialog seam set to
  // the batch dialogs); run once, when an end from outside begins.
  void SetUnattendedHook(std::function<void()> hook) { unattended_ = std::move(hook); }

  // Installs the end signals' handlers and watches their pipe (and the first reading of a caught
  // signal by a long run, ProgramEnd.h), the desktop session's end and the event loop's end. False when the signal handlers could not be installed (the session and the
  // loop are watched all the same).
  bool Watch();

  // An end from outside (a signal, the session): nobody answers, open dialogs close, the window
  // closes once the running command has come back.
  void EndUnattended();
  // The operator confirmed the close while a command runs: the command stops as after Esc, with
  // its messages shown as ever, and the window closes when it has come back.
  void EndWhenIdle();

  bool Ending() const { return ending_; }

 private:
  void Attempt();
  // Runs the unattended hook, once.
  void MakeUnattended();

  QPointer<QWidget> window_;
  std::function<void()> unattended_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer retry_;
  bool ending_ = false;
  bool unattendedDone_ = false;
  bool hooked_ = false;
};

}  // namespace plox
