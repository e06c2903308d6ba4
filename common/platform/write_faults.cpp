/*
 * Decides at each wrapped file call whether it goes through or fails. The io functions ask
 * WriteFails, which reaches Fails only while g_active is set; Fails numbers the call in the one
 * process-wide plan and compares that number with the armed one. Arm and disarm while no other
 * thread is writing: the plan's plain fields have no lock, only the counter and the flags are
 * atomic.
 */
#include "common/platform/write_faults.h"

#include <signal.h>
#include <unistd.h>

namespace plox {

namespace write_faults_detail {

std::atomic<bool> g_active{false};

namespace {

struct Plan {
  std::atomic<unsigned long long> passed{0};
  unsigned long long nth = 0;  // 0: count only
  WriteFaultMode mode = WriteFaultMode::kOnce;
  int error = ENOSPC;
  int only = -1;  // the one kind of point counted, or -1 for every kind
  std::atomic<bool> fired{false};
};

Plan& ThePlan() {
  static Plan plan;
  return plan;
}

bool ChangesData(WriteOp op) { return op != WriteOp::kRename && op != WriteOp::kRemove; }

}  // namespace

bool Fails(WriteOp op) {
  Plan& p = ThePlan();
  // Returns before the count, so nth numbers calls of the chosen kind alone: in write, rename,
  // sync, rename the second rename is point 2.
  if (p.only >= 0 && static_cast<int>(op) != p.only) return false;
  // The atomic increment gives each call its own number, so two threads cannot both be the nth.
  const unsigned long long n = ++p.passed;
  if (p.nth == 0 || n < p.nth) return false;
  if (p.mode == WriteFaultMode::kKill) {
    // This mode leaves fired false; a parent process learns of the kill from how the child ended.
    if (n == p.nth) ::kill(::getpid(), SIGKILL);
    return false;
  }
  // With nth = 3, kOnce lets point 4 pass whatever it is; kFullDrive lets it pass as a remove but
  // fails it as a truncation.
  if (n > p.nth && (p.mode == WriteFaultMode::kOnce || !ChangesData(op))) return false;
  p.fired.store(true, std::memory_order_relaxed);
  errno = p.error;
  return true;
}

}  // namespace write_faults_detail

using write_faults_detail::g_active;
using write_faults_detail::ThePlan;

namespace {

void Arm(int only, unsigned long long nth, WriteFaultMode mode, int error) {
  auto& p = ThePlan();
  p.passed = 0;
  p.nth = nth;
  p.mode = mode;
  p.error = error;
  p.only = only;
  p.fired = false;
  // Set last, when the whole plan is in place.
  g_active = true;
}

}  // namespace

void ArmWriteFault(unsigned long long nth, WriteFaultMode mode, int error) { Arm(-1, nth, mode, error); }

void ArmWriteFaultAt(WriteOp op, unsigned long long nth, WriteFaultMode mode, int error) {
  Arm(static_cast<int>(op), nth, mode, error);
}

// An nth of 0 makes Fails return false right after counting, so mode and error play no part.
void CountWriteCalls() { ArmWriteFault(0); }

void CountWriteCallsOf(WriteOp op) { ArmWriteFaultAt(op, 0); }

void DisarmWriteFaults() {
  // fired and passed are left alone, so a test may read them after disarming.
  g_active = false;
  ThePlan().nth = 0;
  ThePlan().only = -1;
}

unsigned long long WriteCallsSeen() { return ThePlan().passed; }

bool WriteFaultFired() { return ThePlan().fired; }

namespace io {

size_t Fwrite(const void* data, size_t size, size_t count, std::FILE* stream) {
  // An empty request writes nothing and answers 0 as fwrite does, so it is no write point.
  if (size == 0 || count == 0) return 0;
  if (WriteFails(WriteOp::kWrite)) return 0;
  return std::fwrite(data, size, count, stream);
}

int Fflush(std::FILE* stream) {
  // The bytes stay in the stream's buffer, so a later flush or fclose may still write them.
  if (WriteFails(WriteOp::kFlush)) return EOF;
  return std::fflush(stream);
}

ssize_t Write(int fd, const void* data, size_t count) {
  if (WriteFails(WriteOp::kWrite)) return -1;
  return ::write(fd, data, count);
}

ssize_t Pwrite(int fd, const void* data, size_t count, off_t offset) {
  if (WriteFails(WriteOp::kWrite)) return -1;
  return ::pwrite(fd, data, count, offset);
}

int Fsync(int fd) {
  if (WriteFails(WriteOp::kSync)) return -1;
  return ::fsync(fd);
}

int Fdatasync(int fd) {
  if (WriteFails(WriteOp::kSync)) return -1;
  return ::fdatasync(fd);
}

int Ftruncate(int fd, off_t size) {
  if (WriteFails(WriteOp::kTruncate)) return -1;
  return ::ftruncate(fd, size);
}

int Unlink(const char* path) {
  if (WriteFails(WriteOp::kRemove)) return -1;
  return ::unlink(path);
}

int Rename(const char* from, const char* to) {
  if (WriteFails(WriteOp::kRename)) return -1;
  return std::rename(from, to);
}

void Rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) noexcept {
  if (WriteFails(WriteOp::kRename)) {
    // Carries the errno that Fails has just set, so both forms of Rename report the same number.
    ec = std::error_code(errno, std::generic_category());
    return;
  }
  std::filesystem::rename(from, to, ec);
}

bool Remove(const std::filesystem::path& path, std::error_code& ec) noexcept {
  if (WriteFails(WriteOp::kRemove)) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  // False with a clear ec means there was nothing to remove; only a set ec is a failure.
  return std::filesystem::remove(path, ec);
}

}  // namespace io

}  // namespace plox
