/*
 * Checks the fault switch by making a list of file operations and comparing the errno of each with
 * what the plan should give. RunOps is the shared driver: the first three tests arm or count, call
 * it, then read the counters. Kills happen in a forked child, since the signal would end the test
 * program itself. The last test sends faults through WriteFileAtomically to see what a real writer
 * leaves behind.
 */
#include "common/platform/write_faults.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

// One call of each kind on real files of `dir`, in the order of `ops`: which of them failed, and
// with which errno.
std::vector<int> RunOps(const TestFolder& dir, const std::vector<WriteOp>& ops) {
  std::vector<int> failed;
  const fs::path file = dir / "F.TXT";
  // Plain opens and closes are not write points, so only the io calls below are counted.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  std::FILE* stream = std::fopen((dir / "S.TXT").c_str(), "wb");
  int n = 0;
  for (WriteOp op : ops) {
    errno = 0;
    bool ok = true;
    std::error_code ec;
    // n grows with every operation, so the name gives the position in `ops`: a rename at index 3
    // works on R3.
    const fs::path a = dir / ("R" + std::to_string(n++));
    switch (op) {
      case WriteOp::kWrite: ok = io::Write(fd, "ab", 2) == 2; break;
      // A fault in the Fwrite skips the Fflush, so a failing flush case may pass one point instead
      // of two.
      case WriteOp::kFlush: ok = io::Fwrite("x", 1, 1, stream) == 1 && io::Fflush(stream) == 0; break;
      case WriteOp::kSync: ok = io::Fsync(fd) == 0; break;
      case WriteOp::kTruncate: ok = io::Ftruncate(fd, 1) == 0; break;
      case WriteOp::kRename:
        std::fclose(std::fopen(a.c_str(), "wb"));
        io::Rename(a, dir / "RENAMED", ec);
        ok = !ec;
        // The error code form need not leave a real failure in errno, so it is copied there for
        // the common record below.
        if (ec) errno = ec.value();
        break;
      case WriteOp::kRemove:
        std::fclose(std::fopen(a.c_str(), "wb"));
        // Remove answers true only when something was there to remove, hence the file made just
        // before.
        ok = io::Remove(a, ec);
        if (ec) errno = ec.value();
        break;
    }
    failed.push_back(ok ? 0 : errno);
  }
  std::fclose(stream);
  ::close(fd);
  return failed;
}

TEST(WriteFaults, TheArmedPointFailsAsTheModeSays) {
  using enum WriteOp;
  // Without a kFlush each operation is exactly one point, so a case's nth is a position in this
  // list, counted from 1.
  const std::vector<WriteOp> ops = {kWrite, kRename, kSync, kRemove, kTruncate, kWrite, kRename};
  struct Case {
    const char* what;
    unsigned long long nth;
    WriteFaultMode mode;
    std::vector<int> failed;
  };
  constexpr int E = ENOSPC;
  // On the drive full from point 3, the sync fails, the remove at 4 passes, the truncation at 5
  // and the write at 6 fail, and the rename at 7 passes. From point 2 the rename itself fails,
  // since the nth point fails whatever its kind.
  const Case cases[] = {
      {"the first point", 1, WriteFaultMode::kOnce, {E, 0, 0, 0, 0, 0, 0}},
      {"a rename", 2, WriteFaultMode::kOnce, {0, E, 0, 0, 0, 0, 0}},
      {"a remove", 4, WriteFaultMode::kOnce, {0, 0, 0, E, 0, 0, 0}},
      {"the last point", 7, WriteFaultMode::kOnce, {0, 0, 0, 0, 0, 0, E}},
      {"past the run", 8, WriteFaultMode::kOnce, {0, 0, 0, 0, 0, 0, 0}},
      {"a full drive from a sync", 3, WriteFaultMode::kFullDrive, {0, 0, E, 0, E, E, 0}},
      {"a full drive from a rename", 2, WriteFaultMode::kFullDrive, {0, E, E, 0, E, E, 0}},
  };
  for (const Case& c : cases) {
    TestFolder dir;
    ArmWriteFault(c.nth, c.mode);
    EXPECT_EQ(RunOps(dir, ops), c.failed) << c.what;
    // A failing point is counted too, so the total is 7 in every case.
    EXPECT_EQ(WriteCallsSeen(), ops.size()) << c.what;
    EXPECT_EQ(WriteFaultFired(), c.nth <= ops.size()) << c.what;
    DisarmWriteFaults();
  }
}

