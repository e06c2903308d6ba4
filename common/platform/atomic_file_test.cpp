#include "common/platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "common/platform/test_folder.h"

namespace plox {
namespace {

int CountEntries(const std::filesystem::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(AtomicFile, WritesAndReplaces) {
  TestFolder dir;
  auto target = dir / "A.HDR";
  ASSERT_TRUE(WriteFileAtomically(target, "first\r\n"));
  ASSERT_TRUE(WriteFileAtomically(target, "second\r\n"));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "second\r\n");
  EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(AtomicFile, DiscardedWriteLeavesOldFile) {
  TestFolder dir;
  auto target = dir / "A.HDR";
  ASSERT_TRUE(WriteFileAtomically(target, "old"));
  {
    AtomicFile file(target);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("half of the new"));
  }  // gone without Commit
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(AtomicFile, ProcessKilledMidWriteLeavesOldFile) {
  TestFolder dir;
  auto target = dir / "A.HDR";
  ASSERT_TRUE(WriteFileAtomically(target, "old"));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFile file(target);
    if (!file.Open() || !file.Write("partial")) _exit(2);
    std::fflush(file.Stream());
    _exit(0);  // dies before Commit, as a crash would
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "old");
}

TEST(AtomicFile, FailureIsReported) {
  TestFolder dir;
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(dir / "missing" / "A.HDR", "x", &error));
  EXPECT_FALSE(error.empty());
  if (::geteuid() != 0) {  // root writes into read-only folders
    ::chmod(dir.path().c_str(), 0500);
    EXPECT_FALSE(WriteFileAtomically(dir / "B.HDR", "x", &error));
    ::chmod(dir.path().c_str(), 0700);
  }
}

TEST(AtomicFile, ModeIsApplied) {
  TestFolder dir;
  auto target = dir / "PLOXLOG.CSV";
  ASSERT_TRUE(WriteFileAtomically(target, "x", nullptr, 0600));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace plox
