// Index speed of the xBase engine at the table, on a table of 200,000 rows with a tag of
// 80-character keys (the shape of the key-text dictionary), each figure a ratio against a
// baseline measured in the same run:
//   SeekVsSqlite   random point seeks (d4seek, then the row's other field read) against SQLite's
//                  indexed look-up of the same keys returning the same field, with a prepared
//                  statement and a warm in-memory page cache (goal: seek_over_sqlite at most 1);
//   BuildVsSort    building the index from the table (i4create) against std::sort of the same
//                  keys (goal: build_over_sort at most 3);
//   Maintenance    rewriting every row in tag order with a change that moves one row in five
//                  between the tags (a processing run), with and without a flush per row (a
//                  flush after rows changed the index writes the index too, and lasting: three
//                  syncs), against the same run over the table without an index (reported, no
//                  goal);
//   Saves          the saves of the certificate form on a batch of 20,000 certificates with its
//                  three tags: a certificate's texts rewritten, in one save of three its reject
//                  flag too (a tag reads it), each save flushed, against writing a record's bytes
//                  to a file and syncing it, the least a save that lasts costs (reported, no goal:
//                  a save must stay far below what a coder notices);
//   NewSaves       the saves of new certificates on that batch: each appended after the last one
//                  with its texts and flushed, against the same baseline (reported, no goal);
//   PackAfterDelete the pack after a certificate of that batch is deleted in the form, against
//                  writing the table's and memo file's bytes anew and syncing them (reported).
// Tables are opened exclusively with code4optimize and code4optimizeWrite, as processing runs
// open them. Run a Release build: build-release/bench/xbase_index_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_testing.h"

namespace {

using plox::bench::Seconds;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKeyLength = 80;
constexpr size_t kRows = 200000;

struct Fixture {
  plox::TestFolder temp;
  fs::path folder = temp.path();
  std::vector<std::string> keys;  // blank-padded to 80, all different
  std::vector<std::string> erns;  // six digits
  fs::path table;

  Fixture() {
    std::mt19937 rng(42);
    keys.reserve(kRows);
    for (size_t i = 0; i < kRows; ++i) {
      std::string s;
      const size_t len = 10 + rng() % 65;
      while (s.size() < len) s += (rng() % 7 == 0 && !s.empty()) ? ' ' : char('A' + rng() % 26);
      s += " " + std::to_string(i);
      s.resize(kKeyLength, ' ');
      keys.push_back(s);
      erns.push_back(std::to_string(100000 + i));
    }
    table = folder / "BBD";
    xbase::Code4 c;
    Settings(c);
    xbase::Data4* d = xbase::d4create(c, table.string(),
                                      {{"ERN", 'C', 6, 0}, {"ATTRIB", 'C', 1, 0},
                                       {"QRYLEVEL", 'N', 6, 0}, {"KEYTXT", 'C', kKeyLength, 0}});
    if (d == nullptr) std::abort();
    xbase::Field4* ern = xbase::d4field(d, "ERN");
    xbase::Field4* key = xbase::d4field(d, "KEYTXT");
    xbase::Field4* level = xbase::d4field(d, "QRYLEVEL");
    for (size_t i = 0; i < kRows; ++i) {
      xbase::d4appendStart(d);
      xbase::f4assign(ern, erns[i]);
      xbase::f4assign(key, keys[i]);
      xbase::f4assignLong(level, static_cast<long>(i % 7));
      xbase::d4append(d);
    }
    if (xbase::d4close(d) != 0) std::abort();
  }

