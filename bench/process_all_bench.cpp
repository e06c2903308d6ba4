// Process > All Records over a generated batch of typical certificates on a synthetic dictionary,
// and over a harder batch (modifiers, connectives and durations on half the lines), each against
// reading and rewriting every row of the same batch with no coding, in the same run. Prints
// certificates per second of processor time (one core, whatever the load of the machine) and of
// the wall clock, the coding alone, and their ratios against the goals.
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

using plox::bench::CpuSeconds;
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

  std::printf("dictionary: %zu BBD terms (%zu DICT words) written in %.2f s, read in %.2f s\n",
              table_row_count(DictTable::BBD), table_row_count(DictTable::DICT), writeDictionary, openDictionary);

  // The batches: the typical one, and the harder one whose lines carry modifiers, connectives
  // and durations on half the lines.
  current_header_copy.dataYear = "2009";
  current_header_copy.alphaState = "ZA";
  current_header_copy.lot = "0042";
  TVorelFile::SetHeaderStateLookup({true, tables.string()});
  xbase::Code4 code;
  struct Batch {
    const char* title;
    const char* name;
    bool harder;
    double goal;
  };
  const Batch batches[] = {{"typical", "BENCH01.DBF", false, 25000}, {"harder", "BENCH02.DBF", true, 15000}};
  bool allOk = true;
  for (const Batch& b : batches) {
    const fs::path dataPath = folder / b.name;
    t0 = Clock::now();
    auto data = std::make_unique<TVorelFile>(code, b.name, folder, kMainFile);
    if (!data->IsOpen()) {
      std::fprintf(stderr, "cannot create %s\n", dataPath.c_str());
      return 1;
    }
    bench_data::ForEachTypicalCertificate(certs, 42, [&](const CertRecord& r) { data->Append(r); }, b.harder);
    data->Flush();
    data->SelectTag(1);
    const double writeBatch = Seconds(t0);
    std::printf("\n%s batch: %zu certificates written in %.2f s\n", b.title, certs, writeBatch);

    // Baseline: read and rewrite every row.
    t0 = Clock::now();
    double cpu0 = CpuSeconds();
    const long rewritten = bench_data::ReadRewriteRows(*data);
    const double baseline = Seconds(t0);
    const double baselineCpu = CpuSeconds() - cpu0;

    // Each measure starts as a run starts: the tables read afresh, so that neither the run nor the
    // coding alone finds the answers that the engine keeps for a run already made by the other.
    auto freshTables = [] {
      close_dictionary_tables();
      open_dictionary_tables();
    };

    // Process > All Records.
    freshTables();
    TProcess process;
    t0 = Clock::now();
    cpu0 = CpuSeconds();
    const bool ok = process.Run(*data, dataPath, nullptr, kProcessAll);
    const double run = Seconds(t0);
    const double runCpu = CpuSeconds() - cpu0;
    allOk = allOk && ok;

    // The coding alone, certificate by certificate in memory (no table, no listing).
    freshTables();
    TProcess coder;
    t0 = Clock::now();
    cpu0 = CpuSeconds();
    bench_data::ForEachTypicalCertificate(
        certs, 42,
        [&](const CertRecord& r) {
          work_record = r;
          coder.ProcessRecord(nullptr, nullptr, false, false, kProcessAll);
        },
        b.harder);
    const double codingOnly = Seconds(t0);
    const double codingCpu = CpuSeconds() - cpu0;

    const double records = static_cast<double>(process.RecordsProcessed);
    const double runRate = records / runCpu;
    std::printf("read + rewrite, no coding: %ld rows in %.3f s (%.3f s cpu) = %.0f cert/s of cpu\n", rewritten,
                baseline, baselineCpu, static_cast<double>(rewritten) / baselineCpu);
    std::printf("Process All:               %ld certs in %.3f s (%.3f s cpu) = %.0f cert/s of cpu, %.0f of wall "
                "clock (run %s; %d of %d terms uncoded, %d records incomplete)\n",
                process.RecordsProcessed, run, runCpu, runRate, records / run, ok ? "ok" : "FAILED",
                process.IncompleteTerms, process.TermsProcessed, process.IncompleteRecords);
    std::printf("coding alone (in memory):  %zu certs in %.3f s (%.3f s cpu) = %.0f cert/s of cpu\n", certs,
                codingOnly, codingCpu, static_cast<double>(certs) / codingCpu);
    std::printf("%s batch: Process All at %.0f cert/s on one core (goal: at least %.0f: %s); run / coding alone "
                "%.2f (goal: at most 1.3: %s); run / read+rewrite %.2f\n",
                b.title, runRate, b.goal, runRate >= b.goal ? "met" : "missed", runCpu / codingCpu,
                runCpu / codingCpu <= 1.3 ? "met" : "missed", runCpu / baselineCpu);
  }
  close_dictionary_tables();
  return allOk ? 0 : 1;
}
