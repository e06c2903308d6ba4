// A lock that one program holds on a piece of work in a shared folder (a batch being converted),
// seen by every program that shares the folder, on this machine or another: a POSIX record lock
// on a lock file of that name in the folder. The file holds a line that says who holds it, so that
// no clean-up of empty files takes it away; it is removed when the lock is let go, and one left by
// a program that was killed is taken over by the next. A folder without locks gives no lock, and
// the work goes on as it did before locks.
#pragma once

#include <filesystem>
#include <string>

namespace plox {

class TFolderLock {
 public:
  enum class Result {
    Acquired,     // this object holds the lock now
    HeldByOther,  // another program (or another object of this one) holds it
    Unavailable,  // no lock can be had there: the file cannot be made, or the folder has no locks
  };

  TFolderLock() = default;
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // Takes the lock of the file `name` in `folder` without waiting; `holder` is the line the file
  // holds while it is held. `why` (when given) says why it could not be had.
  Result Acquire(const std::filesystem::path& folder, const std::string& name, const std::string& holder,
                 std::string* why = nullptr);
  // Removes the lock file and lets the lock go.
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace plox
