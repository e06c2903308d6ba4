// The words of a stop by the program's end, and the first reading of a caught end signal, which
// runs the program's hook once, before the reader goes on.
#include "common/base/SessionEndStop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "common/base/ProgramEnd.h"
#include "common/platform/end_signals.h"

namespace plox {
namespace {

TEST(SessionEndStop, CountsAreGroupedByThousands) {
  struct Case {
    long long count;
    const char* text;
  };
  const Case cases[] = {{0, "0"},           {7, "7"},           {999, "999"},         {1000, "1,000"},
                        {5470, "5,470"},    {99999, "99,999"},  {100000, "100,000"},  {200000, "200,000"},
                        {1234567, "1,234,567"}, {-1000, "-1,000"}};
  for (const Case& c : cases) EXPECT_EQ(GroupedCount(c.count), c.text) << c.count;
}

TEST(SessionEndStop, TheMessageAndTheLogLine) {
  EXPECT_EQ(CountOfTotal(5470, 200000, "certificate", "certificates"), "5,470 of 200,000 certificates");
  EXPECT_EQ(CountOfTotal(0, 1, "certificate", "certificates"), "0 of 1 certificate");
  EXPECT_EQ(StoppedByEndOfSessionText("The import", "5,470 certificates", "the rest of ABC1234.E10 was not read"),
            "The import was stopped by the end of the session after 5,470 certificates; the rest of ABC1234.E10 was "
            "not read.");
  EXPECT_EQ(StoppedByEndOfSessionAction("File|Import", "5,470 certificates"),
            "File|Import -- stopped by the end of the session after 5,470 certificates");
}

// A long run that reads a caught signal first (before any event loop has heard of it) runs the
// hook there, once, and sees the end requested; a program without a hook just sees the end.
TEST(ProgramEndSignalHook, TheFirstReadingOfACaughtSignalRunsTheHookOnce) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!InstallEndSignalHandlers()) ::_exit(3);
    int runs = 0;
    bool endSeenInHook = false;
    SetEndSignalHook([&] {
      ++runs;
      endSeenInHook = EndSignalNumber() == SIGTERM;
    });
    if (ProgramEndRequested() || runs != 0) ::_exit(4);
    RequestProgramEnd();  // a confirmed close is no signal: no hook
    if (!ProgramEndRequested() || runs != 0) ::_exit(5);
    ClearProgramEndRequest();
    ::raise(SIGTERM);
    if (runs != 0) ::_exit(6);  // the handler itself runs nothing
    if (!ProgramEndRequested() || !ProgramEndRequested() || runs != 1 || !endSeenInHook) ::_exit(7);
    // Forgotten (as between tests), the next signal runs it again.
    ClearProgramEndRequest();
    ::raise(SIGHUP);
    if (!ProgramEndRequested() || runs != 2) ::_exit(8);
    SetEndSignalHook({});
    ClearProgramEndRequest();
    ::raise(SIGINT);
    ::_exit(ProgramEndRequested() && runs == 2 ? 0 : 9);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace plox
