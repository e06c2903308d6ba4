// The check of one program name, as every program with a single instance makes it.
#include "common/dialogs/clsInstanceProbe.h"

#include <gtest/gtest.h>

#include "common/base/UserDialogs.h"
#include "common/dialogs/FakeInstanceProbe_test.h"

namespace plox {
namespace {

using testing::FakeProbe;
using Lock = IInstanceProbe::Lock;

TEST(DecideStart, TheNamedProgramIsRefusedWithItsOwnTextAndRaised) {
  FakeProbe probe;
  probe.locks = {{"QUIL", Lock::HeldByOther}};
  probe.running = {"QUIL"};
  FakeUserDialogs dialogs;
  // Installed before the call, so that the ShowInfo inside DecideStart is recorded in `dialogs`.
  ScopedUserDialogs scoped(dialogs);
  EXPECT_EQ(DecideStart(probe, "QUIL", "QUIL is already running."), StartDecision::AlreadyRunning);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"QUIL is already running."});
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].type, DlgType::Information);
  EXPECT_EQ(dialogs.requests[0].buttons, mbOK);
  // The first find decides the refusal; the second comes after the box is closed, because the
  // other copy may have ended meanwhile, and only its success leads to the raise.
  EXPECT_EQ(probe.calls, (std::vector<std::string>{"lock QUIL", "find QUIL", "find QUIL", "raise QUIL"}));
}

// Either half of the condition is enough to run: a lock not held by another, or no answer under
// the name. With Unavailable the start goes on even though QUIL would answer.
TEST(DecideStart, ALockWithoutAnAnsweringProgramOrAnotherNameRuns) {
  struct Case {
    const char* what;
    std::map<std::string, Lock> locks;
    std::set<std::string> running;
  } cases[] = {
      {"nothing runs", {}, {}},
      {"a copy still starting", {{"QUIL", Lock::HeldByOther}}, {}},
      {"another program runs", {{"OmnVOREL", Lock::HeldByOther}}, {"OmnVOREL"}},
      {"no lock can be made", {{"QUIL", Lock::Unavailable}}, {"QUIL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew per case, so calls recorded for one case cannot fail the next.
    FakeProbe probe;
    probe.locks = c.locks;
    probe.running = c.running;
    FakeUserDialogs dialogs;
    ScopedUserDialogs scoped(dialogs);
    EXPECT_EQ(DecideStart(probe, "QUIL", "QUIL is already running."), StartDecision::Run);
    EXPECT_TRUE(dialogs.Texts().empty());
    // rfind from position 0 gives 0 only for a call that begins with "raise"; lock and find calls
    // may occur.
    for (const std::string& call : probe.calls) EXPECT_NE(call.rfind("raise", 0), 0u) << call;
  }
}

}  // namespace
}  // namespace plox
