/*
 * Runs a program, waits for its end and reports how it ended. Arguments become a null-terminated
 * array for posix_spawn, then waitpid fills the result; failures come back as text in the result.
 */
#include "common/platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace plox {

ChildResult RunChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& standardInput) {
  ChildResult result;
  const std::string path = program.string();
  std::vector<std::string> args = arguments;
  // The caller's list includes argv[0]; the program's path stands in only when the list is empty.
  if (args.empty()) args.push_back(path);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers lead into args, which must not change before the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string input = standardInput.string();
  if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    result.error = std::strerror(rc);
    return result;
  }
  result.started = true;
  int status = 0;
  pid_t waited = -1;
  // A signal can interrupt the wait while the child still runs.
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited == -1 && errno == EINTR);
  if (waited == -1) {
    result.error = std::strerror(errno);
    return result;
  }
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signalled = true;
    // A child killed by signal 9 gives 137.
    result.exitStatus = 128 + WTERMSIG(status);
  }
  return result;
}

}  // namespace plox
