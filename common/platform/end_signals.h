// The signals by which the system asks a program to end: SIGTERM (a logout, a shutdown, `kill`),
// SIGHUP (the terminal or the session went away) and SIGINT (Ctrl+C in the terminal that started
// it). Their default action would end the process at once, with its tables open and their last
// changes unwritten; with the handlers installed the program ends in its own time and closes what
// it has open, as its close would.
//
// The handler does only what is safe inside a signal handler: it records the signal's number and
// writes one byte to a pipe. A windowed program watches the pipe's read end from its event loop
// (a socket notifier) and ends itself there; a batch run, which has no event loop, sees the
// recorded signal at its next step (ProgramEndRequested in common/base).
#pragma once

namespace plox {

// Installs the handlers of the three signals, and ignores SIGXFSZ so that a write past the file
// size limit fails as any other failed write does (once per process; later calls answer as the
// first did). False when the pipe or a handler could not be set up: the signals then keep their
// default action.
bool InstallEndSignalHandlers();

// The read end of the pipe (non-blocking, close-on-exec); -1 before the handlers are installed.
int EndSignalReadFd();

// The last of the signals caught, 0 while none was.
int EndSignalNumber();

// Reads away the bytes waiting in the pipe, so that its notifier stops firing.
void DrainEndSignalPipe();

// Forgets the caught signal (for tests, which raise the signals in their own process).
void ForgetEndSignal();

}  // namespace plox
