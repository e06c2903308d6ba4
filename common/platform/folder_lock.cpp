#include "common/platform/folder_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/platform/temporary_files.h"

namespace plox {

namespace {

#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;  // held by the open file: a second open in this program is refused too
#else
constexpr int kSetLock = F_SETLK;
#endif

// 0 locked; else the errno of the refusal.
int LockWhole(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return ::fcntl(fd, kSetLock, &fl) == 0 ? 0 : errno;
}

void Tell(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
}

}  // namespace

TFolderLock::~TFolderLock() { Release(); }

TFolderLock::Result TFolderLock::Acquire(const std::filesystem::path& folder, const std::string& name,
                                         const std::string& holder, std::string* why) {
  Release();
  const std::filesystem::path path = folder / name;
  // The holder before us removes the file while it holds the lock: a file locked after its name
  // has gone is no lock, and the name is made again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      Tell(why, path.string() + " could not be made: " + std::strerror(errno));
      return Result::Unavailable;
    }
    const int refused = LockWhole(fd);
    if (refused == EAGAIN || refused == EACCES) {
      ::close(fd);
      Tell(why, path.string() + " is held by another program");
      return Result::HeldByOther;
    }
    if (refused != 0) {
      ::close(fd);
      Tell(why, path.string() + " cannot be locked: " + std::strerror(refused));
      return Result::Unavailable;
    }
    if (!StillNamed(fd, path)) {
      ::close(fd);
      continue;
    }
    // Who holds it; a line that cannot be written leaves the lock as good (it only says who).
    const std::string line = holder + "\n";
    if (::ftruncate(fd, 0) == 0) static_cast<void>(::pwrite(fd, line.data(), line.size(), 0));
    fd_ = fd;
    path_ = path;
    return Result::Acquired;
  }
  Tell(why, path.string() + " keeps changing");
  return Result::Unavailable;
}

void TFolderLock::Release() {
  if (fd_ < 0) return;
  // Removed while still held, so that a program that opened it meanwhile finds its name gone.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace plox
