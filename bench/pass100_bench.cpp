// VOREL200's first pass over a generated .10N file of VOREL100 records (mostly entity numbers,
// some text terms, some durations, a Part II or an injury term now and then) against synthetic
// BBD and ERN tables of 200,000 rows each, the sample word files and SUBERN.FIL; against reading
// the same .10N lines and writing as many 430-character lines in the same run. Prints records
// per second of both sides, their ratio, and the time for twice the file (goals: at least
// 50,000 records per second, counted in processor time as well as in wall-clock time since the
// machine may be shared; twice the file in no more than 2.1 times the time).
//
//   pass100_bench [--records N] [--keep FOLDER]
//
// Defaults: 100,000 records, a temporary folder. Each side runs three times; the fastest counts.
// A kept folder that already holds the tables and the input files is used again as it is.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/converter_data.h"

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;
using plox::bench::Seconds;

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  const long records = options.Number("--records", 100000);
  const bench::RunFolder folder(options);
  const fs::path data = folder / "Data";
  const fs::path tables = folder / "Tables";
  fs::create_directories(data);
  fs::create_directories(tables);
  const bench::PrintedMessages quiet;

  if (!fs::exists(tables / "BBD.DBF") || !fs::exists(data / "BENCH02.10N")) {
    Clock::time_point t0 = Clock::now();
    std::vector<vorel200::testing_support::ErnRow> external;
    for (long i = 0; i < 1000; ++i) external.push_back({900000 + i, "EXTERNAL CAUSE " + std::to_string(i)});
    const std::vector<std::string> terms = bench::WriteDictionary(tables, external);
    std::printf("BBD and ERN (%ld rows each) written in %.2f s\n", bench::kGeneratedRows, Seconds(t0));
    t0 = Clock::now();
    const bench::Vorel100Terms generated = bench::GeneratedTerms(terms);
    bench::WriteVorel100File(generated, data / "BENCH01.10N", records);
    bench::WriteVorel100File(generated, data / "BENCH02.10N", 2 * records);
    std::printf(".10N files (%ld and %ld records) written in %.2f s\n", records, 2 * records, Seconds(t0));
  }

  bench::FirstPassRun best, twice;
  double base = 0;
  for (int round = 0; round < 3; ++round) {
    const bench::FirstPassRun r = bench::RunFirstPass(data, tables, "BENCH01");
    if (round == 0 || r.seconds < best.seconds) best = r;
    const double b = bench::ReadAndWriteLines(data / "BENCH01.10N", data / "BASE.2IN", 430).seconds;
    if (round == 0 || b < base) base = b;
    const bench::FirstPassRun r2 = bench::RunFirstPass(data, tables, "BENCH02");
    if (round == 0 || r2.seconds < twice.seconds) twice = r2;
  }
  const vorel200::TPass100Counters& c = best.counters;
  std::printf("first pass: %ld records read, %ld .2IN records, %ld rejected; %ld terms, %ld dictionary matches, %ld "
              "as text, %ld external-cause terms\n",
              c.recordsRead, c.recordsWritten, c.recordsRejected, c.termsEntered, c.dictionaryMatches + c.externalMatches,
              c.enteredAsText, c.externalTerms);
  const double rate = static_cast<double>(records) / best.seconds;
  const double cpuRate = static_cast<double>(records) / best.cpu;
  const double baseRate = static_cast<double>(records) / base;
  std::printf("read + write the same lines: %ld records in %.3f s = %.0f records/s\n", records, base, baseRate);
  std::printf("first pass:                  %ld records in %.3f s = %.0f records/s; %.3f s of processor time = %.0f "
              "records/s on one core (goal: at least 50000: %s)\n",
              records, best.seconds, rate, best.cpu, cpuRate, rate >= 50000 && cpuRate >= 50000 ? "met" : "missed");
  std::printf("first pass time / read+write time: %.2f\n", best.seconds / base);
  std::printf("twice the file: %ld records in %.3f s = %.2f times the time, %.2f times the processor time (goal: at "
              "most 2.1: %s)\n",
              2 * records, twice.seconds, twice.seconds / best.seconds, twice.cpu / best.cpu,
              twice.seconds / best.seconds <= 2.1 ? "met" : "missed");
  return 0;
}
