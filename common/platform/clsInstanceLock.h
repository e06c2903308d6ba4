// Program-wide named locks of the user's session, which tell a program that another one of the
// same name runs: an exclusive flock on "<name>.lock" in the user's runtime folder, held until the
// object goes (or the process ends). The runtime folder is $XDG_RUNTIME_DIR when it is a folder
// that only the user can enter, else the private folder /tmp/plox-<uid> (created with mode 0700;
// refused when it is not a real folder owned by the user with that mode). The same folder holds
// the local sockets through which a second start reaches the running program ("<name>.sock").
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace plox {

// The user's runtime folder as described above; nothing when no safe folder can be had.
std::optional<std::filesystem::path> UserRuntimeFolder();
// The same with the private fallback folder "plox-<uid>" made in `fallbackParent` instead of /tmp
// (for tests, which leave nothing in the system's temporary folder).
std::optional<std::filesystem::path> UserRuntimeFolder(const std::filesystem::path& fallbackParent);

// True when `folder` is a real folder (not a symbolic link) owned by this user that no one else
// may enter or change.
bool IsPrivateFolder(const std::filesystem::path& folder);

class TInstanceLock {
 public:
  enum class Result {
    Acquired,     // this process holds the lock now
    HeldByOther,  // another process holds it
    Unavailable,  // the lock file cannot be made at all
  };

  TInstanceLock() = default;
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // Takes the lock "<name>.lock" in `folder` without waiting.
  Result Acquire(const std::filesystem::path& folder, const std::string& name);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace plox
