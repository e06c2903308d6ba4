#include "entry/app/clsStartup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <set>

#include "common/base/UserDialogs.h"
#include "common/platform/paths.h"
#include "common/platform/test_folder.h"
#include "entry/app/clsInstanceLock.h"

namespace plox {
namespace {

class FakeProbe : public IInstanceProbe {
 public:
  std::map<std::string, Lock> locks;
  std::set<std::string> running;
  std::vector<std::string> calls;

  Lock AcquireLock(const std::string& name) override {
    calls.push_back("lock " + name);
    auto it = locks.find(name);
    return it == locks.end() ? Lock::Acquired : it->second;
  }
  bool FindRunning(const std::string& name) override {
    calls.push_back("find " + name);
    return running.count(name) > 0;
  }
  void RequestRaise(const std::string& name) override { calls.push_back("raise " + name); }
};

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
  EXPECT_EQ(probe.calls, (std::vector<std::string>{"lock OmnVOREL", "find OmnVOREL", "find OmnVOREL", "raise OmnVOREL"}));
}

TEST(InstanceLock, SecondHolderIsRefusedUntilRelease) {
  TestFolder folder;
  TInstanceLock first, second;
  EXPECT_EQ(first.Acquire(folder.path(), "OmnVOREL"), TInstanceLock::Result::Acquired);
  EXPECT_EQ(second.Acquire(folder.path(), "OmnVOREL"), TInstanceLock::Result::HeldByOther);
  EXPECT_EQ(second.Acquire(folder.path(), "DKVOREL"), TInstanceLock::Result::Acquired);
  first.Release();
  TInstanceLock third;
  EXPECT_EQ(third.Acquire(folder.path(), "OmnVOREL"), TInstanceLock::Result::Acquired);
  EXPECT_EQ(TInstanceLock().Acquire(folder / "missing", "OmnVOREL"), TInstanceLock::Result::Unavailable);
}

TEST(InstanceLock, LockFileIsNotFollowedThroughALink) {
  TestFolder folder;
  std::filesystem::create_symlink(folder / "elsewhere", folder / "OmnVOREL.lock");
  TInstanceLock lock;
  EXPECT_EQ(lock.Acquire(folder.path(), "OmnVOREL"), TInstanceLock::Result::Unavailable);
  EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
}

TEST(InstanceLock, RuntimeFolderMustBePrivate) {
  TestFolder folder;
  auto open = folder / "open";
  auto closed = folder / "closed";
  std::filesystem::create_directory(open);
  std::filesystem::create_directory(closed);
  ::chmod(open.c_str(), 0755);
  ::chmod(closed.c_str(), 0700);
  std::filesystem::create_directory_symlink(closed, folder / "link");
  EXPECT_FALSE(IsPrivateFolder(open));
  EXPECT_TRUE(IsPrivateFolder(closed));
  EXPECT_FALSE(IsPrivateFolder(folder / "link"));
  {
    ScopedEnv env("XDG_RUNTIME_DIR", closed.c_str());
    EXPECT_EQ(UserRuntimeFolder(), closed);
  }
  {
    ScopedEnv env("XDG_RUNTIME_DIR", open.c_str());
    auto fallback = UserRuntimeFolder();
    ASSERT_TRUE(fallback.has_value());
    EXPECT_NE(*fallback, open);
    EXPECT_TRUE(IsPrivateFolder(*fallback));
  }
}

}  // namespace
}  // namespace plox
