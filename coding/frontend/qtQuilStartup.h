// The coding front end from its entry point to the end of its message loop: with arguments the
// batch mode without a window, without them the main window; a second copy of the program in
// the user's session is refused either way.
#pragma once

namespace plox {
class QtUserDialogs;
}

namespace plox::quil {

// Returns the process's exit status: 2 when the program cannot start (a bad
// PLOX_PROGRAM_FOLDER, no display for the window), 1 when a batch failed or was refused or
// another copy runs during a batch run, 0 otherwise.
int RunQuil(int argc, char** argv);

// The window's part of RunQuil, once the application exists and the end signals are caught: the
// single-instance check, the main window and its message loop, to the end of the program. Its
// boxes and questions go to `boxes`, or to the batch form when there is nobody to answer them
// (null). The end signals are heard before the window's first question (the checks of the file
// reopened at start-up): one that comes while a question waits closes it as its close box would
// and ends the program.
int RunQuilWindow(QtUserDialogs* boxes);

}  // namespace plox::quil
