// Starting another program and waiting for it: the program's file is started directly with an
// argument vector (posix_spawn), never through a shell, so no text of an argument is read as a
// command, a pattern or a redirection. The child inherits the environment and the standard files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plox {

struct ChildResult {
  bool started = false;   // false: the program could not be started (`error` says why)
  int exitStatus = -1;    // the status it ended with; 128 + the signal when a signal ended it
  bool signalled = false;
  std::string error;
};

// Starts `program` with `arguments` (arguments[0] is the program's own name as it sees it;
// empty: the program's path) and waits until it ends. With `standardInput` the child reads that
// file as its standard input.
ChildResult RunChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& standardInput = {});

}  // namespace plox
