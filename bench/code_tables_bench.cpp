// The coding stages' code-table look-ups LoadValidCode, IsDueTo and LinkThroughTableB over
// fictional tables of realistic size (10,000 valid codes, 50,000 records in each of the decision
// tables A and B, in groups of five per code), against a plain binary search over the same
// records in memory in the same run. Half the look-ups hit, half miss. Prints look-ups per second
// and the engine's share of the baseline's speed (goal: at least 0.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/bench_support.h"
#include "coding/engine/code_tables.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_state.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/FixedTable.h"

namespace {

constexpr int kCodes = 10000;
constexpr int kGroupSize = 5;  // 50,000 records in each decision table
constexpr size_t kQueries = 1u << 14;

struct Data {
  plox::TestFolder folder;
  std::string vcodes, taba, tabb;  // the table files' bytes
  std::vector<std::string> codes;  // looked up: half in the tables, half not
  std::vector<std::string> seconds;
};

// The i-th code (i below 26,000): a letter and three digits, A000 to Z999.
std::string CodeOf(int i) {
  char code[32];
  std::snprintf(code, sizeof code, "%c%02d%d", 'A' + i / 1000, i / 10 % 100, i % 10);
  return code;
}

std::string Build(const char* name, const std::string& text, const std::filesystem::path& folder) {
  std::string bytes;
  plox::BuildFixedTableFromText(*plox::FindFixedTableLayout(name), text, name, bytes);
  plox::bench::Require(plox::WriteFileAtomically(folder / name, bytes));
  return bytes;
}

Data& TheData() {
  static Data* data = [] {
    auto* d = new Data;
    std::mt19937 rng(20310704);
    std::string v = "CODE|CLASS\n", a = "CODE|LOW|HIGH|MAYBE\n", b = "CODE|RULE|LOW|HIGH|RESULT|MAYBE|RESULTCLASS\n";
    const char* rules[] = {"DS", "DSC", "LMP", "SMC", "LDC"};
    for (int i = 0; i < kCodes; ++i) {
      const std::string code = CodeOf(2 * i);  // the odd ones are not in the tables
      v += code + "|" + std::to_string(i % 10) + "\n";
      for (int g = 0; g < kGroupSize; ++g) {
        const std::string low = CodeOf(static_cast<int>(rng() % (2 * kCodes)));
        const std::string maybe = g % 3 == 0 ? "M" : "";
        a += code + "|" + low + "|" + (g % 2 ? "" : CodeOf(static_cast<int>(rng() % (2 * kCodes)))) + "|" + maybe + "\n";
        b += code + "|" + rules[g] + "|" + low + "||" + code + "|" + maybe + "|" + std::to_string(1 + g % 2) + "\n";
      }
    }
    const auto tables = d->folder.path();
    d->vcodes = Build("VCODES.2KX", v, tables);
    d->taba = Build("TABA.2KX", a, tables);
    d->tabb = Build("TABB.2KX", b, tables);
    for (const char* name : {"TRIV.2KX", "CONV.2KX"}) plox::bench::Require(plox::WriteFileAtomically(tables / name, ""));
    for (size_t q = 0; q < kQueries; ++q) {
      d->codes.push_back(CodeOf(static_cast<int>(rng() % (2 * kCodes))));
      d->seconds.push_back(CodeOf(static_cast<int>(rng() % (2 * kCodes))));
    }
    plox::quil::SetRunFileNames((tables / "BENCH01.QIN").string(), tables.string() + "/");
    return d;
  }();
  return *data;
}

// The baseline: a binary search of the key over records of `length` bytes in memory.
long Find(const std::string& bytes, size_t length, const char* key, size_t keyLength) {
  long lo = 0, hi = static_cast<long>(bytes.size() / length) - 1;
  while (lo <= hi) {
    const long mid = (lo + hi) / 2;
    const int c = std::memcmp(bytes.data() + static_cast<size_t>(mid) * length, key, keyLength);
    if (c == 0) return mid * static_cast<long>(length);
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

void Pad(char* out, const std::string& code) {
  std::memset(out, ' ', 5);
  std::memcpy(out, code.data(), code.size() < 5 ? code.size() : 5);
}

bool InRange(const char* low, const char* code, const char* high) {
  if (std::memcmp(high, "     ", 5) == 0) return std::memcmp(code, low, 5) == 0;
  return std::memcmp(low, code, 5) <= 0 && std::memcmp(code, high, 5) <= 0;
}

// The group of `code` and the first record of it whose range holds `second` (and, in table B,
// whose rule is of the kind), as the plain search finds it; -1 when none.
long GroupMatch(const std::string& bytes, size_t length, const std::string& code, const std::string& second,
                size_t lowAt, char kind) {
  char key[6], other[5];
  Pad(key, code);
  key[5] = '\x1f';
  Pad(other, second);
  long at = Find(bytes, length, key, 6);
  if (at < 0) return -1;
  for (; static_cast<size_t>(at) + length <= bytes.size(); at += static_cast<long>(length)) {
    const char* r = bytes.data() + at;
    if (std::memcmp(r, key, 5) != 0) return -1;
    if (kind != 0 && r[6] != kind) continue;
    if (InRange(r + lowAt, other, r + lowAt + 5)) return at;
  }
  return -1;
}

// Runs `lookUp` over the queries in turn; its answers are summed so that none is optimised away.
template <class F>
void LookUps(benchmark::State& state, F lookUp) {
  Data& d = TheData();
  size_t i = 0;
  long sum = 0;
  for (auto _ : state) {
    const size_t q = i++ & (kQueries - 1);
    sum += lookUp(d, d.codes[q], d.seconds[q]);
  }
  benchmark::DoNotOptimize(sum);
}

// The baseline answer of a decision table: 0 no match, 1 a match, 2 a match marked 'M'.
long PlainAnswer(const std::string& bytes, size_t length, const std::string& code, const std::string& second,
                 size_t lowAt, char kind, size_t maybeAt) {
  const long at = GroupMatch(bytes, length, code, second, lowAt, kind);
  return at < 0 ? 0 : bytes[static_cast<size_t>(at) + maybeAt] == 'M' ? 2 : 1;
}

void BM_PlainValidCode(benchmark::State& state) {
  LookUps(state, [](Data& d, const std::string& code, const std::string&) {
    char key[5];
    Pad(key, code);
    const long at = Find(d.vcodes, 6, key, 5);
    return at < 0 ? -1L : d.vcodes[static_cast<size_t>(at) + 5] - '0';
  });
}

void BM_LoadValidCode(benchmark::State& state) {
  LookUps(state, [](Data&, const std::string& code, const std::string&) { return plox::quil::LoadValidCode(code); });
}

void BM_PlainTableA(benchmark::State& state) {
  LookUps(state, [](Data& d, const std::string& code, const std::string& second) {
    return PlainAnswer(d.taba, 17, code, second, 6, 0, 16);
  });
}

void BM_IsDueTo(benchmark::State& state) {
  LookUps(state, [](Data&, const std::string& code, const std::string& second) { return plox::quil::IsDueTo(code, second); });
}

void BM_PlainTableB(benchmark::State& state) {
  LookUps(state, [](Data& d, const std::string& code, const std::string& second) {
    return PlainAnswer(d.tabb, 28, code, second, 11, 'D', 26);
  });
}

void BM_LinkThroughTableB(benchmark::State& state) {
  plox::quil::TableBResult result;
  LookUps(state, [&result](Data&, const std::string& code, const std::string& second) {
    return plox::quil::LinkThroughTableB(code, second, 'D', result);
  });
}

// Seven repetitions each; their medians are compared.
BENCHMARK(BM_PlainValidCode)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadValidCode)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainTableA)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_IsDueTo)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainTableB)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_LinkThroughTableB)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TheData();  // built before timing starts
  plox::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const struct {
    const char* name;
    const char* measured;
    const char* baseline;
  } pairs[] = {{"LoadValidCode", "BM_LoadValidCode", "BM_PlainValidCode"},
               {"IsDueTo", "BM_IsDueTo", "BM_PlainTableA"},
               {"LinkThroughTableB", "BM_LinkThroughTableB", "BM_PlainTableB"}};
  for (const auto& p : pairs) {
    const double m = reporter.Time(p.measured), b = reporter.Time(p.baseline);
    if (m <= 0 || b <= 0) continue;
    // Times are in nanoseconds per look-up.
    std::printf("%-18s %12.0f look-ups/s, plain binary search %12.0f look-ups/s: %.2f of the baseline (goal: at least 0.5)\n",
                p.name, 1e9 / m, 1e9 / b, b / m);
  }
  benchmark::Shutdown();
  return 0;
}
