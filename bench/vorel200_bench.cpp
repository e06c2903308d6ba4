// Generate VOREL200 File over a generated batch of typical certificates, against reading every
// row and rewriting its flags with no file written, in the same run. Both sides walk the batch
// in certificate-number order and rewrite each row; the writer also builds each VOREL100 record
// (the place-of-injury classification against the sample dictionary included) and writes the
// .10N file. Prints certificates per second of both and their ratio (goal: at least 0.7), and
// for where the time goes the records built alone and the same bytes written alone.
//
//   vorel200_bench [--certs N] [--keep FOLDER]
//
// Defaults: 100,000 certificates, a temporary folder. Each side runs five times, alternating;
// the fastest run of each counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/process_all_data.h"
#include "common/base/UserDialogs.h"
#include "common/tables/clsVorelFile.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/place_interval.h"

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;
using plox::bench::Seconds;

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  const size_t certs = static_cast<size_t>(options.Number("--certs", 100000));
  const bench::RunFolder work(options);
  const fs::path& folder = work.path();

  const bench::PrintedMessages quiet;

  // The sample dictionary, read from its text tables: the classification of place texts.
  set_dictionary_row_source(std::make_shared<TextTableRowSource>());
  set_table_folder(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables");
  open_dictionary_tables();

  // The batch: typical certificates with a coded entity string as a processing run leaves it.
  bench_data::WriterBatch batch;
  const bool created = batch.Create(folder, certs, [](CertRecord& r) {
    r.codedEntity = "1;1;110200&404/2;1;107502*1;1;905030";
    r.age = "67";
    r.ageUnit = "YEARS";
  });
  if (!created) return 1;
  TVorelFile& data = *batch.data;
  const HeaderRecord& header = batch.header;
  TImportExport writer(folder.string());
  writer.SetWorkingRecords(&batch.record, &batch.header);
  TExportServices services;
  services.placeOfInjuryCategory = [](std::string_view text) { return place_of_injury_category(text, 0); };
  services.quiet = true;
  writer.SetExportServices(services);

  double baseline = 1e30;
  double written = 1e30;
  long rows = 0;
  bool ok = true;
  Clock::time_point t0;
  for (int round = 0; round < 5; ++round) {
    t0 = Clock::now();
    rows = bench_data::ReadRewriteRows(data, [](CertRecord& r) { r.SetFlag(kCertWritten10N, true); });
    baseline = std::min(baseline, Seconds(t0));
    t0 = Clock::now();
    ok = writer.CreateVorel200InputFile(data, *batch.ai, batch.tablePath) && ok;
    written = std::min(written, Seconds(t0));
  }
  const uintmax_t bytes = fs::file_size(folder / "BENCH01.10N");

  // Where the writer's time goes: the records alone, built from the batch in memory.
  t0 = Clock::now();
  size_t built = 0;
  for (const CertRecord& r : batch.certificates) {
    built += TImportExport::Vorel100Record(r, header, TImportExport::PlaceOfInjuryCode(r, services.placeOfInjuryCategory))
                 .size();
  }
  const double recordsOnly = Seconds(t0);

  // And the file alone: as many bytes written and made durable through the same atomic file.
  const double fileOnly = bench_data::WriteLinesAlone(folder / "BYTES.10N", 506, rows, ok);
  close_dictionary_tables();

  const double baseRate = static_cast<double>(rows) / baseline;
  const double writerRate = static_cast<double>(rows) / written;
  std::printf("read + rewrite flags, no file: %ld rows in %.3f s = %.0f cert/s\n", rows, baseline, baseRate);
  std::printf("Generate VOREL200 File:        %ld certs in %.3f s = %.0f cert/s (%ju bytes, %s)\n", rows, written,
              writerRate, bytes, ok ? "ok" : "FAILED");
  std::printf("records alone (in memory):     %zu certs in %.3f s = %.0f cert/s\n", built / 504, recordsOnly,
              static_cast<double>(batch.certificates.size()) / recordsOnly);
  std::printf("the file alone (same bytes):   %ld lines written and synced in %.3f s\n", rows, fileOnly);
  const double ratio = writerRate / baseRate;
  std::printf("writer / baseline throughput: %.2f (goal: at least 0.70: %s)\n", ratio, ratio >= 0.7 ? "met" : "missed");
  return ok && bytes == static_cast<uintmax_t>(rows) * 506 ? 0 : 1;
}
