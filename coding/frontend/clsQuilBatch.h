// The coding front end started with arguments: the batch mode, before and without any window,
// and the program's exit status.
#pragma once

#include <string>
#include <vector>

namespace plox::quil {

inline constexpr int kQuilExitDone = 0;
inline constexpr int kQuilExitBatchFailed = 1;  // a batch failed or was refused, or another copy runs
inline constexpr int kQuilExitCannotStart = 2;  // a bad PLOX_PROGRAM_FOLDER, no display for the window

// 0 when every named batch was processed and every stage run worked to its end, else 1.
int QuilBatchExitStatus(bool allProcessed, bool stagesWorkedToEnd);

class TQuil;
// The batch run of a controller over the arguments, with the dialogs the caller installed: the
// controller's batch flag on (the stages in batch mode), RunBatch, and the exit status.
int RunQuilBatch(TQuil& controller, const std::vector<std::string>& arguments);

}  // namespace plox::quil
