// Small pieces the benchmarks share: the seconds since a point of the steady clock, the random
// order in which both sides of a seek comparison look up the same keys, and the SQLite baseline
// of the index benchmarks opened in its fastest form for a file of one user (exclusive locking,
// so that a look-up costs no file lock and the cache stays valid between statements; no journal,
// no sync; a page cache that holds the whole table).
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"

#ifdef PLOX_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace plox::bench {

// Stops the benchmark when a step of its fixture (a file it writes) failed: a measure over a
// fixture that is not there would mean nothing.
inline void Require(bool done) {
  if (done) return;
  std::fputs("a fixture of the benchmark could not be written\n", stderr);
  std::abort();
}

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The processor time (user and system) the process has used: a run's time on one core, whatever
// the load of a shared machine.
inline double CpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// 0 .. n-1 shuffled, the same order in every run.
inline std::vector<size_t> ShuffledOrder(size_t n) {
  std::vector<size_t> order(n);
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  return order;
}

// A text of `minLength` to `maxLength` capital letters drawn from `rng`.
inline std::string RandomLetters(std::mt19937& rng, int minLength, int maxLength) {
  std::uniform_int_distribution<int> length(minLength, maxLength);
  std::uniform_int_distribution<int> letter(0, 25);
  std::string s(static_cast<size_t>(length(rng)), 'A');
  for (char& c : s) c = static_cast<char>('A' + letter(rng));
  return s;
}

// A number in at least six digits, with leading zeros ("%06ld").
inline std::string SixDigits(long n) {
  char text[24];
  std::snprintf(text, sizeof text, "%06ld", n);
  return text;
}

// Reads `--name N` from the arguments into `value` and takes both words out, so that the
// benchmark library never sees an option it does not know. `value` stays when the option is
// not given.
inline void TakeCountOption(int& argc, char** argv, const char* name, size_t& value) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) != 0) continue;
    value = std::strtoul(argv[i + 1], nullptr, 10);
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return;
  }
}

// The `--name value` pairs of a benchmark's own command line, read pair by pair as typed.
class RunOptions {
 public:
  RunOptions(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) values_[argv[i]] = argv[i + 1];
  }
  long Number(const char* name, long fallback) const {
    const auto found = values_.find(name);
    return found == values_.end() ? fallback : std::strtol(found->second.c_str(), nullptr, 10);
  }
  std::string Text(const char* name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? std::string() : found->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

// The folder a run works in: the one named by `--keep` (created, and left for a look afterwards),
// or else a temporary folder removed at the end.
class RunFolder {
 public:
  explicit RunFolder(const RunOptions& options)
      : path_(options.Text("--keep").empty() ? temp_.path() : std::filesystem::path(options.Text("--keep"))) {
    std::filesystem::create_directories(path_);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  TestFolder temp_;
  std::filesystem::path path_;
};

// For the length of a run every message box is printed on standard error and answered with its
// default, so that nothing waits for a reader.
class PrintedMessages {
 public:
  PrintedMessages() : scoped_(quiet_) {}

 private:
  BatchUserDialogs quiet_{[](const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); }};
  ScopedUserDialogs scoped_;
};

#ifdef PLOX_HAVE_SQLITE
// Opens (creating) the database file in the form described above and runs `createTable` in it.
inline sqlite3* OpenBaselineDatabase(const std::filesystem::path& file, const char* createTable) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  const std::string setup = std::string(
                                "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                                "PRAGMA cache_size=-400000;") +
                            createTable;
  sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
  return db;
}
#endif

}  // namespace plox::bench
