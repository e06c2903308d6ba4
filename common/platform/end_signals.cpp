#include "common/platform/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace plox {

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signal = 0;

void OnEndSignal(int signo) {
  const int saved = errno;
  g_signal = signo;
  const char byte = 1;
  // A full pipe already holds a wake-up; the byte is not needed then.
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

bool Install() {
  if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return false;
  }
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes start again: the program's own calls never see EINTR.
  action.sa_flags = SA_RESTART;
  bool all = true;
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) all = ::sigaction(signo, &action, nullptr) == 0 && all;
  // A write past the file size limit (ulimit -f) then fails with EFBIG, which the program reports
  // as the failed write it is, in place of SIGXFSZ ending the process with its tables open.
  all = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && all;
  return all;
}

}  // namespace

bool InstallEndSignalHandlers() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] { installed = Install(); });
  return installed;
}

int EndSignalReadFd() { return g_pipe[0]; }

int EndSignalNumber() { return g_signal; }

void DrainEndSignalPipe() {
  if (g_pipe[0] < 0) return;
  char buffer[64];
  while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

void ForgetEndSignal() {
  DrainEndSignalPipe();
  g_signal = 0;
}

}  // namespace plox
