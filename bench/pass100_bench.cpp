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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/FixedTable.h"
#include "converter/pass1/FirstPass.h"
#include "converter/pass1/Pass100.h"
#include "converter/pass1/pass1_tables_fixture.h"

namespace fs = std::filesystem;
using namespace plox;
using namespace plox::vorel200;
using Clock = std::chrono::steady_clock;
using plox::bench::CpuSeconds;
using plox::bench::Seconds;

namespace {

constexpr long kTableRows = 200000;
constexpr long kFirstErn = 100000;
constexpr long kExternalErns = 1000;  // 900000 to 900999, in ERN only

std::string RandomWord(std::mt19937& rng, int min, int max) {
  std::uniform_int_distribution<int> length(min, max), letter(0, 25);
  std::string word(static_cast<size_t>(length(rng)), 'A');
  for (char& c : word) c = static_cast<char>('A' + letter(rng));
  return word;
}

// The dictionary: BBD keys of two or three random words run together, each under the entity
// number of its row; ERN the same numbers with their words, and the external-cause numbers.
std::vector<std::string> WriteTables(const fs::path& tables) {
  std::mt19937 rng(20031010);
  std::vector<std::string> terms;
  std::vector<testing_support::BbdRow> bbd;
  std::vector<testing_support::ErnRow> ern;
  std::set<std::string> keys;
  while (static_cast<long>(terms.size()) < kTableRows) {
    std::string term = RandomWord(rng, 4, 10) + " " + RandomWord(rng, 4, 10);
    if (rng() % 3 == 0) term += " " + RandomWord(rng, 3, 8);
    std::string key;
    for (char c : term)
      if (c != ' ') key += c;
    if (key.size() > 80 || !keys.insert(key).second) continue;
    char number[24];
    std::snprintf(number, sizeof number, "%06ld", kFirstErn + static_cast<long>(terms.size()));
    bbd.push_back({number, "0", key});
    ern.push_back({kFirstErn + static_cast<long>(terms.size()), term});
    terms.push_back(term);
  }
  for (long i = 0; i < kExternalErns; ++i) ern.push_back({900000 + i, "EXTERNAL CAUSE " + std::to_string(i)});
  if (!testing_support::MakeBbdTable(tables, bbd) || !testing_support::MakeErnTable(tables, ern))
    std::fprintf(stderr, "the tables could not be made\n");
  const fs::path sample = fs::path(PLOX_SOURCE_DIR) / "sample" / "converter";
  for (const char* name : {"DELWORD.FIL", "SYNONYM.FIL", "ABBREV.FIL"})
    fs::copy_file(sample / name, tables / name, fs::copy_options::overwrite_existing);
  std::string text, subern;
  ReadWholeFile(sample / "SUBERN.FIL.txt", text);
  BuildFixedTableFromText(*FindFixedTableLayout("SUBERN.FIL"), text, "SUBERN.FIL.txt", subern);
  WriteFileAtomically(tables / "SUBERN.FIL", subern);
  return terms;
}

// One VOREL100 record: one to three Part I lines of one to three entity numbers, a text term
// now and then (a term of the dictionary, or one it does not know), durations, sometimes a Part II
// and an injury term.
std::string Record(const std::vector<std::string>& terms, std::mt19937& rng, long n) {
  auto number = [&] {
    char six[24];
    std::snprintf(six, sizeof six, "%06ld", kFirstErn + static_cast<long>(rng() % kTableRows));
    return std::string(six);
  };
  std::string cause;
  const int lines = 1 + static_cast<int>(rng() % 3);
  for (int l = 0; l < lines; ++l) {
    if (l > 0) cause += "/";
    const int perLine = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < perLine; ++k) {
      if (k > 0) cause += ";";
      const unsigned kind = rng() % 20;
      if (kind < 2) cause += terms[rng() % terms.size()];
      else if (kind == 2) cause += "UNKNOWN " + RandomWord(rng, 5, 9);
      else cause += number();
      if (rng() % 6 == 0) cause += "&0" + std::to_string(10 + rng() % 90);
    }
  }
  if (rng() % 10 == 0) cause += "*" + number();
  std::string record(504, ' ');
  auto put = [&](size_t at, const std::string& text) { record.replace(at, text.size(), text.substr(0, record.size() - at)); };
  char certificate[24];
  std::snprintf(certificate, sizeof certificate, "%06ld", n % 1000000);
  put(0, "2003AD" + std::string(certificate) + "1004210070000000010100115M1065");
  put(43, cause.substr(0, 299));
  put(343, "N");
  put(346, rng() % 8 == 0 ? "A" : "N");
  if (rng() % 8 == 0) {
    char external[24];
    std::snprintf(external, sizeof external, "%06ld", 900000 + static_cast<long>(rng() % kExternalErns));
    put(360, external);
  }
  put(422, "DR FICTIONAL");
  record[503] = '.';
  return record;
}

