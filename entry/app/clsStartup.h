// The start-up decisions of the data-entry program, before any window exists: whether another
// copy of the program (or the older DOS-era program) runs. Where the program folder is and
// whether there is a display are the platform layer's (program_start.h); the check of one
// program name is the shared one (common/dialogs/clsInstanceProbe.h).
#pragma once

#include <string>

#include "common/dialogs/clsInstanceProbe.h"

namespace plox {

inline constexpr const char* kApplicationTitle = "OmnVOREL";
inline constexpr const char* kOlderProgramName = "DKVOREL";
inline constexpr const char* kAlreadyRunningText = "PLOX data entry application already running.";
inline constexpr const char* kOlderProgramRunningText =
    "DKVOREL is already running.\nYou can not run DKVOREL and OmniVOREL at the same time.";

// Takes the program's own lock and then the DOS-era program's; refuses only when a lock is held
// by another process AND a running program of that name answers. A refusal shows its message
// (information box through the dialog seam) before it raises the other program.
StartDecision DecideStart(IInstanceProbe& probe);

}  // namespace plox
