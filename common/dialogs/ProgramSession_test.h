// Starts a built program of the suite in a separate process for tests: a private runtime folder
// (XDG_RUNTIME_DIR, where the instance locks and sockets go) and a private program folder
// (PLOX_PROGRAM_FOLDER, where the settings file goes), on the offscreen platform unless the test
// takes the display away. Plus small waits on the running process.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>

#include "common/platform/test_folder.h"

namespace plox::testing {

class Session {
 public:
  // `program`: the full path of the built program.
  explicit Session(QString program) : program_(std::move(program)) {
    runtime_ = folder_ / "run";
    std::filesystem::create_directory(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.string()));
    env_.insert("QT_QPA_PLATFORM", "offscreen");
    env_.insert("PLOX_DEBUG_TRACE", "1");
    env_.insert("PLOX_PROGRAM_FOLDER", QString::fromStdString(folder_.path().string()));
  }
  const std::filesystem::path& Runtime() const { return runtime_; }
  // The program folder.
  const std::filesystem::path& Folder() const { return folder_.path(); }
  QProcessEnvironment& Env() { return env_; }
  // No display at all: neither an X or Wayland display nor a Qt platform.
  void WithoutDisplay() {
    env_.remove("QT_QPA_PLATFORM");
    env_.remove("DISPLAY");
    env_.remove("WAYLAND_DISPLAY");
  }

  void Start(QProcess& process, const QStringList& arguments = {}) {
    process.setProcessEnvironment(env_);
    process.start(program_, arguments);
    ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
  }

 private:
  QString program_;
  TestFolder folder_;
  std::filesystem::path runtime_;
  QProcessEnvironment env_;
};

// Reads a running process's standard error until it contains `text` or the time is up.
inline bool WaitForError(QProcess& process, QByteArray& collected, const QByteArray& text, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!collected.contains(text) && timer.elapsed() < ms) {
    process.waitForReadyRead(100);
    collected += process.readAllStandardError();
  }
  return collected.contains(text);
}

inline bool WaitForFile(const std::filesystem::path& path, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!std::filesystem::exists(path) && timer.elapsed() < ms) QTest::qWait(50);
  return std::filesystem::exists(path);
}

// Sends `signo` to the running program once its standard error holds `marker`, and waits for its
// end. Answers its exit code, or -1 when it did not end normally (killed by the signal, say) or
// the marker never came; `collected` holds its standard error.
inline int ExitOnSignal(QProcess& process, int signo, const QByteArray& marker, QByteArray& collected) {
  if (!WaitForError(process, collected, marker, 15000)) {
    ADD_FAILURE() << "never said: " << marker.toStdString() << "\n" << collected.toStdString();
    return -1;
  }
  const qint64 pid = process.processId();
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), signo) != 0) return -1;
  if (!process.waitForFinished(15000)) return -1;
  collected += process.readAllStandardError();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Starts the session's program with its window, and once it watches the end signals sends it
// `signo`; answers as ExitOnSignal.
inline int StartAndEndOnSignal(Session& session, int signo, QByteArray& collected) {
  QProcess program;
  session.Start(program);
  return ExitOnSignal(program, signo, "Watching the end signals", collected);
}

inline void Stop(QProcess& process) {
  process.kill();
  process.waitForFinished(10000);
}

}  // namespace plox::testing
