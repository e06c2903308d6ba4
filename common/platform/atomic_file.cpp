#include "common/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>

#include "common/platform/write_faults.h"

namespace plox {

namespace {
std::atomic<unsigned> g_counter{0};
// A large file goes to the disk while it is written, this much at a time, so that the sync of
// Commit finds little left to do.
constexpr unsigned long long kWritebackChunk = 8ull << 20;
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
    written_ = 0;
    handedOver_ = 0;
    return true;
  }
  errno = EEXIST;
  Fail("cannot create a temporary file beside " + target_.string());
  return false;
}

bool AtomicFile::OpenBuffered(size_t bufferBytes, unsigned mode) {
  if (!Open(mode)) return false;
  if (bufferBytes > 0) {
    buffer_ = std::make_unique<char[]>(bufferBytes);
    std::setvbuf(file_, buffer_.get(), _IOFBF, bufferBytes);
  }
  return true;
}

bool AtomicFile::Write(std::string_view bytes) {
  if (file_ == nullptr || failed_) return false;
  if (!bytes.empty() && io::Fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    Fail("cannot write " + temp_.string());
    return false;
  }
  written_ += bytes.size();
  if (written_ - handedOver_ >= kWritebackChunk) {
    if (io::Fflush(file_) != 0) {
      Fail("cannot write " + temp_.string());
      return false;
    }
    // Only a start: the data is on its way, and Commit waits for all of it.
    ::sync_file_range(::fileno(file_), static_cast<off_t>(handedOver_), static_cast<off_t>(written_ - handedOver_),
                      SYNC_FILE_RANGE_WRITE);
    handedOver_ = written_;
  }
  return true;
}

bool AtomicFile::Commit() {
  if (file_ == nullptr) {
    if (error_.empty()) error_ = "no file is open";
    return false;
  }
  bool ok = !failed_;
  if (ok && io::Fflush(file_) != 0) {
    Fail("cannot write " + temp_.string());
    ok = false;
  }
  if (ok && io::Fsync(::fileno(file_)) != 0) {
    Fail("cannot sync " + temp_.string());
    ok = false;
  }
  if (std::fclose(file_) != 0 && ok) {
    Fail("cannot close " + temp_.string());
    ok = false;
  }
  file_ = nullptr;
  buffer_.reset();
  if (ok && io::Rename(temp_.c_str(), target_.c_str()) != 0) {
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
  buffer_.reset();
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

namespace {

// A file descriptor closed when it goes.
class ReadFd {
 public:
  explicit ReadFd(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadFd(const ReadFd&) = delete;
  ReadFd& operator=(const ReadFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// read() that retries when interrupted; -1 on an error.
ssize_t ReadSome(int fd, char* into, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, into, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

constexpr size_t kCopyBlock = 64 * 1024;

}  // namespace

bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target, std::string* error,
                        unsigned mode) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  ReadFd in(source);
  if (in.get() < 0) return fail("cannot open " + source.string() + ": " + std::strerror(errno));
  AtomicFile out(target);
  if (!out.Open(mode)) return fail(out.Error());
  char block[kCopyBlock];
  for (;;) {
    const ssize_t got = ReadSome(in.get(), block, sizeof block);
    if (got < 0) return fail("cannot read " + source.string() + ": " + std::strerror(errno));
    if (got == 0) break;
    if (!out.Write(std::string_view(block, static_cast<size_t>(got)))) return fail(out.Error());
  }
  if (!out.Commit()) return fail(out.Error());
  return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  ReadFd in(path);
  if (in.get() < 0) return false;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  try {
    std::string text;
    // The size the file has now; a file that grows meanwhile is read on to its end.
    text.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
    size_t have = 0;
    while (have < text.size()) {
      const ssize_t got = ReadSome(in.get(), text.data() + have, text.size() - have);
      if (got < 0) return false;
      if (got == 0) break;
      have += static_cast<size_t>(got);
    }
    text.resize(have);
    if (have == static_cast<size_t>(st.st_size)) {
      // What the file gained since it was measured.
      char block[kCopyBlock];
      for (;;) {
        const ssize_t got = ReadSome(in.get(), block, sizeof block);
        if (got < 0) return false;
        if (got == 0) break;
        text.append(block, static_cast<size_t>(got));
      }
    }
    bytes.swap(text);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace plox
