// The data-entry program from its entry point to the end of its message loop.
#pragma once

namespace plox {

// Returns the process's exit code.
int RunOmnVorel(int argc, char** argv);

}  // namespace plox
