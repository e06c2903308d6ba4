/*
 * Checks the start decision against a fake probe, which is given lock states and running programs
 * and records the calls made to it. The table of cases covers the decision, the message shown and
 * the program raised, for both program names. A separate test fixes the exact order of probe calls
 * when a second copy is refused. Fake dialogs are installed for the length of each case, so
 * messages are collected and not shown.
 */
#include "entry/app/clsStartup.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/base/UserDialogs.h"
#include "common/dialogs/FakeInstanceProbe_test.h"

namespace plox {
namespace {

using testing::FakeProbe;
using Lock = IInstanceProbe::Lock;

TEST(StartDecision, RefusesOnlyWhenLockAndWindowAgree) {
  struct Case {
    const char* what;
    std::map<std::string, Lock> locks;
    std::set<std::string> running;
    StartDecision expected;
    std::vector<std::string> texts;
    const char* raised;  // nullptr: nothing raised
  } cases[] = {
      {"nothing runs", {}, {}, StartDecision::Run, {}, nullptr},
      {"second copy", {{"OmnVOREL", Lock::HeldByOther}, {"DKVOREL", Lock::HeldByOther}}, {"OmnVOREL"},
       StartDecision::AlreadyRunning, {kAlreadyRunningText}, "OmnVOREL"},
      {"first copy still starting", {{"OmnVOREL", Lock::HeldByOther}, {"DKVOREL", Lock::HeldByOther}}, {},
       StartDecision::Run, {}, nullptr},
      {"window without lock", {}, {"OmnVOREL", "DKVOREL"}, StartDecision::Run, {}, nullptr},
      {"older program", {{"DKVOREL", Lock::HeldByOther}}, {"DKVOREL"}, StartDecision::OlderProgramRunning,
       {kOlderProgramRunningText}, "DKVOREL"},
      {"older program's lock only", {{"DKVOREL", Lock::HeldByOther}}, {}, StartDecision::Run, {}, nullptr},
      {"no lock can be made", {{"OmnVOREL", Lock::Unavailable}, {"DKVOREL", Lock::Unavailable}},
       {"OmnVOREL", "DKVOREL"}, StartDecision::Run, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProbe probe;
    probe.locks = c.locks;
    probe.running = c.running;
    FakeUserDialogs dialogs;
    ScopedUserDialogs scoped(dialogs);
    EXPECT_EQ(DecideStart(probe), c.expected);
    EXPECT_EQ(dialogs.Texts(), c.texts);
    bool raised = false;
    // Only raise calls are compared here. A raise in a case that expects none stops the test at
    // once; a missing one is caught by the comparison after the loop.
    for (const auto& call : probe.calls) {
      if (call.rfind("raise ", 0) == 0) {
        ASSERT_NE(c.raised, nullptr) << call;
        EXPECT_EQ(call, std::string("raise ") + c.raised);
        raised = true;
      }
    }
    EXPECT_EQ(raised, c.raised != nullptr);
    for (const auto& r : dialogs.requests) {
      EXPECT_EQ(r.type, DlgType::Information);
      EXPECT_EQ(r.buttons, mbOK);
    }
  }
}

TEST(StartDecision, SecondCopyNeverTakesTheOlderProgramsLock) {
  FakeProbe probe;
  probe.locks = {{"OmnVOREL", Lock::HeldByOther}};
  probe.running = {"OmnVOREL"};
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  DecideStart(probe);
  // The whole list is compared, so a lock or find call for DKVOREL would fail the test: the
  // refusal has to come before the second name is tried.
  EXPECT_EQ(probe.calls, (std::vector<std::string>{"lock OmnVOREL", "find OmnVOREL", "find OmnVOREL", "raise OmnVOREL"}));
}

}  // namespace
}  // namespace plox
