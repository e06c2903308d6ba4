// Helpers for the CDX tests: walking a tag, and running Debian's index_dump (the independent
// reader of the libdbd-xbase-perl package) on a file.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/xbase/cdx.h"

extern char** environ;

namespace xbase::cdxtest {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// A tag's description in one call.
inline CdxTagInfo MakeTag(std::string name, std::string expression, int len, char type,
                          bool unique = false, bool descending = false, std::string filter = {}) {
  CdxTagInfo s;
  s.name = std::move(name);
  s.expression = std::move(expression);
  s.filter = std::move(filter);
  s.keyType = type;
  s.keyLength = len;
  s.unique = unique;
  s.descending = descending;
  return s;
}

inline Entries Walk(const CdxTag& tag) {
  Entries out;
  CdxCursor c(tag);
  for (bool on = c.First(); on; on = c.Next()) out.emplace_back(std::string(c.Key()), c.RecNo());
  return out;
}

inline Entries WalkBackward(const CdxTag& tag) {
  Entries out;
  CdxCursor c(tag);
  for (bool on = c.Last(); on; on = c.Prior()) out.emplace_back(std::string(c.Key()), c.RecNo());
  return out;
}

inline std::string RightTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// index_dump on the PATH, or nothing.
inline std::optional<std::filesystem::path> FindIndexDump() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::filesystem::path p = std::filesystem::path(dirs.substr(at, end - at)) / "index_dump";
    if (!dirs.substr(at, end - at).empty() && ::access(p.c_str(), X_OK) == 0) return p;
    at = end + 1;
  }
  return std::nullopt;
}

// Runs a program with an argument vector and answers its standard output; nothing when it
// cannot be started or exits with a failure.
inline std::optional<std::string> RunProgram(const std::vector<std::string>& args) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  posix_spawn_file_actions_addclose(&actions, pipefd[1]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  if (rc != 0) {
    ::close(pipefd[0]);
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(pipefd[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// index_dump's listing of one tag: each line is the key, a blank and the record number. Keys
// come back without their trailing blanks (they are right-trimmed here too, for tags that store
// their blanks).
inline std::optional<Entries> IndexDump(const std::filesystem::path& program,
                                        const std::filesystem::path& cdx, const std::string& tag,
                                        const std::string& type) {
  auto out = RunProgram({program.string(), "-type=" + type, cdx.string(), tag});
  if (!out) return std::nullopt;
  Entries entries;
  size_t at = 0;
  while (at < out->size()) {
    size_t end = out->find('\n', at);
    if (end == std::string::npos) end = out->size();
    const std::string line = out->substr(at, end - at);
    at = end + 1;
    const size_t blank = line.rfind(' ');
    if (blank == std::string::npos) return std::nullopt;
    entries.emplace_back(RightTrim(line.substr(0, blank)),
                         static_cast<uint32_t>(std::stoul(line.substr(blank + 1))));
  }
  return entries;
}

// Our entries as index_dump shows them: character keys right-trimmed, numeric keys as Perl
// prints a double (%.15g).
inline Entries AsDumped(const Entries& entries, char keyType) {
  Entries out;
  for (const auto& [key, rec] : entries) {
    if (keyType == 'N' || keyType == 'D') {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", DecodeNumericKey(key));
      out.emplace_back(buf, rec);
    } else {
      out.emplace_back(RightTrim(key), rec);
    }
  }
  return out;
}

}  // namespace xbase::cdxtest
