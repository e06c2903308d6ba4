/*
 * Checks on real files that a write or copy appears whole under its final name or not at all, and
 * that a failed read leaves the caller's string alone. Each test puts files in its own TestFolder,
 * then writes, copies or reads, and compares the bytes with what should be there. Where a sudden
 * end or a shortage of memory matters, the work runs through fork or InChild, and the code handed
 * back tells the test what happened.
 */
#include "common/platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "common/platform/test_folder.h"

namespace plox {
namespace {

// Counts files and folders alike, so a result of 1 beside a single target proves that no temporary
// file was left behind.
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

TEST(AtomicFile, ALargeFileWrittenInPiecesArrivesWhole) {
  // Past the size at which the writes are handed to the disk on the way.
  TestFolder dir;
  auto target = dir / "BIG.10N";
  std::string piece(506, ' ');
  AtomicFile file(target);
  ASSERT_TRUE(file.Open());
  for (int i = 0; i < 40000; ++i) {
    piece[0] = static_cast<char>('A' + i % 26);
    ASSERT_TRUE(file.Write(piece));
  }
  ASSERT_TRUE(file.Commit()) << file.Error();
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(target, bytes));
  ASSERT_EQ(bytes.size(), 40000u * 506);
  // Piece i starts with letter i % 26, so 16579 gives 'R' and 39999 gives 'L'. Piece 16579 begins
  // at byte 8,388,974, the first to begin past 8 MiB, and 39999 is the last.
  for (size_t i : {size_t{0}, size_t{16579}, size_t{39999}}) EXPECT_EQ(bytes[i * 506], static_cast<char>('A' + i % 26));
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
  // The child leaves by _exit, which runs no destructors, so ~AtomicFile cannot tidy up and the
  // temporary file stays. That is why this test does not count the folder's entries.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFile file(target);
    if (!file.Open() || !file.Write("partial")) _exit(2);
    // Without this the bytes could still sit in the stream's buffer, which _exit does not write
    // out.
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
  // Mode 0500 lets the folder be listed and entered but not changed, so the temporary file cannot
  // be created. Write permission is given back afterwards, since nothing in the folder could be
  // removed without it.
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

// A file of `size` bytes that are not all alike, so that a copy cut short or shifted shows.
void WriteLargeFile(const std::filesystem::path& path, size_t size) {
  std::ofstream out(path, std::ios::binary);
  std::string block(1 << 20, ' ');
  // The letters repeat every 23 bytes, which does not divide the block size, and the first byte of
  // each block becomes a digit, the block number modulo 10. For 48 MiB + 12345 bytes the 49th
  // block starts with '8' and only 12345 bytes of it are written.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('A' + i % 23);
  for (size_t written = 0; written < size; written += block.size()) {
    const size_t n = std::min(block.size(), size - written);
    block[0] = static_cast<char>('0' + (written >> 20) % 10);
    out.write(block.data(), static_cast<std::streamsize>(n));
  }
}

TEST(AtomicFile, ReadWholeFileUnderAMemoryLimitAnswersFalseNeverPartOfTheFile) {
  PLOX_SKIP_UNDER_ADDRESS_SANITIZER("the read runs under a limit on the growth of the address space");
  TestFolder dir;
  const auto big = dir / "BIG.E10";
  WriteLargeFile(big, 64u << 20);
  const int rc = InChild([&] {
    // The file is 64 MiB and the growth allowed 16 MiB. Codes: 3 when the limit could not be set,
    // 1 for a wrong true, 2 when the string was changed, 0 when all is well.
    if (!LimitAddressSpaceGrowth(16u << 20)) return 3;
    std::string bytes = "untouched";
    if (ReadWholeFile(big, bytes)) return 1;  // the whole file cannot fit: true would be wrong
    return bytes == "untouched" ? 0 : 2;
  });
  EXPECT_EQ(rc, 0);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(big, bytes));
  EXPECT_EQ(bytes.size(), 64u << 20);
}

TEST(AtomicFile, ReadWholeFileRefusesWhatIsNotAReadableFile) {
  TestFolder dir;
  std::string bytes = "untouched";
  EXPECT_FALSE(ReadWholeFile(dir / "NONE.TXT", bytes));
  EXPECT_FALSE(ReadWholeFile(dir.path(), bytes));
  EXPECT_EQ(bytes, "untouched");
  ASSERT_TRUE(WriteFileAtomically(dir / "EMPTY.TXT", ""));
  // An empty file is a success that replaces the old content, which sets it apart from the two
  // refusals above.
  EXPECT_TRUE(ReadWholeFile(dir / "EMPTY.TXT", bytes));
  EXPECT_EQ(bytes, "");
}

TEST(AtomicFile, CopyHoldsOneBlockInMemoryAndGivesTheSameBytes) {
  PLOX_SKIP_UNDER_ADDRESS_SANITIZER("the copy runs under a limit on the growth of the address space");
  TestFolder dir;
  const auto big = dir / "BIG.E10";
  // The odd 12345 bytes make the last block a short one, and the whole is about six times the
  // growth allowed below.
  WriteLargeFile(big, (48u << 20) + 12345);
  const auto copy = dir / "COPY.E10";
  const int rc = InChild([&] {
    if (!LimitAddressSpaceGrowth(8u << 20)) return 3;
    std::string error;
    return CopyFileAtomically(big, copy, &error) ? 0 : 1;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(FileBytes(copy) == FileBytes(big));
}

TEST(AtomicFile, AFailedCopyLeavesTheTargetAsItWas) {
  TestFolder dir;
  const auto target = dir / "COPY.E10";
  ASSERT_TRUE(WriteFileAtomically(target, "old"));
  std::string error;
  EXPECT_FALSE(CopyFileAtomically(dir / "NONE.E10", target, &error));
  EXPECT_NE(error.find("NONE.E10"), std::string::npos);
  EXPECT_EQ(FileBytes(target), "old");
  // Here the source exists and the target's folder does not. The count of 1 then covers both
  // failed copies.
  EXPECT_FALSE(CopyFileAtomically(target, dir / "missing" / "COPY.E10", &error));
  EXPECT_EQ(CountEntries(dir.path()), 1);
}

}  // namespace
}  // namespace plox
