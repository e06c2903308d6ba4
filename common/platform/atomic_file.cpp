#include "common/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plox {

namespace {
std::atomic<unsigned> g_counter{0};
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Fail(const std::string& what) {
  failed_ = true;
  if (error_.empty()) error_ = what + ": " + std::strerror(errno);
}

bool AtomicFile::Open(unsigned mode) {
  Discard();
  failed_ = false;
  error_.clear();
  // The temporary name ends in '$', the suite's mark of a file still being written.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << target_.filename().string() << "." << ::getpid() << "." << g_counter++ << ".tmp$";
    std::filesystem::path candidate = target_.parent_path() / name.str();
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Fail("cannot create " + candidate.string());
      return false;
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      ::close(fd);
      ::unlink(candidate.c_str());
      Fail("cannot open " + candidate.string());
      return false;
    }
    temp_ = candidate;
    return true;
  }
  errno = EEXIST;
  Fail("cannot create a temporary file beside " + target_.string());
  return false;
}

bool AtomicFile::Write(std::string_view bytes) {
  if (file_ == nullptr || failed_) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    Fail("cannot write " + temp_.string());
    return false;
  }
  return true;
}

bool AtomicFile::Commit() {
  if (file_ == nullptr) {
    if (error_.empty()) error_ = "no file is open";
    return false;
  }
  bool ok = !failed_;
  if (ok && std::fflush(file_) != 0) {
    Fail("cannot write " + temp_.string());
    ok = false;
  }
  if (ok && ::fsync(::fileno(file_)) != 0) {
    Fail("cannot sync " + temp_.string());
    ok = false;
  }
  if (std::fclose(file_) != 0 && ok) {
    Fail("cannot close " + temp_.string());
    ok = false;
  }
  file_ = nullptr;
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail("cannot rename " + temp_.string() + " to " + target_.string());
    ok = false;
  }
  if (!ok) {
    ::unlink(temp_.c_str());
  }
  temp_.clear();
  return ok;
}

void AtomicFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error, unsigned mode) {
  AtomicFile file(target);
  bool ok = file.Open(mode) && file.Write(bytes) && file.Commit();
  if (!ok && error != nullptr) *error = file.Error();
  return ok;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  bytes = buffer.str();
  return true;
}

}  // namespace plox
