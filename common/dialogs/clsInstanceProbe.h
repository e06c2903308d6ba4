// The single-instance check of a program at its start, before any window exists: whether
// another copy of a program of a name runs in the user's session, and if so the refusal with the
// program's own text and the running copy asked to come to the front. The session side (named
// locks and the local socket of the running copy) is TInstanceProbe (qtInstanceServer.h).
#pragma once

#include <string>

namespace plox {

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
  Run,                  // go on with the start
  AlreadyRunning,       // another copy runs: it was told to come to the front
  OlderProgramRunning,  // the data-entry program only: the DOS-era program runs; likewise
};

// Takes the lock `name`; refuses only when the lock is held by another process AND a running
// program of that name answers (a copy still starting, or a lock left without its program, does
// not refuse). A refusal shows `refusalText` (information box through the dialog seam) before it
// asks the running copy to come to the front, and answers AlreadyRunning.
StartDecision DecideStart(IInstanceProbe& probe, const std::string& name, const std::string& refusalText);

}  // namespace plox
