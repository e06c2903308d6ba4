// The converter started with arguments: the batch mode, before and without any window.
#pragma once

#include <string>
#include <vector>

namespace plox::vorel200 {

// Converts the batches named by the arguments with the questions answered by their defaults
// (messages to standard error) and no progress form; the log goes to VRL2BAT.LOG of the data
// folder. The exit status: 0 when every batch was converted, 1 when one failed.
int RunVorel200Batch(const std::vector<std::string>& arguments);

class TVrl100200;
// The batch run of a controller made already, with the dialogs installed: its exit status.
int RunVorel200Batch(TVrl100200& controller, const std::vector<std::string>& arguments);

}  // namespace plox::vorel200
