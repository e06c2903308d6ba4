#include "common/dialogs/clsInstanceProbe.h"

#include "common/base/Utilfuns.h"

namespace plox {

StartDecision DecideStart(IInstanceProbe& probe, const std::string& name, const std::string& refusalText) {
  if (probe.AcquireLock(name) != IInstanceProbe::Lock::HeldByOther || !probe.FindRunning(name)) {
    return StartDecision::Run;
  }
  ShowInfo(refusalText);
  // The box may have stood a while: the other copy is raised only when it still answers.
  if (probe.FindRunning(name)) probe.RequestRaise(name);
  return StartDecision::AlreadyRunning;
}

}  // namespace plox
