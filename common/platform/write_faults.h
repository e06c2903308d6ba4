// The calls that change files, each one "write point", and a switch that makes one of them fail.
//
// Every call by which the suite writes, syncs, truncates, renames or removes a file of a run goes
// through the functions below (io::Fwrite, io::Fflush, io::Write, io::Pwrite, io::Fsync,
// io::Fdatasync, io::Ftruncate, io::Rename, io::Remove, io::Unlink; the xBase engine's file layer
// calls WriteFails itself). They behave as the system calls they wrap; while nothing is armed they
// cost one relaxed load of a flag.
//
// Tests sweep the write points of a run:
//
//   plox::CountWriteCalls();                  // nothing fails, the points are counted
//   RunTheBatch();
//   const auto points = plox::WriteCallsSeen();
//   for (unsigned long long n = 1; n <= points; ++n) {
//     plox::ArmWriteFault(n);                 // the nth point from now fails (n = 1: the next one)
//     RunTheBatch();                          // must complete as unfailed or fail cleanly
//     plox::DisarmWriteFaults();
//   }
//
// A failing point does nothing and answers as the system does on a full drive: -1 (or a short
// count, or an error code) with errno ENOSPC, or the error given to ArmWriteFault.
//   WriteFaultMode::kOnce       only the nth point fails (a passing fault);
//   WriteFaultMode::kFullDrive  the nth point and every later write, flush, sync and truncation
//                               fail, as on a drive that has filled; renames and removes after
//                               the nth still work (a full drive still lets a file go).
//   WriteFaultMode::kKill       the program is killed at the nth point, before it does anything
//                               (SIGKILL to itself, which nothing can catch or clean up after),
//                               as kill -9, a container's end or a power cut stops a run; for a
//                               run in a forked child (InChild in test_folder.h).
// ArmWriteFaultAt and CountWriteCallsOf count the points of one kind only (the renames of a swap,
// say); the points of the other kinds pass and are not counted.
// The switch is process-wide; a forked child inherits the plan and counts on its own.
// ScopedWriteFault arms for a block and disarms when it ends.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace plox {

enum class WriteOp { kWrite, kFlush, kSync, kTruncate, kRename, kRemove };
enum class WriteFaultMode { kOnce, kFullDrive, kKill };

// The nth write point from now on fails (n >= 1); the count starts again from 0.
void ArmWriteFault(unsigned long long nth, WriteFaultMode mode = WriteFaultMode::kOnce, int error = ENOSPC);
// The nth point of kind `op` from now on fails (n >= 1); points of other kinds pass uncounted.
void ArmWriteFaultAt(WriteOp op, unsigned long long nth, WriteFaultMode mode = WriteFaultMode::kOnce, int error = ENOSPC);
// Counts the write points from now on; none fails.
void CountWriteCalls();
// Counts the points of kind `op` from now on; none fails.
void CountWriteCallsOf(WriteOp op);
// Nothing fails and nothing is counted any more (WriteCallsSeen keeps its last figure).
void DisarmWriteFaults();
// The write points passed since the last ArmWriteFault or CountWriteCalls.
unsigned long long WriteCallsSeen();
// Whether the armed fault was reached (a run shorter than n points never meets it).
bool WriteFaultFired();

class ScopedWriteFault {
 public:
  explicit ScopedWriteFault(unsigned long long nth, WriteFaultMode mode = WriteFaultMode::kOnce, int error = ENOSPC) {
    ArmWriteFault(nth, mode, error);
  }
  ~ScopedWriteFault() { DisarmWriteFaults(); }
  ScopedWriteFault(const ScopedWriteFault&) = delete;
  ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

namespace write_faults_detail {
extern std::atomic<bool> g_active;
bool Fails(WriteOp op);
}  // namespace write_faults_detail

// One write point of kind `op`: true, with errno set, when it must fail.
inline bool WriteFails(WriteOp op) {
  return write_faults_detail::g_active.load(std::memory_order_relaxed) && write_faults_detail::Fails(op);
}

namespace io {

size_t Fwrite(const void* data, size_t size, size_t count, std::FILE* stream);
int Fflush(std::FILE* stream);
ssize_t Write(int fd, const void* data, size_t count);
ssize_t Pwrite(int fd, const void* data, size_t count, off_t offset);
int Fsync(int fd);
int Fdatasync(int fd);
int Ftruncate(int fd, off_t size);
int Unlink(const char* path);
int Rename(const char* from, const char* to);
// As std::filesystem::rename and remove with an error code.
void Rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) noexcept;
bool Remove(const std::filesystem::path& path, std::error_code& ec) noexcept;

}  // namespace io

}  // namespace plox
