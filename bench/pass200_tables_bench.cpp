// The second pass's table look-ups (LookUpTableRecord: the halving search of the integer key and
// the record read) on a synthetic CVTERN.2K8 of 200,000 records, half the look-ups hitting and
// half missing, against std::lower_bound over the same keys in memory with the same record copy,
// in the same run. Prints look-ups per second and the ratio of their times (goal: within 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/bench_support.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/xbase/bytes4.h"
#include "converter/pass2/Pass200.h"

namespace {

using namespace plox::vorel200;

constexpr int kRecords = 200000;
constexpr size_t kRecordSize = 100;
constexpr size_t kQueries = 1u << 16;

struct Data {
  plox::TestFolder folder;
  std::string bytes;
  std::vector<int32_t> keys;
  std::vector<std::string> erns;  // looked up: half in the table, half not
  TPass200 pass;
};

Data& TheData() {
  static Data* data = [] {
    auto* d = new Data;
    d->bytes.assign(static_cast<size_t>(kRecords) * kRecordSize, ' ');
    for (int i = 0; i < kRecords; ++i) {
      const int32_t key = 100000 + 2 * i;  // the odd numbers are not in the table
      xbase::PutLe32(d->bytes.data() + static_cast<size_t>(i) * kRecordSize, static_cast<uint32_t>(key));
      d->keys.push_back(key);
    }
    plox::bench::Require(plox::WriteFileAtomically(d->folder.path() / "CVTERN.2K8", d->bytes));
    std::mt19937 rng(20081212);
    for (size_t q = 0; q < kQueries; ++q) {
      char ern[16];
      std::snprintf(ern, sizeof ern, "%06d", 100000 + static_cast<int>(rng() % (2 * kRecords)));
      d->erns.push_back(ern);
    }
    SetTableFolder(d->pass, d->folder.path());
    return d;
  }();
  return *data;
}

template <class F>
void LookUps(benchmark::State& state, F lookUp) {
  Data& d = TheData();
  char record[kRecordSize];
  size_t i = 0;
  long found = 0;
  for (auto _ : state) {
    found += lookUp(d, d.erns[i++ & (kQueries - 1)], record) ? 1 : 0;
    benchmark::DoNotOptimize(record);
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}

void BM_LowerBound(benchmark::State& state) {
  LookUps(state, [](Data& d, const std::string& ern, char* record) {
    const int32_t key = plox::to_long(std::string_view(ern).substr(0, 6));
    const auto it = std::lower_bound(d.keys.begin(), d.keys.end(), key);
    if (it == d.keys.end() || *it != key) return false;
    std::memcpy(record, d.bytes.data() + static_cast<size_t>(it - d.keys.begin()) * kRecordSize, kRecordSize);
    return true;
  });
}

void BM_LookUpTableRecord(benchmark::State& state) {
  LookUps(state, [](Data& d, const std::string& ern, char* record) {
    return LookUpTableRecord(d.pass, Pass200Table::kCvtern2K8, ern, std::span<char>(record, kRecordSize));
  });
}

BENCHMARK(BM_LowerBound)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_LookUpTableRecord)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TheData();  // built before timing starts
  plox::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double measured = reporter.Time("BM_LookUpTableRecord");
  const double baseline = reporter.Time("BM_LowerBound");
  if (measured > 0 && baseline > 0) {
    std::printf("\nCVTERN.2K8 look-ups (200,000 records): %.0f per second; std::lower_bound %.0f per second\n",
                1e9 / measured, 1e9 / baseline);
    std::printf("ratio LookUpTableRecord / lower_bound: %.2f (goal: at most 3)\n", measured / baseline);
  }
  return 0;
}
