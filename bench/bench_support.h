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
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"

#ifdef PLOX_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace plox::bench {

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

// The size and the folder of a benchmark over a generated batch, from `--certs N` (else
// `defaultCerts`) and `--keep FOLDER` (the files are made there and stay; without it, in a
// temporary folder that goes at the end).
struct BatchBenchSetup {
  size_t certs;
  TestFolder temp;
  std::filesystem::path folder;

  BatchBenchSetup(int argc, char** argv, size_t defaultCerts) : certs(defaultCerts), folder(temp.path()) {
    for (int i = 1; i + 1 < argc; i += 2) {
      if (std::strcmp(argv[i], "--certs") == 0) certs = std::strtoul(argv[i + 1], nullptr, 10);
      if (std::strcmp(argv[i], "--keep") == 0) folder = argv[i + 1];
    }
    std::filesystem::create_directories(folder);
  }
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
