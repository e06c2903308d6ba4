/*
 * Checks the signal handling in forked children, because handlers, ignored signals and limits hold
 * for a whole process. A child exits with 0 or with a number that tells which step failed. The
 * parent first checks that the child exited at all, since a signal may have ended it.
 */
#include "common/platform/end_signals.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "common/platform/test_folder.h"

namespace plox {
namespace {

// Runs `body` in a child process and answers its wait status, so that the handlers and limits
// set there never reach the test program.
template <typename Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and buffered output copied from the parent, which would
  // otherwise run or print twice.
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(EndSignals, AWritePastTheFileSizeLimitFailsInPlaceOfEndingTheProgram) {
  TestFolder folder;
  const std::string path = (folder.path() / "OUT.TXT").string();
  const int status = InChild([&] {
    if (!InstallEndSignalHandlers()) return 3;
    // Of 200 bytes the first write places 100; the second starts at the limit and fails.
    const struct rlimit limit = {100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 4;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 5;
    const std::string bytes(200, 'x');
    const ssize_t first = ::write(fd, bytes.data(), bytes.size());   // cut at the limit
    const ssize_t second = ::write(fd, bytes.data(), bytes.size());  // nothing more fits
    const int error = errno;
    ::close(fd);
    return first == 100 && second < 0 && error == EFBIG ? 0 : 6;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(EndSignals, TheEndSignalsAreCaughtAndWakeThePipe) {
  const int status = InChild([] {
    if (!InstallEndSignalHandlers()) return 3;
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
      ForgetEndSignal();
      ::raise(signo);
      // raise returns after the handler has run, so the non-blocking read finds its byte waiting.
      char byte = 0;
      if (EndSignalNumber() != signo || ::read(EndSignalReadFd(), &byte, 1) != 1) return 4;
    }
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace plox
