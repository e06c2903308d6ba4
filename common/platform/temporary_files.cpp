#include "common/platform/temporary_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace plox {

namespace {

namespace fs = std::filesystem;

std::atomic<unsigned> g_counter{0};
std::atomic<TemporaryCreatedHook> g_createdHook{nullptr};

// The writer's lock lies on one byte far past any data, apart from the bytes an open table locks
// (the file becomes a table, memo file or index when it is renamed into place, still held).
constexpr off_t kWriterByte = 0x7FFFFFFB;

#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;  // held by the open file, wherever in the process it is closed
#else
constexpr int kSetLock = F_SETLK;
#endif

// 0 locked; else the errno of the refusal (EAGAIN or EACCES: another holds it).
int LockWriterByte(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kWriterByte;
  fl.l_len = 1;
  return ::fcntl(fd, kSetLock, &fl) == 0 ? 0 : errno;
}

bool Held(int error) { return error == EAGAIN || error == EACCES; }

}  // namespace

bool StillNamed(int fd, const fs::path& path) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

int CreateTemporaryFile(const fs::path& target, int access, unsigned mode, fs::path* temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = target.filename().string() + "." + std::to_string(::getpid()) + "." +
                             std::to_string(g_counter++) + ".tmp$";
    const fs::path candidate = target.parent_path() / name;
    const int fd = ::open(candidate.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Between the file's creation and its lock another program's open may have found it unlocked
    // and be removing it: that program holds the lock while it does, and the name is gone after.
    // Such a file is left to it and another name taken. A folder without locks keeps its files
    // (nothing there removes a temporary file).
    if (const TemporaryCreatedHook hook = g_createdHook.load()) hook(candidate);
    const int refused = LockWriterByte(fd, F_WRLCK);
    if (Held(refused) || !StillNamed(fd, candidate)) {
      ::close(fd);
      continue;
    }
    *temp = candidate;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

void SetTemporaryCreatedHookForTests(TemporaryCreatedHook hook) { g_createdHook.store(hook); }

bool RemoveAbandonedTemporary(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Held while the file goes, so that a writer that has just made it sees it taken and goes on
  // under another name.
  bool removed = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && LockWriterByte(fd, F_RDLCK) == 0 && StillNamed(fd, path)) {
    removed = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return removed;
}

int TakeOverWriterLock(const fs::path& path, int access) {
  const int fd = ::open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) error = errno;
  else if (!S_ISREG(st.st_mode)) error = EINVAL;
  else if (const int refused = LockWriterByte(fd, access == O_RDONLY ? F_RDLCK : F_WRLCK); refused != 0)
    error = Held(refused) ? EAGAIN : refused;
  // Taken over and removed by another program between the open and the lock.
  else if (!StillNamed(fd, path)) error = ENOENT;
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

}  // namespace plox
