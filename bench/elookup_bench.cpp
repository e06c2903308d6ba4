// The entity look-up over a key-text table of 200,000 terms, random hits and misses, against a
// std::unordered_map look-up of the same keys in the same run. Prints the ratio of the times per
// look-up (elookup / hash map).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "bench/bench_ratio.h"

namespace {

constexpr size_t kTerms = 200000;
constexpr size_t kQueries = 1u << 16;  // half hits, half misses, in random order

struct Data {
  std::vector<std::string> queries;
  std::unordered_map<std::string, std::string> map;
};

std::string RandomKey(std::mt19937& rng) {
  std::uniform_int_distribution<int> length(4, 40);
  std::uniform_int_distribution<int> letter(0, 25);
  std::string key(static_cast<size_t>(length(rng)), 'A');
  for (char& c : key) c = static_cast<char>('A' + letter(rng));
  return key;
}

Data BuildData() {
  Data d;
  std::mt19937 rng(20240601);
  std::vector<std::string> keys;
  std::unordered_set<std::string> seen;
  std::vector<std::vector<std::string>> rows;
  rows.reserve(kTerms);
  while (keys.size() < kTerms) {
    std::string key = RandomKey(rng);
    if (!seen.insert(key).second) continue;
    char ern[16];
    std::snprintf(ern, sizeof ern, "%06zu", 100000 + keys.size() % 900000);
    rows.push_back({ern, "0", "0", key});
    d.map.emplace(key, ern);
    keys.push_back(std::move(key));
  }
  std::uniform_int_distribution<size_t> pick(0, kTerms - 1);
  std::bernoulli_distribution hit(0.5);
  d.queries.reserve(kQueries);
  while (d.queries.size() < kQueries) {
    if (hit(rng)) {
      d.queries.push_back(keys[pick(rng)]);
    } else {
      std::string miss = RandomKey(rng);
      if (!seen.count(miss)) d.queries.push_back(std::move(miss));
    }
  }
  auto source = std::make_shared<plox::MemoryRowSource>();
  source->SetRows(plox::DictTable::BBD, std::move(rows));
  plox::set_dictionary_row_source(source);
  plox::close_bbd_table();
  plox::open_bbd_table();
  return d;
}

Data& TheData() {
  static Data data = BuildData();
  return data;
}

void BM_Elookup(benchmark::State& state) {
  Data& d = TheData();
  size_t i = 0;
  size_t found = 0;
  for (auto _ : state) {
    plox::FixedText<80> word(d.queries[i++ & (kQueries - 1)]);
    plox::FixedText<6> ern;
    std::string attribute;
    found += static_cast<size_t>(plox::elookup(word, ern, attribute));
    benchmark::DoNotOptimize(ern);
  }
  state.counters["hits"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

void BM_HashMap(benchmark::State& state) {
  Data& d = TheData();
  size_t i = 0;
  size_t found = 0;
  for (auto _ : state) {
    const std::string& key = d.queries[i++ & (kQueries - 1)];
    plox::FixedText<6> ern;
    auto it = d.map.find(key);
    if (it != d.map.end()) {
      ern = it->second;
      ++found;
    }
    benchmark::DoNotOptimize(ern);
  }
  state.counters["hits"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

// Seven repetitions each; their medians are compared, which keeps most of the noise of a shared
// machine out of the ratio.
BENCHMARK(BM_HashMap)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Elookup)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TheData();  // built before timing starts
  plox::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double r = reporter.Ratio("BM_Elookup", "BM_HashMap"); r > 0)
    std::printf("elookup / unordered_map time per look-up: %.2f (goal: at most 3)\n", r);
  benchmark::Shutdown();
  return 0;
}
