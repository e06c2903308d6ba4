// File > Export over a generated batch of typical certificates, against reading every row and
// rewriting its flags with no file written, in the same run. Both sides walk the batch in
// certificate-number order and rewrite each row; the export also builds each 1279-character line
// and writes the .EEX file. Prints certificates per second of both and their ratio (goal: at
// least 0.7), and for where the time goes the lines built alone and the same bytes written alone.
//
//   export_bench [--certs N] [--keep FOLDER]
//
// Defaults: 100,000 certificates, a temporary folder. Each side runs five times, alternating;
// the fastest run of each counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/process_all_data.h"
#include "common/base/UserDialogs.h"
#include "common/tables/clsVorelFile.h"
#include "entry/batchfiles/clsImportExport.h"

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;
using plox::bench::Seconds;

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  const size_t certs = static_cast<size_t>(options.Number("--certs", 100000));
  const bench::RunFolder work(options);
  const fs::path& folder = work.path();

  // The export shows "Export Complete" after each run: counted, not printed.
  long messages = 0;
  BatchUserDialogs quiet([&messages](const std::string&) { ++messages; });
  ScopedUserDialogs scoped(quiet);

  bench_data::WriterBatch batch;
  const bool created = batch.Create(folder, certs, [](CertRecord& r) {
    r.age = "67";
    r.ageUnit = "YEARS";
    r.dateOfDeath = "03/14/2009";
    r.certifier = "DR ORWIN TALLOW";
    r.additionalInfo = "COUNTY 17";
  });
  if (!created) return 1;
  TVorelFile& data = *batch.data;
  TImportExport exporter(folder.string());
  exporter.SetWorkingRecords(&batch.record, &batch.header);

  double baseline = 1e30;
  double exported = 1e30;
  long rows = 0;
  bool ok = true;
  Clock::time_point t0;
  for (int round = 0; round < 5; ++round) {
    t0 = Clock::now();
    rows = bench_data::ReadRewriteRows(data, [](CertRecord& r) { r.SetFlag(kCertExported, true); });
    baseline = std::min(baseline, Seconds(t0));
    t0 = Clock::now();
    ok = exporter.ExportFile(data, batch.tablePath, *batch.ai) && ok;
    exported = std::min(exported, Seconds(t0));
  }
  const uintmax_t bytes = fs::file_size(folder / "BENCH01.EEX");

  // Where the export's time goes: the lines alone, built from the batch in memory.
  t0 = Clock::now();
  size_t built = 0;
  TImportExport::ExportLine line;
  for (const CertRecord& r : batch.certificates) {
    exporter.FormatExportRecord(line, r);
    built += line[e10::kLineLength - 1] != '\0';
  }
  const double linesOnly = Seconds(t0);

  // And the file alone: as many bytes written and made durable through the same atomic file.
  const double fileOnly = bench_data::WriteLinesAlone(folder / "BYTES.EEX", e10::kLineLength + 2, rows, ok);

  const double baseRate = static_cast<double>(rows) / baseline;
  const double exportRate = static_cast<double>(rows) / exported;
  std::printf("read + rewrite flags, no file: %ld rows in %.3f s = %.0f cert/s\n", rows, baseline, baseRate);
  std::printf("File > Export:                 %ld certs in %.3f s = %.0f cert/s (%ju bytes, %s, %ld messages)\n", rows,
              exported, exportRate, bytes, ok ? "ok" : "FAILED", messages);
  std::printf("lines alone (in memory):       %zu certs in %.3f s = %.0f cert/s\n", built, linesOnly,
              static_cast<double>(batch.certificates.size()) / linesOnly);
  std::printf("the file alone (same bytes):   %ld lines written and synced in %.3f s\n", rows, fileOnly);
  const double ratio = exportRate / baseRate;
  std::printf("export / baseline throughput: %.2f (goal: at least 0.70: %s)\n", ratio, ratio >= 0.7 ? "met" : "missed");
  return ok && bytes == static_cast<uintmax_t>(rows) * (e10::kLineLength + 2) ? 0 : 1;
}
