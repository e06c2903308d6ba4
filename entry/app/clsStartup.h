// The start-up decisions of the data-entry program, before any window exists: whether another
// copy of the program (or the older DOS-era program) runs. Where the program folder is and
// whether there is a display are the platform layer's (program_start.h).
#pragma once

#include <string>

namespace plox {

inline constexpr const char* kApplicationTitle = "OmnVOREL";
inline constexpr const char* kOlderProgramName = "DKVOREL";
inline constexpr const char* kAlreadyRunningText = "PLOX data entry application already running.";
inline constexpr const char* kOlderProgramRunningText =
    "DKVOREL is already running.\nYou can not run DKVOREL and OmniVOREL at the same time.";

// What start-up needs of the session: named locks, and a way to find and raise the window of a
// running program of a name.
class IInstanceProbe {
 public:
  enum class Lock { Acquired, HeldByOther, Unavailable };
  virtual ~IInstanceProbe() = default;
  // Takes the named lock and keeps it for the life of the probe.
  virtual Lock AcquireLock(const std::string& name) = 0;
  // True when a running program of that name answers.
  virtual bool FindRunning(const std::string& name) = 0;
  // Asks that program to restore and raise its window.
  virtual void RequestRaise(const std::string& name) = 0;
};

enum class StartDecision {
  Run,                   // go on with the start
  AlreadyRunning,        // another copy runs: it was told to come to the front; end with 0
  OlderProgramRunning,   // the DOS-era program runs: likewise
};

// Takes the program's own lock and then the DOS-era program's; refuses only when a lock is held
// by another process AND a running program of that name answers. A refusal shows its message
// (information box through the dialog seam) before it raises the other program.
StartDecision DecideStart(IInstanceProbe& probe);

}  // namespace plox
