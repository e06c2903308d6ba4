#include "entry/app/clsStartup.h"

#include "common/base/Utilfuns.h"

namespace plox {

StartDecision DecideStart(IInstanceProbe& probe) {
  if (probe.AcquireLock(kApplicationTitle) == IInstanceProbe::Lock::HeldByOther &&
      probe.FindRunning(kApplicationTitle)) {
    ShowInfo(kAlreadyRunningText);
    if (probe.FindRunning(kApplicationTitle)) probe.RequestRaise(kApplicationTitle);
    return StartDecision::AlreadyRunning;
  }
  if (probe.AcquireLock(kOlderProgramName) == IInstanceProbe::Lock::HeldByOther &&
      probe.FindRunning(kOlderProgramName)) {
    ShowInfo(kOlderProgramRunningText);
    if (probe.FindRunning(kOlderProgramName)) probe.RequestRaise(kOlderProgramName);
    return StartDecision::OlderProgramRunning;
  }
  return StartDecision::Run;
}

}  // namespace plox
