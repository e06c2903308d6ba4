// The program has been asked to end while a command may still be running: its window's close
// was confirmed during a long run, a termination signal came (common/platform/end_signals.h), or
// the desktop session is ending. From then on every long run stops at its next step as if the
// operator had pressed Cancel and confirmed it (the progress component reports it cancelled and
// the runs ask no cancel question), and commands start no new writer; the window closes once the
// command has come back. The request is never withdrawn while the program runs.
#pragma once

namespace plox {

void RequestProgramEnd();
// Requested, or one of the end signals caught (a batch run has no event loop to hear of it
// otherwise).
bool ProgramEndRequested();
// For tests, which end many windows in one process.
void ClearProgramEndRequest();

}  // namespace plox
