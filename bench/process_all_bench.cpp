// Process > All Records over a generated batch of typical certificates on a synthetic dictionary,
// over a harder batch (modifiers, connectives and durations on half the lines) and over a varied
// batch (most cause lines written afresh: conditions with modifiers and connectives, a word no
// dictionary holds in one line of 20; the distinct lines of each batch are counted and printed),
// each against reading and rewriting every row of the same batch with no coding, in the same
// run. Prints certificates per second of processor time (one core, whatever the load of the
// machine) and of the wall clock, the coding alone, and their ratios against the goals.
//
//   process_all_bench [--certs N] [--terms N] [--rounds N] [--keep FOLDER] [--batches LIST]
//   process_all_bench [--certs N] --batch FOLDER
//
// LIST names the batches to run, separated by commas (typical,harder,varied: all three unless
// told). With --batch it only writes the typical batch, unprocessed, as BENCH01.DBF (with its
// memo file, index and a header file) into FOLDER, and measures nothing: a batch for the programs
// themselves.
// Defaults: 100,000 certificates, 200,000 dictionary terms, 3 rounds (the best of them is
// printed), a temporary folder. The certificates
// are made one at a time as they are appended, and the coding alone holds a thousand of them at a
// time, so that the program's peak memory (/usr/bin/time -v) shows what the engine and the run
// hold for a batch of that size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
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

namespace {

// Processor and wall-clock seconds of one side of the comparison.
struct Measure {
  double cpu = 0;
  double wall = 0;
  double last = 0;  // the processor seconds of the last round kept or added
  Clock::time_point wallStart;
  double cpuStart = 0;

