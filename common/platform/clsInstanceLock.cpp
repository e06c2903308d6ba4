/*
 * Finds a folder closed to other users and takes file locks without waiting. Acquire does not
 * check the folder it is given; it keeps the descriptor that holds the lock in fd_. Release closes
 * that descriptor but leaves the file, so a lock file's presence alone says nothing.
 */
#include "common/platform/clsInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace plox {

bool IsPrivateFolder(const std::filesystem::path& folder) {
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::optional<std::filesystem::path> UserRuntimeFolder() { return UserRuntimeFolder("/tmp"); }

std::optional<std::filesystem::path> UserRuntimeFolder(const std::filesystem::path& fallbackParent) {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] == '/') {
    if (IsPrivateFolder(xdg)) return std::filesystem::path(xdg);
  }
  const std::filesystem::path fallback = fallbackParent / ("plox-" + std::to_string(::getuid()));
  // An existing folder may be anyone's, so it passes here only to be judged by the check below.
  if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!IsPrivateFolder(fallback)) return std::nullopt;
  return fallback;
}

TInstanceLock::~TInstanceLock() { Release(); }

TInstanceLock::Result TInstanceLock::Acquire(const std::filesystem::path& folder, const std::string& name) {
  Release();
  std::filesystem::path path = folder / (name + ".lock");
  // Close-on-exec matters because an inherited descriptor would keep the lock alive after this
  // process ends.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Result::Unavailable;
  while (true) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return Result::Acquired;
    }
    if (errno == EINTR) continue;
    // close may change errno.
    int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Result::HeldByOther : Result::Unavailable;
  }
}

void TInstanceLock::Release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace plox
