// A temporary folder for tests, removed with everything in it when the object goes, the whole
// content of a file as tests compare it, an environment variable set for a test's scope, and a
// forked child with the memory measures that the tests of bounded runs need.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace plox {

class TestFolder {
 public:
  TestFolder();
  // In a file system held in memory (/dev/shm) when the machine has one, else as above: for a
  // test that makes a run thousands of times, whose syncs would wait for a disk each time.
  struct InMemory {};
  explicit TestFolder(InMemory);
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes a fresh temporary folder the process's working folder for the object's life and goes
// back to the previous one at its end (the folder then goes with everything in it): whatever a
// test writes or reads by a relative name stays in a folder of its own.
class ScopedWorkingFolder {
 public:
  ScopedWorkingFolder();
  ~ScopedWorkingFolder();
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  TestFolder folder_;
  std::filesystem::path previous_;
};

// Every byte of the file; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& path);

// Runs `body` in a forked child and answers its exit code (what `body` returned; 99 when it
// threw, -1 when the child did not exit normally).
int InChild(const std::function<int()>& body);

// Under AddressSanitizer the process reserves terabytes of shadow address space up front and
// keeps freed memory in quarantine: a limit on the growth of the address space fails the
// sanitizer's own allocations, and resident memory measures the sanitizer more than the code. A
// test that limits or measures memory says so and skips in such a build:
//   PLOX_SKIP_UNDER_ADDRESS_SANITIZER("it limits the address space");
// (GoogleTest's GTEST_SKIP, so in a test body only).
#if defined(__SANITIZE_ADDRESS__)
#define PLOX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLOX_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef PLOX_ADDRESS_SANITIZER
#define PLOX_SKIP_UNDER_ADDRESS_SANITIZER(why) GTEST_SKIP() << "skipped under AddressSanitizer: " << (why)
#else
#define PLOX_SKIP_UNDER_ADDRESS_SANITIZER(why) static_cast<void>(0)
#endif

// The size of the process's address space in bytes, as the kernel counts it for RLIMIT_AS;
// 0 when it cannot be read.
unsigned long long AddressSpaceBytes();
// Limits the process's address space to `bytes` more than it uses now; false when refused.
bool LimitAddressSpaceGrowth(unsigned long long bytes);
// The peak resident memory in bytes since the last ResetPeakResidentMemory (or the start).
unsigned long long PeakResidentBytes();
// Starts the peak over from the memory resident now; false when the system does not allow it.
bool ResetPeakResidentMemory();

// For a forked child that must meet file permissions as an ordinary user does: when the process
// runs as root, it becomes the unprivileged user "nobody" (root is not stopped by a read-only
// folder). False when that is refused. The folders the child works in must then be open to
// others (TestFolder makes its folder for its owner only).
bool BecomeOrdinaryUser();

// Sets (or, for a null value, removes) an environment variable and restores it at the end of the
// scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace plox
