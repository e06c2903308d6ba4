/*
 * Checks the folder lock through what other holders see: a second object in the same program, a
 * child process, and a successor to a holder that was killed. Each test works in a folder of its
 * own and reads the lock file's text to tell whose line stands there.
 */
#include "common/platform/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

TEST(FolderLock, OneHolderAtATimeAndTheFileGoesWithTheLock) {
  TestFolder dir;
  TFolderLock first;
  ASSERT_EQ(first.Acquire(dir.path(), "~work.lck$", "first"), TFolderLock::Result::Acquired);
  EXPECT_EQ(FileBytes(dir / "~work.lck$"), "first\n") << "a lock file is never an empty file";
  TFolderLock second;
  std::string why;
  // With F_OFD_SETLK the lock belongs to the open file, so even this program's second open is
  // refused.
  EXPECT_EQ(second.Acquire(dir.path(), "~work.lck$", "second", &why), TFolderLock::Result::HeldByOther);
  EXPECT_NE(why.find("held by another program"), std::string::npos) << why;
  // Another program is refused as well.
  EXPECT_EQ(InChild([&] {
              TFolderLock other;
              return other.Acquire(dir.path(), "~work.lck$", "other") == TFolderLock::Result::HeldByOther ? 0 : 1;
            }),
            0);
  TFolderLock elsewhere;
  EXPECT_EQ(elsewhere.Acquire(dir.path(), "~other.lck$", "other work"), TFolderLock::Result::Acquired);
  first.Release();
  EXPECT_FALSE(fs::exists(dir / "~work.lck$"));
  // The refused object kept no descriptor, so it can simply try again; it makes the file anew, as
  // Release removed the name.
  EXPECT_EQ(second.Acquire(dir.path(), "~work.lck$", "second"), TFolderLock::Result::Acquired);
  EXPECT_EQ(FileBytes(dir / "~work.lck$"), "second\n");
}

// The file of a holder that was killed stays behind; its lock went with the program.
TEST(FolderLock, TheLockOfAKilledHolderIsTakenOver) {
  TestFolder dir;
  ASSERT_EQ(InChild([&] {
              TFolderLock lock;
              if (lock.Acquire(dir.path(), "~work.lck$", "a holder that was killed, with a longer line") !=
                  TFolderLock::Result::Acquired)
                return 1;
              ::kill(::getpid(), SIGKILL);
              // Reached only if the kill fails: SIGKILL runs no destructor, so Release never
              // removes the file.
              return 2;
            }),
            -1);
  ASSERT_TRUE(fs::exists(dir / "~work.lck$"));
  TFolderLock next;
  EXPECT_EQ(next.Acquire(dir.path(), "~work.lck$", "next"), TFolderLock::Result::Acquired);
  // The earlier line was longer: without the truncation in Acquire its tail would still follow
  // "next".
  EXPECT_EQ(FileBytes(dir / "~work.lck$"), "next\n");
  TFolderLock missing;
  EXPECT_EQ(missing.Acquire(dir / "no such folder", "~work.lck$", "x"), TFolderLock::Result::Unavailable);
}

}  // namespace
}  // namespace plox
