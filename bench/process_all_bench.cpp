// Process > All Records over a generated batch of typical certificates on a synthetic dictionary,
// against reading and rewriting every row of the same batch with no coding, in the same run.
// Prints certificates per second of both and their ratio, and where the time of the coding goes.
//
//   process_all_bench [--certs N] [--terms N] [--keep FOLDER]
//
// Defaults: 100,000 certificates, 200,000 dictionary terms, a temporary folder. The certificates
// are made one at a time as they are appended and coded, so that the program's peak memory
// (/usr/bin/time -v) shows what the engine and the run hold for a batch of that size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/process_all_data.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "entry/literal/TProcess.h"
#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;

using plox::bench::Seconds;

int main(int argc, char** argv) {
  size_t certs = 100000;
  size_t terms = 200000;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--certs") == 0) certs = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--terms") == 0) terms = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
  }
  TestFolder temp;
  const fs::path folder = keep.empty() ? temp.path() : fs::path(keep);
  fs::create_directories(folder);
  const fs::path tables = folder / "tables";
  const fs::path sample = fs::path(PLOX_SOURCE_DIR) / "sample" / "tables";

  BatchUserDialogs quiet([](const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
  ScopedUserDialogs scoped(quiet);

  // The dictionary.
  Clock::time_point t0 = Clock::now();
  std::string error;
  if (!bench_data::WriteSyntheticDictionary(sample, tables, terms, 20261219, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  WriteFileAtomically(tables / "States03.txt", "ZA0151Zarland\r\n");
  const double writeDictionary = Seconds(t0);
  set_dictionary_row_source(std::make_shared<TextTableRowSource>());
  set_table_folder(tables);
  t0 = Clock::now();
  open_dictionary_tables();
  const double openDictionary = Seconds(t0);
  for (DictTable t : kDictTables) {
    if (table_row_count(t) == 0 && t != DictTable::EXT_ERN) {
      std::fprintf(stderr, "table %s did not read\n", dictionary_file_name(t));
      return 1;
    }
  }

  // The batch.
  current_header_copy.dataYear = "2009";
  current_header_copy.alphaState = "ZA";
  current_header_copy.lot = "0042";
  TVorelFile::SetHeaderStateLookup({true, tables.string()});
  xbase::Code4 code;
  const fs::path dataPath = folder / "BENCH01.DBF";
  t0 = Clock::now();
  auto data = std::make_unique<TVorelFile>(code, "BENCH01.DBF", folder, kMainFile);
  if (!data->IsOpen()) {
    std::fprintf(stderr, "cannot create %s\n", dataPath.c_str());
    return 1;
  }
  bench_data::ForEachTypicalCertificate(certs, 42, [&](const CertRecord& r) { data->Append(r); });
  data->Flush();
  data->SelectTag(1);
  const double writeBatch = Seconds(t0);

  std::printf("dictionary: %zu BBD terms (%zu DICT words) written in %.2f s, read in %.2f s\n",
              table_row_count(DictTable::BBD), table_row_count(DictTable::DICT), writeDictionary, openDictionary);
  std::printf("batch: %zu certificates written in %.2f s\n", certs, writeBatch);

  // Baseline: read and rewrite every row.
  t0 = Clock::now();
  const long rewritten = bench_data::ReadRewriteRows(*data);
  const double baseline = Seconds(t0);

  // Process > All Records.
  TProcess process;
  t0 = Clock::now();
  const bool ok = process.Run(*data, dataPath, nullptr, kProcessAll);
  const double run = Seconds(t0);

  // The coding alone, certificate by certificate in memory (no table, no listing).
  TProcess coder;
  t0 = Clock::now();
  bench_data::ForEachTypicalCertificate(certs, 42, [&](const CertRecord& r) {
    work_record = r;
    coder.ProcessRecord(nullptr, nullptr, false, false, kProcessAll);
  });
  const double codingOnly = Seconds(t0);

  const double baseRate = static_cast<double>(rewritten) / baseline;
  const double runRate = static_cast<double>(process.RecordsProcessed) / run;
  std::printf("read + rewrite, no coding: %ld rows in %.3f s = %.0f cert/s\n", rewritten, baseline, baseRate);
  std::printf("Process All:               %ld certs in %.3f s = %.0f cert/s (run %s; %d of %d terms uncoded, %d "
              "records incomplete)\n",
              process.RecordsProcessed, run, runRate, ok ? "ok" : "FAILED", process.IncompleteTerms,
              process.TermsProcessed, process.IncompleteRecords);
  std::printf("coding alone (in memory):  %zu certs in %.3f s = %.0f cert/s\n", certs, codingOnly,
              static_cast<double>(certs) / codingOnly);
  std::printf("Process All time / read+rewrite time: %.2f (goal: at least 2000 cert/s: %s)\n", run / baseline,
              runRate >= 2000 ? "met" : "missed");
  close_dictionary_tables();
  return ok ? 0 : 1;
}
