// The named locks of the user's session and the private runtime folder they live in.
#include "common/platform/clsInstanceLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/platform/test_folder.h"

namespace plox {
namespace {

TEST(InstanceLock, SecondHolderIsRefusedUntilRelease) {
  TestFolder folder;
  TInstanceLock first, second;
  EXPECT_EQ(first.Acquire(folder.path(), "OmnVOREL"), TInstanceLock::Result::Acquired);
  // flock ties the lock to the open file, not the process, so two objects in one process conflict
  // as two programs would.
  EXPECT_EQ(second.Acquire(folder.path(), "OmnVOREL"), TInstanceLock::Result::HeldByOther);
  EXPECT_EQ(second.Acquire(folder.path(), "DKVOREL"), TInstanceLock::Result::Acquired);
  first.Release();
  TInstanceLock third;
  EXPECT_EQ(third.Acquire(folder.path(), "OmnVOREL"), TInstanceLock::Result::Acquired);
  // open can create the lock file but not a folder above it.
  EXPECT_EQ(TInstanceLock().Acquire(folder / "missing", "OmnVOREL"), TInstanceLock::Result::Unavailable);
}

TEST(InstanceLock, LockFileIsNotFollowedThroughALink) {
  TestFolder folder;
  // The link points at nothing: if open followed it, O_CREAT would make the file elsewhere and the
  // lock would succeed.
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
  // The link's target passes the check, so only looking at the link itself can refuse it.
  std::filesystem::create_directory_symlink(closed, folder / "link");
  EXPECT_FALSE(IsPrivateFolder(open));
  EXPECT_TRUE(IsPrivateFolder(closed));
  EXPECT_FALSE(IsPrivateFolder(folder / "link"));
  {
    ScopedEnv env("XDG_RUNTIME_DIR", closed.c_str());
    EXPECT_EQ(UserRuntimeFolder(), closed);
  }
  {
    // The private fallback, made here rather than in the system's temporary folder.
    ScopedEnv env("XDG_RUNTIME_DIR", open.c_str());
    // Mode 0755 leaves 055 under the 077 mask, so the folder named by the variable is passed over
    // and the fallback is made.
    auto fallback = UserRuntimeFolder(folder.path());
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(*fallback, folder / ("plox-" + std::to_string(::getuid())));
    EXPECT_TRUE(IsPrivateFolder(*fallback));
    // A fallback that another user could enter is refused.
    ::chmod(fallback->c_str(), 0755);
    // mkdir now fails with EEXIST, which is let through, and the mode check refuses the folder.
    EXPECT_EQ(UserRuntimeFolder(folder.path()), std::nullopt);
  }
}

}  // namespace
}  // namespace plox
