// Expression evaluation against hand-written C++ over the same rows: a tag filter over 1,000,000
// DBF-like records, and an index key. Prints each expression's time as a ratio to its
// hand-written counterpart measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/xbase/expr4.h"
#include "common/xbase/expr4memtable.h"
#include "bench/bench_ratio.h"

namespace {

constexpr int kRows = 1000000;

xbase::MemoryTable& Table() {
  static xbase::MemoryTable* table = [] {
    auto* t = new xbase::MemoryTable({{"CERT_NMB", 'C', 7, 0},
                                      {"SEX", 'C', 2, 0},
                                      {"ATTR_BYTE", 'N', 9, 0},
                                      {"REJECTS", 'L', 1, 0}});
    std::uint32_t state = 12345;  // a fixed sequence, so that every run sees the same rows
    const auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return state >> 8;
    };
    char number[16];
    for (int row = 0; row < kRows; ++row) {
      t->AppendBlank();
      std::snprintf(number, sizeof number, "%06d", row % 999999 + 1);
      t->SetField(row, 0, number);
      t->SetField(row, 1, next() % 2 ? "M" : "F");
      t->SetField(row, 2, "1024");
      t->SetField(row, 3, next() % 10 < 3 ? "T" : "F");
      t->SetDeleted(row, next() % 10 == 0);
    }
    return t;
  }();
  return *table;
}

std::unique_ptr<xbase::ExprTree> Parse(const char* text) {
  xbase::ExprError error;
  auto tree = xbase::ExprTree::Parse(text, Table(), nullptr, &error);
  if (!tree) std::fprintf(stderr, "%s: %s\n", text, error.message.c_str());
  return tree;
}

void FilterHandWritten(benchmark::State& state) {
  const xbase::MemoryTable& table = Table();
  const int length = table.RecordLength();
  const int rejects = table.FieldOffset(3);
  const char* base = table.Record(0);
  for (auto _ : state) {
    int count = 0;
    for (int row = 0; row < kRows; ++row) {
      const char* record = base + static_cast<std::size_t>(row) * static_cast<std::size_t>(length);
      const char r = record[rejects];
      if (record[0] != '*' && (r == 'T' || r == 't' || r == 'Y' || r == 'y')) ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void FilterExpression(benchmark::State& state) {
  xbase::MemoryTable& table = Table();
  const auto tree = Parse(".NOT.DELETED().AND.rejects=.T.");
  for (auto _ : state) {
    int count = 0;
    for (int row = 0; row < kRows; ++row) {
      table.Go(row);
      bool match = false;
      tree->EvalLogical(&match);
      count += match ? 1 : 0;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void KeyHandWritten(benchmark::State& state) {
  const xbase::MemoryTable& table = Table();
  const int length = table.RecordLength();
  const int offset = table.FieldOffset(0);
  const char* base = table.Record(0);
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (int row = 0; row < kRows; ++row) {
      const std::string_view key(base + static_cast<std::size_t>(row) * length + offset, 7);
      sum += static_cast<unsigned char>(key[5]) + key.size();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void KeyExpression(benchmark::State& state) {
  xbase::MemoryTable& table = Table();
  const auto tree = Parse("cert_nmb");
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (int row = 0; row < kRows; ++row) {
      table.Go(row);
      std::string_view key;
      tree->EvalString(&key);
      sum += static_cast<unsigned char>(key[5]) + key.size();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(FilterHandWritten)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterExpression)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyHandWritten)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyExpression)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Table();  // built before the clock runs
  plox::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto print = [&](const char* what, const char* measured, const char* baseline) {
    if (const double r = reporter.Ratio(measured, baseline); r > 0)
      std::printf("%s: %.2f times the hand-written test (goal: at most 10)\n", what, r);
  };
  print(".NOT.DELETED().AND.rejects=.T. over 1,000,000 rows", "FilterExpression", "FilterHandWritten");
  print("key cert_nmb over 1,000,000 rows", "KeyExpression", "KeyHandWritten");
  benchmark::Shutdown();
  return 0;
}
