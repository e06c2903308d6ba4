/*
 * Gives tests folders, processes and environment settings that undo themselves: a constructor
 * makes the change and keeps what its destructor needs to put things back. Both memory figures
 * come from one reader of /proc/self/status, and the limit on growth is added to the size it
 * reads. That limit and a change of user last as long as the process, so they belong in a body run
 * by InChild.
 */
#include "common/platform/test_folder.h"

#include "common/platform/atomic_file.h"

#include <stdlib.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace plox {

TestFolder::TestFolder() {
  // mkdtemp replaces the X's in this buffer, so the same string holds the real folder name
  // afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "plox-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TestFolder::TestFolder(InMemory) {
  std::error_code ec;
  const std::filesystem::path memory = "/dev/shm";
  // Making an entry needs both write and search permission; a /dev/shm closed to this user gives
  // way to the ordinary temporary folder.
  const bool there = std::filesystem::is_directory(memory, ec) && ::access(memory.c_str(), W_OK | X_OK) == 0;
  std::string tmpl = ((there ? memory : std::filesystem::temp_directory_path()) / "plox-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TestFolder::~TestFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedWorkingFolder::ScopedWorkingFolder() {
  std::error_code ec;
  // A failed lookup leaves previous_ empty, which the destructor takes as no place to return to.
  // folder_ outlives the destructor's body, so the process has left the folder before it is
  // removed.
  previous_ = std::filesystem::current_path(ec);
  std::filesystem::current_path(folder_.path());
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
  std::error_code ec;
  // A previous folder that has gone meanwhile: the temporary folder's parent stays.
  std::filesystem::current_path(previous_.empty() ? std::filesystem::temp_directory_path(ec) : previous_, ec);
  if (ec) std::filesystem::current_path(std::filesystem::temp_directory_path(ec), ec);
}

std::string FileBytes(const std::filesystem::path& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  // _exit runs no exit handlers and flushes no stdio buffers copied from the parent, and keeps the
  // child from returning into the test runner.
  if (pid == 0) {
    int rc = 99;
    try {
      rc = body();
    } catch (...) {
    }
    ::_exit(rc);
  }
  int status = 0;
  // An exit status keeps only the low eight bits: a body that returns 256 is answered as 0.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

namespace {

// A "Name:   value kB" line of /proc/self/status, in bytes.
unsigned long long StatusBytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon belongs to the match, so a name that merely begins another is passed over. stoull
    // stops at the unit: "VmSize: 2048 kB" gives 2048 * 1024 = 2097152.
    if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stoull(line.substr(name.size() + 1)) * 1024;
  }
  return 0;
}

}  // namespace

unsigned long long AddressSpaceBytes() { return StatusBytes("VmSize"); }

bool LimitAddressSpaceGrowth(unsigned long long bytes) {
  const unsigned long long now = AddressSpaceBytes();
  if (now == 0) return false;
  struct rlimit limit {};
  limit.rlim_cur = now + bytes;
  limit.rlim_max = now + bytes;
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

unsigned long long PeakResidentBytes() { return StatusBytes("VmHWM"); }

bool ResetPeakResidentMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

bool BecomeOrdinaryUser() {
  if (::geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  // Groups go first: setuid gives up the root rights that setgroups and setgid need.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::geteuid() == kNobody;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // old_ stays without a value when the variable was unset, which differs from set but empty; the
  // destructor then removes it.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) ::setenv(name, value, 1);
  else ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
  else ::unsetenv(name_.c_str());
}

}  // namespace plox
