// CDX tag speed against baselines measured in the same run:
//   BuildVsSort   building a tag of 200,000 80-character keys and writing it to its file, against
//                 std::sort of the same keys (goal: build_with_write_over_sort at most 3;
//                 build_over_sort is the building alone);
//   SeekVsSqlite  200,000 random point seeks in that tag, against SQLite's indexed look-up of the
//                 same keys with a prepared statement and a warm in-memory page cache, in two
//                 forms: fetching the row's value from the table through the index
//                 (seek_over_sqlite_row) and answering from a covering index alone
//                 (seek_over_sqlite_index); goal: at most 1 against both. SQLite holds its file in
//                 exclusive locking mode, so that a look-up costs no file lock and the cache stays
//                 valid between statements: its fastest form for a file of one user. The sides of
//                 each iteration alternate which runs first.
// Run a Release build: build-release/bench/cdx_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/platform/test_folder.h"
#include "common/xbase/cdx.h"
#include "common/xbase/xbase.h"

namespace {

using plox::bench::Seconds;

constexpr int kKeyLength = 80;
constexpr size_t kKeys = 200000;

// Text-like keys: words of capitals and blanks, 10 to 80 characters, blank-padded to 80, all
// different.
const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = [] {
    std::mt19937 rng(42);
    std::vector<std::string> out;
    out.reserve(kKeys);
    for (size_t i = 0; i < kKeys; ++i) {
      std::string s;
      const size_t len = 10 + rng() % 71;
      while (s.size() < len) s += (rng() % 7 == 0 && !s.empty()) ? ' ' : char('A' + rng() % 26);
      s += std::to_string(i);
      out.push_back(xbase::PadCharKey(s, kKeyLength));
    }
    return out;
  }();
  return keys;
}

xbase::CdxTagInfo KeyTag() {
  xbase::CdxTagInfo s;
  s.name = "KEYTXT";
  s.expression = "KEYTXT";
  s.keyLength = kKeyLength;
  return s;
}

void BuildVsSort(benchmark::State& state) {
  const auto& keys = Keys();
  plox::TestFolder dir;
  xbase::CdxFile file;
  if (file.Create(dir / "B.CDX", {KeyTag()}, false) != 0) {
    state.SkipWithError("create failed");
    return;
  }
  xbase::CdxKeyList list(kKeyLength);
  list.Reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) list.Add(keys[i], static_cast<uint32_t>(i + 1));
  double sortSeconds = 0, buildSeconds = 0, flushSeconds = 0;
  for (auto _ : state) {
    std::vector<std::string> copy = keys;
    auto t0 = std::chrono::steady_clock::now();
    std::sort(copy.begin(), copy.end());
    sortSeconds += Seconds(t0);
    benchmark::DoNotOptimize(copy.data());
    t0 = std::chrono::steady_clock::now();
    file.TagAt(0)->Build(list);
    buildSeconds += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    file.Flush();
    flushSeconds += Seconds(t0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["sort_ms"] = sortSeconds / n * 1e3;
  state.counters["build_ms"] = buildSeconds / n * 1e3;
  state.counters["flush_ms"] = flushSeconds / n * 1e3;
  state.counters["build_over_sort"] = buildSeconds / sortSeconds;
  state.counters["build_with_write_over_sort"] = (buildSeconds + flushSeconds) / sortSeconds;
}
BENCHMARK(BuildVsSort)->Unit(benchmark::kMillisecond)->Iterations(5);

void SeekVsSqlite(benchmark::State& state) {
#ifndef PLOX_HAVE_SQLITE
  state.SkipWithError("built without SQLite");
#else
  const auto& keys = Keys();
  plox::TestFolder dir;
  xbase::CdxFile file;
  if (file.Create(dir / "S.CDX", {KeyTag()}, false) != 0) {
    state.SkipWithError("create failed");
    return;
  }
  xbase::CdxKeyList list(kKeyLength);
  for (size_t i = 0; i < keys.size(); ++i) list.Add(keys[i], static_cast<uint32_t>(i + 1));
  file.TagAt(0)->Build(list);
  file.Flush();

  sqlite3* db = plox::bench::OpenBaselineDatabase(dir / "S.DB", "CREATE TABLE t(k TEXT, r INTEGER);");
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &ins, nullptr);
  for (size_t i = 0; i < keys.size(); ++i) {
    sqlite3_bind_text(ins, 1, keys[i].data(), kKeyLength, SQLITE_STATIC);
    sqlite3_bind_int64(ins, 2, static_cast<sqlite3_int64>(i + 1));
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  // The same rows in a second table whose index holds the value too, so that the look-up is
  // answered from the index alone.
  sqlite3_exec(db,
               "COMMIT; CREATE INDEX tk ON t(k);"
               "CREATE TABLE u(k TEXT, r INTEGER); INSERT INTO u SELECT k, r FROM t; CREATE INDEX uk ON u(k, r);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* findRow = nullptr;
  sqlite3_prepare_v2(db, "SELECT r FROM t WHERE k = ?", -1, &findRow, nullptr);
  sqlite3_stmt* findIndex = nullptr;
  sqlite3_prepare_v2(db, "SELECT r FROM u WHERE k = ?", -1, &findIndex, nullptr);
  const std::vector<size_t> order = plox::bench::ShuffledOrder(keys.size());
  auto sqliteRound = [&](sqlite3_stmt* find) {
    int64_t sum = 0;
    for (size_t i : order) {
      sqlite3_bind_text(find, 1, keys[i].data(), kKeyLength, SQLITE_STATIC);
      if (sqlite3_step(find) == SQLITE_ROW) sum += sqlite3_column_int64(find, 0);
      sqlite3_reset(find);
    }
    return sum;
  };
  const xbase::CdxTag& tag = *file.TagAt(0);
  auto cdxRound = [&] {
    int64_t sum = 0;
    xbase::CdxCursor c(tag);
    for (size_t i : order)
      if (c.Seek(keys[i]) == xbase::r4found) sum += c.RecNo();
    return sum;
  };
  const int64_t want = static_cast<int64_t>(keys.size()) * static_cast<int64_t>(keys.size() + 1) / 2;
  // Also warms the caches.
  if (sqliteRound(findRow) != want || sqliteRound(findIndex) != want || cdxRound() != want) {
    state.SkipWithError("look-ups disagree");
    return;
  }
  double rowSeconds = 0, indexSeconds = 0, cdxSeconds = 0;
  long iteration = 0;
  auto timed = [](double& total, auto round) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(round());
    total += Seconds(t0);
  };
  auto sqliteSides = [&] {
    timed(rowSeconds, [&] { return sqliteRound(findRow); });
    timed(indexSeconds, [&] { return sqliteRound(findIndex); });
  };
  for (auto _ : state) {
    if (iteration++ % 2 == 0) {
      sqliteSides();
      timed(cdxSeconds, cdxRound);
    } else {
      timed(cdxSeconds, cdxRound);
      sqliteSides();
    }
  }
  sqlite3_finalize(findRow);
  sqlite3_finalize(findIndex);
  sqlite3_close(db);
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(keys.size());
  state.counters["sqlite_row_ns_per_seek"] = rowSeconds / n * 1e9;
  state.counters["sqlite_index_ns_per_seek"] = indexSeconds / n * 1e9;
  state.counters["cdx_ns_per_seek"] = cdxSeconds / n * 1e9;
  state.counters["seek_over_sqlite_row"] = cdxSeconds / rowSeconds;
  state.counters["seek_over_sqlite_index"] = cdxSeconds / indexSeconds;
#endif
}
BENCHMARK(SeekVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
