/*
 * Checks the program's own name first and the older program's only if that passes, turning each
 * refusal into its own decision.
 */
#include "entry/app/clsStartup.h"

namespace plox {

StartDecision DecideStart(IInstanceProbe& probe) {
  if (DecideStart(probe, kApplicationTitle, kAlreadyRunningText) != StartDecision::Run) {
    return StartDecision::AlreadyRunning;
  }
  if (DecideStart(probe, kOlderProgramName, kOlderProgramRunningText) != StartDecision::Run) {
    return StartDecision::OlderProgramRunning;
  }
  return StartDecision::Run;
}

}  // namespace plox
