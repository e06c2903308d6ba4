// The coding front end from its entry point to the end of its message loop: with arguments the
// batch mode without a window, without them the main window; a second copy of the program in
// the user's session is refused either way.
#pragma once

namespace plox::quil {

// Returns the process's exit status: 2 when the program cannot start (a bad
// PLOX_PROGRAM_FOLDER, no display for the window), 1 when a batch failed or was refused or
// another copy runs during a batch run, 0 otherwise.
int RunQuil(int argc, char** argv);

}  // namespace plox::quil