  static Measure Start() {
    Measure m;
    m.wallStart = Clock::now();
    m.cpuStart = CpuSeconds();
    return m;
  }
  Measure Stop() const {
    Measure m;
    m.cpu = CpuSeconds() - cpuStart;
    m.wall = Seconds(wallStart);
    m.last = m.cpu;
    return m;
  }
  void Add(const Measure& m) {
    cpu += m.cpu;
    wall += m.wall;
    last = cpu;
  }
  // Keeps the round with less processor time.
  void KeepBest(const Measure& m) {
    last = m.cpu;
    if (cpu == 0 || m.cpu < cpu) {
      cpu = m.cpu;
      wall = m.wall;
    }
  }
};

// A digest (FNV-1a) of what a run answered: every row's certificate number, flags, place code
// and coded entity string in number order, and the error listing without its FILE line (which
// names the folder). Two engines that answer alike give the same digest.
uint64_t AnswersDigest(TVorelFile& data, const fs::path& listingPath) {
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](std::string_view text) {
    for (char c : text) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
    h ^= 0xFF;
    h *= 1099511628211ull;
  };
  CertRecord r;
  if (data.Count(kCountLive) > 0) {
    for (int nav = data.First(r); nav != -1; nav = data.Next(r)) {
      add(r.certNumber.View());
      add(std::to_string(r.flags));
      add(r.placeOfInjuryCode.View());
      add(r.codedEntity.View());
    }
  }
  std::string listing;
  if (ReadWholeFile(listingPath, listing)) {
    size_t start = 0;
    while (start < listing.size()) {
      size_t end = listing.find('\n', start);
      if (end == std::string::npos) end = listing.size();
      const std::string_view line(listing.data() + start, end - start);
      if (line.rfind("FILE: ", 0) != 0) add(line);
      start = end + 1;
    }
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  size_t certs = 100000;
  size_t terms = 200000;
  std::string keep;
  std::string batchOnly;
  int rounds = 3;
  std::string only = "typical,harder,varied";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--batches") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--certs") == 0) certs = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--terms") == 0) terms = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--batch") == 0) batchOnly = argv[i + 1];
  }
  if (!batchOnly.empty()) {
    fs::create_directories(batchOnly);
    xbase::Code4 code;
    {
      TVorelFile data(code, "BENCH01.DBF", fs::path(batchOnly), kMainFile);
      if (!data.IsOpen()) {
        std::fprintf(stderr, "cannot create %s/BENCH01.DBF\n", batchOnly.c_str());
        return 1;
      }
      bench_data::ForEachTypicalCertificate(certs, 42, [&](const CertRecord& r) { data.Append(r); });
    }
    // A header of a state that the sample state table (sample/tables/States03.txt) knows.
    std::string error;
    if (!WriteFileAtomically(fs::path(batchOnly) / "BENCH01.HDR", "007\r\n0042\r\n1\r\n2003\r\nAD\r\n2\r\n0\r\n", &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::printf("%zu certificates written to %s/BENCH01.DBF\n", certs, batchOnly.c_str());
    return 0;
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
  plox::bench::Require(WriteFileAtomically(tables / "States03.txt", "ZA0151Zarland\r\n"));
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

  // The batches: the typical one, the harder one whose lines carry modifiers, connectives and
  // durations on half the lines, and the varied one whose lines are mostly distinct.
  current_header_copy.dataYear = "2009";
  current_header_copy.alphaState = "ZA";
  current_header_copy.lot = "0042";
  TVorelFile::SetHeaderStateLookup({true, tables.string()});
  xbase::Code4 code;
  enum class Kind { kTypical, kHarder, kVaried };
  struct Batch {
    const char* title;
    const char* name;
    Kind kind;
    double goal;
  };
  const Batch batches[] = {{"typical", "BENCH01.DBF", Kind::kTypical, 25000},
                           {"harder", "BENCH02.DBF", Kind::kHarder, 15000},
                           {"varied", "BENCH03.DBF", Kind::kVaried, 40000}};
  auto forEachCertificate = [](const Batch& b, size_t n, const std::function<void(const CertRecord&)>& use) {
    if (b.kind == Kind::kVaried) bench_data::ForEachVariedCertificate(n, 42, use);
    else bench_data::ForEachTypicalCertificate(n, 42, use, b.kind == Kind::kHarder);
  };
  // Each measure starts as a run starts: the tables read afresh, so that neither the run nor the
  // coding alone finds the answers that the engine keeps for a run already made by the other.
  auto freshTables = [] {
    close_dictionary_tables();
    open_dictionary_tables();
  };
  bool allOk = true;
  for (const Batch& b : batches) {
    if (("," + only + ",").find("," + std::string(b.title) + ",") == std::string::npos) continue;
    {
      // How repetitive the batch is: its distinct cause lines (Part I and Part II) among all.
      std::unordered_set<std::string> distinct;
      size_t lines = 0;
      forEachCertificate(b, certs, [&](const CertRecord& r) {
        for (const CauseLine& l : r.lines) {
          if (l.text.Empty()) continue;
          ++lines;
          distinct.insert(l.text.Str());
        }
      });
      std::printf("\n%s batch: %zu distinct cause lines of %zu in %zu certificates\n", b.title, distinct.size(), lines,
                  certs);
    }
    // The best of the rounds for each side, each round on a batch written afresh (a run rewrites
    // its rows): on a shared machine the other programs only ever add time.
    Measure baseline, run, coding;
    long rewritten = 0;
    long processed = 0;
    size_t coded = 0;
    int32_t incompleteTerms = 0, termsProcessed = 0, incompleteRecords = 0;
    uint64_t digest = 0;
    for (int round = 1; round <= rounds; ++round) {
      const fs::path roundFolder = folder / ("round" + std::to_string(round));
      fs::create_directories(roundFolder);
      const fs::path dataPath = roundFolder / b.name;
      t0 = Clock::now();
      auto data = std::make_unique<TVorelFile>(code, b.name, roundFolder, kMainFile);
      if (!data->IsOpen()) {
        std::fprintf(stderr, "cannot create %s\n", dataPath.c_str());
        return 1;
      }
      forEachCertificate(b, certs, [&](const CertRecord& r) { data->Append(r); });
      if (data->Flush() != 0) std::abort();
      data->SelectTag(1);
      std::printf("\n%s batch, round %d: %zu certificates written in %.2f s\n", b.title, round, certs, Seconds(t0));

      // The coding alone: the certificates as the run reads them from the table (blank-padded
      // fields, the flags as stored), read ahead a chunk at a time outside the measure and coded
      // one by one in memory (no table, no listing). It goes first, because the run rewrites the
      // rows with their coding and flags.
      freshTables();
      TProcess coder;
      Measure alone;
      coded = 0;
      {
        constexpr size_t kChunk = 1000;
        std::vector<CertRecord> chunk;
        chunk.reserve(kChunk);
        CertRecord row;
        int nav = data->Count(kCountLive) == 0 ? -1 : data->First(row);
        while (nav != -1) {
          chunk.clear();
          while (nav != -1 && chunk.size() < kChunk) {
            chunk.push_back(row);
            nav = data->Next(row);
          }
          const Measure m = Measure::Start();
          for (const CertRecord& r : chunk) {
            work_record = r;
            coder.ProcessRecord(nullptr, nullptr, false, false, kProcessAll);
          }
          alone.Add(m.Stop());
          coded += chunk.size();
        }
      }
      coding.KeepBest(alone);

      // Process > All Records.
      freshTables();
      TProcess process;
      Measure m = Measure::Start();
      const bool ok = process.Run(*data, dataPath, nullptr, kProcessAll);
      run.KeepBest(m.Stop());
      allOk = allOk && ok;
      processed = process.RecordsProcessed;
      incompleteTerms = process.IncompleteTerms;
      termsProcessed = process.TermsProcessed;
      incompleteRecords = process.IncompleteRecords;
      // What the run answered, outside the measures: speed work must leave it unchanged.
      if (round == 1) digest = AnswersDigest(*data, TProcess::ListingPath(dataPath));

      // Baseline: read every coded row and write it back with one flag changed, so that every row
      // is written as the run writes it (a row written back unchanged is not written at all).
      m = Measure::Start();
      rewritten = bench_data::ReadRewriteRows(
          *data, [](CertRecord& r) { r.SetFlag(kCertExported, !r.HasFlag(kCertExported)); });
      baseline.KeepBest(m.Stop());
      std::printf("round %d: read + rewrite %.3f s cpu, Process All %.3f s cpu (run %s), coding alone %.3f s cpu, "
                  "run / coding alone %.2f\n",
                  round, baseline.last, run.last, ok ? "ok" : "FAILED", coding.last, run.last / coding.last);

      data.reset();
      if (keep.empty()) fs::remove_all(roundFolder);
    }

    const double runRate = static_cast<double>(processed) / run.cpu;
    std::printf("read + rewrite, no coding: %ld rows in %.3f s (%.3f s cpu) = %.0f cert/s of cpu\n", rewritten,
                baseline.wall, baseline.cpu, static_cast<double>(rewritten) / baseline.cpu);
    std::printf("Process All:               %ld certs in %.3f s (%.3f s cpu) = %.0f cert/s of cpu, %.0f of wall "
                "clock (%d of %d terms uncoded, %d records incomplete)\n",
                processed, run.wall, run.cpu, runRate, static_cast<double>(processed) / run.wall,
                incompleteTerms, termsProcessed, incompleteRecords);
    std::printf("coding alone (in memory):  %zu certs in %.3f s (%.3f s cpu) = %.0f cert/s of cpu\n", coded,
                coding.wall, coding.cpu, static_cast<double>(coded) / coding.cpu);
    std::printf("%s batch: answers digest %016llx (every row's number, flags, place code and coded entity string, "
                "and the error listing but its FILE line)\n",
                b.title, static_cast<unsigned long long>(digest));
    std::printf("%s batch: Process All at %.0f cert/s on one core (goal: at least %.0f: %s); run / coding alone "
                "%.2f (goal: at most 1.3: %s); run / read+rewrite %.2f (best of %d rounds)\n",
                b.title, runRate, b.goal, runRate >= b.goal ? "met" : "missed", run.cpu / coding.cpu,
                run.cpu / coding.cpu <= 1.3 ? "met" : "missed", run.cpu / baseline.cpu, rounds);
  }
  close_dictionary_tables();
  return allOk ? 0 : 1;
}
