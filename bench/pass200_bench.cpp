// The second pass of the converter over generated .2IN records (three to six terms each, drawn
// from a generated CVTERN.2K8 of 200,000 records and an ECCVTIN of a few hundred codes), against
// reading the same .2IN lines and writing the same number of 261-character lines in the same
// run. Prints records per second of both and their ratio, and the time of twice the records
// against the time of the records (goal: at most 2.1).
//
//   pass200_bench [--certs N] [--keep FOLDER]
//
// Defaults: 100,000 records, a temporary folder. Each side runs three times, alternating; the
// fastest run of each counts.
#include <cstdio>
#include <filesystem>

#include "bench/bench_support.h"
#include "bench/converter_data.h"
#include "converter/instructions/InstallSteps.h"

namespace fs = std::filesystem;
using namespace plox;

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  const size_t certs = static_cast<size_t>(options.Number("--certs", 100000));
  const bench::RunFolder work(options);
  const fs::path& folder = work.path();
  const bench::PrintedMessages quiet;

  vorel200::InstallInstructionSteps();  // as the converter does at start-up
  if (!bench::WriteCvtern(folder) || !bench::WriteEccvtin(folder) || !bench::WritePass200File(folder / "BENCH01.2IN", certs) ||
      !bench::WritePass200File(folder / "BENCH02.2IN", certs * 2)) {
    std::fprintf(stderr, "the tables or the input could not be made in %s\n", folder.c_str());
    return 1;
  }

  bench::TimedRun pass, baseline, pass2;
  for (int i = 0; i < 3; ++i) {
    bench::KeepFaster(pass, bench::RunSecondPass(folder, folder, folder / "BENCH01.2IN"));
    bench::KeepFaster(baseline, bench::ReadAndWriteLines(folder / "BENCH01.2IN", folder / "BASELINE.QIN", vorel200::kQinLength));
    bench::KeepFaster(pass2, bench::RunSecondPass(folder, folder, folder / "BENCH02.2IN"));
  }
  const double records = static_cast<double>(certs);
  std::printf("second pass:        %10.0f records/s (%zu records, %.3f s; processor time %.3f s = %.0f records/s on one core)\n",
              records / pass.seconds, certs, pass.seconds, pass.cpu, records / pass.cpu);
  std::printf("read and write:     %10.0f records/s (%.3f s)\n", records / baseline.seconds, baseline.seconds);
  std::printf("ratio (pass / read and write speed): %.3f\n", baseline.seconds / pass.seconds);
  std::printf("twice the records:  %.3f s, %.2f times the time (goal: at most 2.1)\n", pass2.seconds, pass2.seconds / pass.seconds);
  std::printf("goal of 50,000 records/s: %s\n", records / pass.seconds >= 50000 ? "met" : "missed");
  return 0;
}
