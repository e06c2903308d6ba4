// The converter from its entry point to the end of its message loop: with arguments the batch
// mode without a window, without them the main window.
#pragma once

namespace plox::vorel200 {

// Returns the process's exit status: 2 when the program cannot start (a bad
// PLOX_PROGRAM_FOLDER, no display for the window), 1 when a batch failed, 0 otherwise.
int RunVorel200(int argc, char** argv);

}  // namespace plox::vorel200
