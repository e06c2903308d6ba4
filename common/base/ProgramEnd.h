// The program has been asked to end while a command may still be running: its window's close
// was confirmed during a long run, a termination signal came (common/platform/end_signals.h), or
// the desktop session is ending. From then on every long run stops at its next step as if the
// operator had pressed Cancel and confirmed it (the progress component reports it cancelled and
// the runs ask no cancel question), and commands start no new writer; the window closes once the
// command has come back. The request is never withdrawn while the program runs.
#pragma once

#include <functional>

namespace plox {

void RequestProgramEnd();
// Requested, or one of the end signals caught (a batch run has no event loop to hear of it
// otherwise).
bool ProgramEndRequested();
// For tests, which end many windows in one process.
void ClearProgramEndRequest();

// What the program does the first time it learns of a caught end signal, wherever that is: a long
// run that reads the signal (through ProgramEndRequested) before the event loop has heard of it
// through the signal pipe runs it there, before it says anything, so that what it says reaches
// the seam of a program that nobody answers any more. Run once per signal, on the program's own
// thread (never in the signal handler); empty for nothing.
void SetEndSignalHook(std::function<void()> hook);

}  // namespace plox