TEST(WriteFaults, CountingFailsNothingAndDisarmedCountsNothing) {
  TestFolder dir;
  const std::vector<WriteOp> ops = {WriteOp::kWrite, WriteOp::kFlush, WriteOp::kRemove};
  CountWriteCalls();
  EXPECT_EQ(RunOps(dir, ops), std::vector<int>(3, 0));
  // The flush case is two points: the write into the stream and its flush.
  EXPECT_EQ(WriteCallsSeen(), 4u);
  EXPECT_FALSE(WriteFaultFired());
  DisarmWriteFaults();
  EXPECT_EQ(RunOps(dir, ops), std::vector<int>(3, 0));
  // The second run was made disarmed, so the figure is still that of the first.
  EXPECT_EQ(WriteCallsSeen(), 4u);
}

// Points of one kind only: the others pass and are not counted. A kill at the nth of them stops
// the program there, before the point does anything.
TEST(WriteFaults, APlanOfOneKindCountsAndStopsAtItsOwnPointsOnly) {
  using enum WriteOp;
  const std::vector<WriteOp> ops = {kWrite, kRename, kSync, kRename, kRemove, kRename};
  {
    TestFolder dir;
    CountWriteCallsOf(kRename);
    EXPECT_EQ(RunOps(dir, ops), std::vector<int>(ops.size(), 0));
    // The renames stand at indexes 1, 3 and 5 of `ops`; the second, at index 3, is the one that
    // fails below.
    EXPECT_EQ(WriteCallsSeen(), 3u);
    ArmWriteFaultAt(kRename, 2);
    EXPECT_EQ(RunOps(dir, ops), (std::vector<int>{0, 0, 0, ENOSPC, 0, 0}));
    DisarmWriteFaults();
    CountWriteCalls();
    RunOps(dir, ops);
    EXPECT_EQ(WriteCallsSeen(), 6u) << "every kind counts again once disarmed";
    DisarmWriteFaults();
  }
  for (unsigned long long n = 1; n <= 3; ++n) {
    TestFolder dir;
    const int status = InChild([&] {
      // Armed inside the child, the plan ends with it, and the parent's switch stays off.
      ArmWriteFaultAt(kRename, n, WriteFaultMode::kKill);
      RunOps(dir, ops);
      return 0;
    });
    // InChild answers -1 for a child ended by a signal; had the kill not come, the body would give
    // 0.
    EXPECT_EQ(status, -1) << n << ": the child was killed";
    // RunOps names the files it renames R0, R1, ...: the renames before the nth are done.
    EXPECT_EQ(fs::exists(dir / "RENAMED"), n > 1) << n;
  }
  {
    TestFolder dir;
    // The list has three renames, so a kill at the fourth is not reached. The results are compared
    // inside the child because only an exit code comes back.
    EXPECT_EQ(InChild([&] {
                ArmWriteFaultAt(kRename, 4, WriteFaultMode::kKill);
                return RunOps(dir, ops) == std::vector<int>(ops.size(), 0) ? 0 : 1;
              }),
              0)
        << "a run with fewer points of the kind ends as it would";
  }
}

TEST(WriteFaults, AnAtomicFileThatMeetsAFaultLeavesTheOldFileAndNoTemporaryOne) {
  // Write, flush, sync and rename of the commit: each failing in turn.
  for (unsigned long long n = 1; n <= 4; ++n) {
    TestFolder dir;
    // Written before the fault is armed, so the old file uses up none of the points.
    ASSERT_TRUE(WriteFileAtomically(dir / "A.HDR", "old"));
    std::string why;
    {
      // EIO instead of the default ENOSPC shows that the message below comes from the armed error.
      ScopedWriteFault fault(n, WriteFaultMode::kOnce, EIO);
      EXPECT_FALSE(WriteFileAtomically(dir / "A.HDR", "new", &why)) << n;
      // The count ends at n: after the failure the writer, its clean-up included, passes no
      // further counted point.
      EXPECT_EQ(WriteCallsSeen(), n);
    }
    EXPECT_NE(why.find(std::strerror(EIO)), std::string::npos) << why;
    EXPECT_EQ(FileBytes(dir / "A.HDR"), "old") << n;
    // The one entry is A.HDR; a temporary file left behind would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << n;
  }
}

}  // namespace
}  // namespace plox