  static void Settings(xbase::Code4& c) {
    c.exclusive = 1;
    c.optimize = 1;
    c.optimizeWrite = 1;
    c.safety = 0;
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

const std::vector<xbase::Tag4Info>& KeyTag() {
  static const std::vector<xbase::Tag4Info> tags = {{"KEYTXT", "KEYTXT", "", xbase::r4uniqueContinue, false}};
  return tags;
}

void BuildVsSort(benchmark::State& state) {
  Fixture& f = Data();
  xbase::Code4 c;
  Fixture::Settings(c);
  xbase::Data4* d = xbase::d4open(c, f.table.string());
  if (d == nullptr || xbase::code4optAll(c) != 0) {
    state.SkipWithError("open failed");
    return;
  }
  double sortSeconds = 0, buildSeconds = 0;
  for (auto _ : state) {
    std::vector<std::string> copy = f.keys;
    auto t0 = Clock::now();
    std::sort(copy.begin(), copy.end());
    sortSeconds += Seconds(t0);
    benchmark::DoNotOptimize(copy.data());
    t0 = Clock::now();
    if (xbase::i4create(d, {}, KeyTag()) == nullptr) {
      state.SkipWithError("i4create failed");
      return;
    }
    buildSeconds += Seconds(t0);
  }
  xbase::d4close(d);
  const double n = static_cast<double>(state.iterations());
  state.counters["sort_ms"] = sortSeconds / n * 1e3;
  state.counters["build_ms"] = buildSeconds / n * 1e3;
  state.counters["build_over_sort"] = buildSeconds / sortSeconds;
}
BENCHMARK(BuildVsSort)->Unit(benchmark::kMillisecond)->Iterations(5);

void SeekVsSqlite(benchmark::State& state) {
#ifndef PLOX_HAVE_SQLITE
  state.SkipWithError("built without SQLite");
#else
  Fixture& f = Data();
  xbase::Code4 c;
  Fixture::Settings(c);
  xbase::Data4* d = xbase::d4open(c, f.table.string());
  if (d == nullptr || xbase::i4create(d, {}, KeyTag()) == nullptr || xbase::code4optAll(c) != 0) {
    state.SkipWithError("open failed");
    return;
  }
  xbase::d4tagSelect(d, xbase::d4tag(d, "KEYTXT"));
  xbase::Field4* ern = xbase::d4field(d, "ERN");

  sqlite3* db = plox::bench::OpenBaselineDatabase(f.folder / "BBD.DB", "CREATE TABLE t(ern TEXT, keytxt TEXT);");
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &ins, nullptr);
  for (size_t i = 0; i < kRows; ++i) {
    sqlite3_bind_text(ins, 1, f.erns[i].data(), 6, SQLITE_STATIC);
    sqlite3_bind_text(ins, 2, f.keys[i].data(), kKeyLength, SQLITE_STATIC);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT; CREATE INDEX tk ON t(keytxt);", nullptr, nullptr, nullptr);
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(db, "SELECT ern FROM t WHERE keytxt = ?", -1, &find, nullptr);

  const std::vector<size_t> order = plox::bench::ShuffledOrder(kRows);
  auto sqliteRound = [&] {
    int64_t sum = 0;
    for (size_t i : order) {
      sqlite3_bind_text(find, 1, f.keys[i].data(), kKeyLength, SQLITE_STATIC);
      if (sqlite3_step(find) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(find, 0);
        sum += text[5] - '0';
      }
      sqlite3_reset(find);
    }
    return sum;
  };
  auto engineRound = [&] {
    int64_t sum = 0;
    for (size_t i : order) {
      if (xbase::d4seek(d, f.keys[i]) == xbase::r4found) sum += xbase::f4view(ern)[5] - '0';
    }
    return sum;
  };
  int64_t want = 0;
  for (size_t i = 0; i < kRows; ++i) want += f.erns[i][5] - '0';
  if (sqliteRound() != want || engineRound() != want) {  // also warms both caches
    state.SkipWithError("look-ups disagree");
    return;
  }
  double sqliteSeconds = 0, engineSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(sqliteRound());
    sqliteSeconds += Seconds(t0);
    t0 = Clock::now();
    benchmark::DoNotOptimize(engineRound());
    engineSeconds += Seconds(t0);
  }
  sqlite3_finalize(find);
  sqlite3_close(db);
  xbase::d4close(d);
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(kRows);
  state.counters["sqlite_ns_per_seek"] = sqliteSeconds / n * 1e9;
  state.counters["engine_ns_per_seek"] = engineSeconds / n * 1e9;
  state.counters["seek_over_sqlite"] = engineSeconds / sqliteSeconds;
#endif
}
BENCHMARK(SeekVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);

// A processing run: every row in tag order, one in five changing a field of a tag's filter.
double ProcessingRun(bool indexed, bool flushEachRow) {
  Fixture& f = Data();
  xbase::Code4 c;
  Fixture::Settings(c);
  const fs::path name = f.folder / (indexed ? "RUNI" : "RUNP");
  fs::copy_file(f.table.string() + ".DBF", name.string() + ".DBF", fs::copy_options::overwrite_existing);
  c.autoOpen = 0;  // the copy carries the flag of the index built on the original
  xbase::Data4* d = xbase::d4open(c, name.string());
  if (d == nullptr) std::abort();
  if (indexed) {
    const std::vector<xbase::Tag4Info> tags = {
        {"KEYTXT", "KEYTXT", "", xbase::r4uniqueContinue, false},
        {"LIVE", "ERN", ".NOT.DELETED()", xbase::r4uniqueContinue, false},
        {"LEVEL0", "ERN", "QRYLEVEL = 0", xbase::r4uniqueContinue, false},
    };
    if (xbase::i4create(d, {}, tags) == nullptr) std::abort();
    xbase::d4tagSelect(d, xbase::d4tag(d, "LIVE"));
  }
  xbase::code4optAll(c);
  xbase::Field4* level = xbase::d4field(d, "QRYLEVEL");
  const auto t0 = Clock::now();
  long n = 0;
  for (int rc = xbase::d4top(d); rc == 0; rc = xbase::d4skip(d, 1)) {
    if (++n % 5 == 0) xbase::f4assignLong(level, (xbase::f4long(level) + 1) % 7);
    if (flushEachRow) xbase::d4flush(d);
  }
  xbase::d4flush(d);
  const double seconds = Seconds(t0);
  xbase::d4close(d);
  return seconds;
}

void Maintenance(benchmark::State& state) {
  const bool flushEachRow = state.range(0) != 0;
  double plain = 0, indexed = 0;
  for (auto _ : state) {
    plain += ProcessingRun(false, flushEachRow);
    indexed += ProcessingRun(true, flushEachRow);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain / n * 1e3;
  state.counters["indexed_ms"] = indexed / n * 1e3;
  state.counters["indexed_over_plain"] = indexed / plain;
}
BENCHMARK(Maintenance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

constexpr long kCertificates = 20000;

// A batch of kCertificates certificates with their three tags and a text each, at `name`.
void MakeCertificates(const fs::path& name) {
  xbase::Code4 c;
  Fixture::Settings(c);
  xbase::Data4* d = xbase::d4create(c, name.string(), xbase::testing::CertificateFields(), xbase::testing::CertificateTags());
  if (d == nullptr) std::abort();
  for (long i = 0; i < kCertificates; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%06ld", i + 1);
    if (xbase::testing::AppendCertificate(d, number) != 0) std::abort();
  }
  if (xbase::d4close(d) != 0) std::abort();
}

// The certificates opened as the programs open a batch, buffered; null (the benchmark skipped
// with the reason) when that fails.
xbase::Data4* OpenBuffered(xbase::Code4& c, const fs::path& name, benchmark::State& state) {
  Fixture::Settings(c);
  xbase::Data4* d = xbase::d4open(c, name.string());
  if (d == nullptr || xbase::code4optAll(c) != 0) {
    state.SkipWithError("open failed");
    return nullptr;
  }
  return d;
}

// Each iteration's 200 saves (`save` of the save's number), each timed against writing a record's
// bytes to a file in `folder` and syncing it; the counters per save.
void SavesAgainstASyncedWrite(benchmark::State& state, const fs::path& folder, const std::function<void(long)>& save) {
  constexpr int kSaves = 200;
  const int sync = ::open((folder / "sync.bin").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  const std::string record(1600, 'r');
  double saveSeconds = 0, syncSeconds = 0;
  long saves = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSaves; ++i, ++saves) {
      auto t0 = Clock::now();
      save(saves);
      saveSeconds += Seconds(t0);
      t0 = Clock::now();
      if (::pwrite(sync, record.data(), record.size(), static_cast<off_t>(i % 64) * 4096) < 0 || ::fdatasync(sync) != 0) {
        std::abort();
      }
      syncSeconds += Seconds(t0);
    }
  }
  ::close(sync);
  state.counters["save_ms"] = saveSeconds / static_cast<double>(saves) * 1e3;
  state.counters["sync_ms"] = syncSeconds / static_cast<double>(saves) * 1e3;
  state.counters["save_over_sync"] = saveSeconds / syncSeconds;
}

void Saves(benchmark::State& state) {
  plox::TestFolder temp;
  const fs::path name = temp.path() / "SAVES01";
  MakeCertificates(name);
  xbase::Code4 c;
  xbase::Data4* d = OpenBuffered(c, name, state);
  if (d == nullptr) return;
  xbase::d4tagSelect(d, xbase::d4tag(d, "CERT_TAG"));
  xbase::Field4* line = xbase::d4field(d, "DESCR_LIN1");
  xbase::Field4* memo = xbase::d4field(d, "VRL100");
  xbase::Field4* rejects = xbase::d4field(d, "REJECTS");
  std::mt19937 rng(7);
  SavesAgainstASyncedWrite(state, temp.path(), [&](long saves) {
    char number[8];
    std::snprintf(number, sizeof number, "%06ld", static_cast<long>(rng() % kCertificates) + 1);
    if (xbase::d4seek(d, number) != 0) std::abort();
    xbase::f4assign(line, "ACUTE MYOCARDIAL INFARCTION " + std::to_string(saves));
    xbase::f4memoAssign(memo, "coded " + std::to_string(saves));
    if (saves % 3 == 0) xbase::f4assign(rejects, xbase::f4true(rejects) ? "F" : "T");
    if (xbase::d4flush(d) != 0) std::abort();
  });
  xbase::d4close(d);
}
BENCHMARK(Saves)->Unit(benchmark::kMillisecond)->Iterations(3);

// The saves of new certificates in the form on that batch: each appended after the last one with
// its texts and flushed, against writing a record's bytes to a file and syncing it.
void NewSaves(benchmark::State& state) {
  plox::TestFolder temp;
  const fs::path name = temp.path() / "SAVES02";
  MakeCertificates(name);
  xbase::Code4 c;
  xbase::Data4* d = OpenBuffered(c, name, state);
  if (d == nullptr) return;
  xbase::d4tagSelect(d, xbase::d4tag(d, "CERT_TAG"));
  SavesAgainstASyncedWrite(state, temp.path(), [&](long saves) {
    char number[24];
    std::snprintf(number, sizeof number, "%06ld", kCertificates + saves + 1);
    // The form looks for the number first, then appends.
    if (xbase::d4seek(d, number) == 0) std::abort();
    if (xbase::d4appendStart(d) != 0 || xbase::d4blank(d) != 0) std::abort();
    xbase::f4assign(xbase::d4field(d, "CERT_NMB"), number);
    xbase::f4assign(xbase::d4field(d, "DESCR_LIN1"), "ACUTE MYOCARDIAL INFARCTION " + std::to_string(saves));
    xbase::f4assign(xbase::d4field(d, "REJECTS"), "F");
    xbase::f4memoAssign(xbase::d4field(d, "VRL100"), "coded " + std::to_string(saves));
    if (xbase::d4append(d) != 0 || xbase::d4flush(d) != 0) std::abort();
  });
  xbase::d4close(d);
}
BENCHMARK(NewSaves)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pack after a certificate is deleted in the form, against writing the table's and memo
// file's bytes anew and syncing them (what any rewrite of the two files costs).
void PackAfterDelete(benchmark::State& state) {
  plox::TestFolder temp;
  const fs::path name = temp.path() / "PACK01";
  MakeCertificates(name);
  xbase::Code4 c;
  xbase::Data4* d = OpenBuffered(c, name, state);
  if (d == nullptr) return;
  double packSeconds = 0, copySeconds = 0;
  long packs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (xbase::d4go(d, 1 + packs * 37 % (kCertificates - packs)) != 0 || xbase::d4delete(d) != 0 ||
        xbase::d4pack(d) != 0) {
      std::abort();
    }
    packSeconds += Seconds(t0);
    ++packs;
    t0 = Clock::now();
    for (const char* kind : {".DBF", ".FPT"}) {
      const std::string bytes = plox::FileBytes(name.string() + kind);
      const int fd = ::open((temp.path() / ("copy" + std::string(kind))).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fdatasync(fd) != 0) {
        std::abort();
      }
      ::close(fd);
    }
    copySeconds += Seconds(t0);
  }
  xbase::d4close(d);
  state.counters["pack_ms"] = packSeconds / static_cast<double>(packs) * 1e3;
  state.counters["rewrite_ms"] = copySeconds / static_cast<double>(packs) * 1e3;
  state.counters["pack_over_rewrite"] = packSeconds / copySeconds;
}
BENCHMARK(PackAfterDelete)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