void WriteInput(const std::vector<std::string>& terms, const fs::path& path, long records) {
  std::mt19937 rng(7);
  std::string text;
  text.reserve(static_cast<size_t>(records) * 506);
  for (long i = 0; i < records; ++i) text += Record(terms, rng, i + 1) + "\r\n";
  WriteFileAtomically(path, text);
}


struct Run {
  double seconds = 0;
  double cpu = 0;
  TPass100Counters counters;
};

// The first pass as a run drives it: the word files, the two tables in a context of the run,
// the pass into .2IN and .1TE (message files off), the .1ST.
Run FirstPass(const fs::path& data, const fs::path& tables, const std::string& batch) {
  TFirstPassFiles files;
  files.batchName = batch;
  files.dataFolder = data;
  files.input = data / (batch + ".10N");
  files.pass1Output = data / (batch + ".2IN");
  files.termErrors = data / (batch + ".1TE");
  files.statistics = data / (batch + ".1ST");
  files.tableFolder1 = files.tableFolder2 = tables;
  const Clock::time_point t0 = Clock::now();
  const double c0 = CpuSeconds();
  TFirstPass pass;
  files.OpenForRun();
  pass.PrepareDictionary(files);
  xbase::Code4 code;
  pass.OpenDictionaryTable(code, tables);
  pass.OpenErnTable(code, tables);
  pass.Run(files);
  pass.WriteStatistics(files);
  files.CloseAll();
  pass.CloseProcessingTables();
  Run r;
  r.seconds = Seconds(t0);
  r.cpu = CpuSeconds() - c0;
  r.counters = pass.Engine().Counters();
  return r;
}

// Reads the .10N lines and writes as many 430-character lines.
double Baseline(const fs::path& data, const std::string& batch) {
  const Clock::time_point t0 = Clock::now();
  std::FILE* in = std::fopen((data / (batch + ".10N")).c_str(), "rb");
  AtomicFile out(data / "BASE.2IN");
  out.Open();
  const std::string line(430, '0');
  char buffer[520];
  long records = 0;
  while (in != nullptr && std::fgets(buffer, sizeof buffer, in) != nullptr) {
    if (buffer[0] == '\r' || buffer[0] == '\n') continue;
    ++records;
    out.Write(line);
    out.Write("\r\n");
  }
  if (in != nullptr) std::fclose(in);
  out.Commit();
  return records > 0 ? Seconds(t0) : 0;
}

}  // namespace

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
    const std::vector<std::string> terms = WriteTables(tables);
    std::printf("BBD and ERN (%ld rows each) written in %.2f s\n", kTableRows, Seconds(t0));
    t0 = Clock::now();
    WriteInput(terms, data / "BENCH01.10N", records);
    WriteInput(terms, data / "BENCH02.10N", 2 * records);
    std::printf(".10N files (%ld and %ld records) written in %.2f s\n", records, 2 * records, Seconds(t0));
  }

  Run best, twice;
  double base = 0;
  for (int round = 0; round < 3; ++round) {
    const Run r = FirstPass(data, tables, "BENCH01");
    if (round == 0 || r.seconds < best.seconds) best = r;
    const double b = Baseline(data, "BENCH01");
    if (round == 0 || b < base) base = b;
    const Run r2 = FirstPass(data, tables, "BENCH02");
    if (round == 0 || r2.seconds < twice.seconds) twice = r2;
  }
  const TPass100Counters& c = best.counters;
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
