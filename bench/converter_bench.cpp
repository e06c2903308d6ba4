// The whole converter over generated certificates: both passes with every instruction step the
// converter installs, on generated tables of a realistic size (BBD and ERN of 200,000 rows, a
// CVTERN.2K8 of 200,000 records, an ECCVTIN of a few hundred codes) that also hold every row of
// the sample conversion table and the sample's other second-pass tables (the anchor tables of the
// instruction steps). The terms of the certificates reach every step family through that table
// data: an anchor "due to" or beside a subanchor of the same step (the anchor and subanchor flags
// of CVTERN), one or two terms of any other flagged row, external causes of the sample's E-code
// rows under every manner of death, and every twentieth certificate one of the sample batches'
// own, renumbered. So a step that lands with its table rows is run here without a change.
//
// Measured in the same run, each against its baseline (reading the stage's input lines and
// writing as many lines of its output record length):
//   the first pass (.10N to .2IN) and the second pass (.2IN to QIN) in this process, per stage;
//   both passes together through the VOREL200 program in batch mode ("VOREL200 BENCH01" with its
//   settings file), against the two baselines together;
// each over the certificates and over twice as many. Prints records per second per stage, the
// ratios, the growth factor of twice the certificates, and the rule counts of the second pass's
// .2ST (which families were reached). Goals: at least 50,000 records per second per stage, twice
// the certificates in at most 2.1 times the time.
//
//   converter_bench [--certs N] [--keep FOLDER] [--rounds N] [--only first|second|program]
//
// Defaults: 100,000 certificates, a temporary folder, three rounds; the fastest run of each side
// counts. --only runs that side alone (with the first pass before the second), for a profile.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/converter_data.h"
#include "common/platform/child_process.h"
#include "converter/instructions/InstallSteps.h"

namespace fs = std::filesystem;
using namespace plox;
using plox::bench::Seconds;
using plox::bench::TimedRun;

namespace {

const fs::path kSource = fs::path(PLOX_SOURCE_DIR) / "sample";
const fs::path kBuiltTables = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
const fs::path kProgram = fs::path(PLOX_BINARY_DIR) / "bin" / "VOREL200";

// The terms of the sample conversion table that reach the instruction steps.
struct FamilyTerms {
  std::vector<std::vector<std::string>> anchors, subanchors;  // per step, the same index
  std::vector<std::string> flagged;    // every other row that is not a plain disease
  std::vector<std::string> externals;  // the E-code rows (column 22)
};

bool Flag(const TableData& t, const std::vector<std::string>& row, const char* field, size_t bit) {
  const int at = t.FieldIndex(field);
  return at >= 0 && bit < row[static_cast<size_t>(at)].size() && row[static_cast<size_t>(at)][bit] == '1';
}

// The rows of the sample conversion table by what they reach. A row is flagged when anything but
// its codes differs from a plain disease (the disease flag alone, no classes, no recodes).
FamilyTerms FamiliesOf(const TableData& cvtern) {
  // The anchor and subanchor flags of the steps, as bits of the flag bytes (bit 0 first):
  // intent of certifier (27, 26), infectious and parasitic (110, 111), malignant cancer (112,
  // 113), histological cancer (114, 115), relating and modifying (116, 117), asphyxia (125, 126).
  struct Pair {
    const char* field;
    size_t anchor, subanchor;
  };
  constexpr Pair kPairs[] = {{"FLAGS1", 5, 4}, {"FLAGS4", 2, 3}, {"FLAGS4", 4, 5},
                             {"FLAGS4", 6, 7}, {"FLAGS5", 0, 1}, {"FLAGS5", 3, 4}};
  FamilyTerms f;
  f.anchors.resize(std::size(kPairs));
  f.subanchors.resize(std::size(kPairs));
  const int ern = cvtern.FieldIndex("ERN");
  for (const auto& row : cvtern.rows) {
    const std::string& number = row[static_cast<size_t>(ern)];
    if (number == "999999") continue;
    bool flagged = false, paired = false;
    for (size_t i = 0; i < row.size(); ++i) {
      const std::string& name = cvtern.fieldNames[i];
      const std::string& value = row[i];
      if (name.rfind("CODE", 0) == 0 || name == "ERN") continue;
      const bool plain = name.rfind("FLAGS", 0) == 0 ? value == (name == "FLAGS4" ? "01000000" : "00000000")
                                                     : value.empty() || value == "0";
      if (!plain) flagged = true;
    }
    for (size_t p = 0; p < std::size(kPairs); ++p) {
      if (Flag(cvtern, row, kPairs[p].field, kPairs[p].anchor)) {
        f.anchors[p].push_back(number);
        paired = true;
      }
      if (Flag(cvtern, row, kPairs[p].field, kPairs[p].subanchor)) {
        f.subanchors[p].push_back(number);
        paired = true;
      }
    }
    if (Flag(cvtern, row, "FLAGS1", 1)) f.externals.push_back(number);
    else if (flagged && !paired) f.flagged.push_back(number);
  }
  return f;
}

template <class T>
const T& Pick(const std::vector<T>& from, std::mt19937& rng) {
  return from[rng() % from.size()];
}

// The certificates' terms: generated numbers, and the family terms in front of them.
bench::Vorel100Terms CertificateTerms(const std::vector<std::string>& texts, const FamilyTerms& f) {
  bench::Vorel100Terms t = bench::GeneratedTerms(texts);
  t.unknownOneIn = 10;  // about one certificate in thirty rejected for a term not in the dictionary
  std::vector<size_t> steps;
  for (size_t p = 0; p < f.anchors.size(); ++p)
    if (!f.anchors[p].empty() && !f.subanchors[p].empty()) steps.push_back(p);
  t.leadingLines = [&f, steps](std::mt19937& rng) -> std::string {
    const unsigned kind = rng() % 8;
    if (kind < 4 && !steps.empty()) {
      const size_t p = Pick(steps, rng);
      return Pick(f.anchors[p], rng) + (rng() % 2 == 0 ? "/" : ";") + Pick(f.subanchors[p], rng);
    }
    if (kind < 6 && !f.flagged.empty()) {
      std::string lines = Pick(f.flagged, rng);
      if (rng() % 2 == 0) lines += (rng() % 2 == 0 ? "/" : ";") + Pick(f.flagged, rng);
      return lines;
    }
    return "";
  };
  t.manner = [](std::mt19937& rng) -> std::string {
    if (rng() % 4 != 0) return "N";
    return std::string(1, "ASHC"[rng() % 4]) + "01022003";
  };
  t.external = [&f](std::mt19937& rng) {
    if (!f.externals.empty() && rng() % 2 == 0) return Pick(f.externals, rng);
    return bench::SixDigits(bench::kFirstErn + 10 * static_cast<long>(rng() % (bench::kGeneratedRows / 10)) + 9);
  };
  return t;
}

// The certificates of the sample batches (every .10N under sample/), one 504-character record each.
std::vector<std::string> SampleCertificates() {
  std::vector<std::string> records;
  for (const char* folder : {"data", "converter"})
    for (const auto& entry : fs::directory_iterator(kSource / folder)) {
      if (entry.path().extension() != ".10N") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string line;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 504) records.push_back(line.substr(0, 504));
      }
    }
  return records;
}

bool ReadTableText(const fs::path& file, const char* table, TableData& out) {
  std::string text;
  return ReadWholeFile(file, text) && bench::ParseTableText(table, text, file.filename().string(), out);
}

// The tables of both passes in `tables`; the family terms of the certificates in `families`.
bool WriteTables(const fs::path& tables, FamilyTerms& families, std::vector<std::string>& texts) {
  TableData cvtern, eccvtin;
  if (!ReadTableText(kSource / "converter" / "CVTERN.txt", "CVTERN.2K8", cvtern) ||
      !ReadTableText(kSource / "converter" / "ECCVTIN.W99.txt", "ECCVTIN.W99", eccvtin))
    return false;
  // The sample's other second-pass tables, as the build made them.
  const std::set<std::string> generated = {"CVTERN.2K8", "CVTERN.W99", "ECCVTIN.W99", "SUBERN.FIL"};
  for (const auto& entry : fs::directory_iterator(kBuiltTables)) {
    const std::string name = entry.path().filename().string();
    const std::string kind = entry.path().extension().string();
    if (!entry.is_regular_file() || generated.count(name) || kind == ".DBF" || kind == ".CDX" || kind == ".FIL") continue;
    fs::copy_file(entry.path(), tables / name, fs::copy_options::overwrite_existing);
  }
  fs::copy_file(kSource / "tables" / "States03.txt", tables / "States03.txt", fs::copy_options::overwrite_existing);
  if (!bench::WriteCvtern(tables, &cvtern) || !bench::WriteEccvtin(tables, &eccvtin)) return false;
  families = FamiliesOf(cvtern);

  // The dictionary: the generated rows, the sample's rows, and a text for every number of the
  // sample conversion table that the sample ERN does not name.
  std::vector<vorel200::testing_support::BbdRow> bbd;
  std::vector<vorel200::testing_support::ErnRow> ern;
  if (!vorel200::testing_support::ReadSampleDictionaryRows(kSource / "tables", bbd, ern)) return false;
  std::set<long> named;
  for (const auto& row : ern) named.insert(row.ern);
  const int number = cvtern.FieldIndex("ERN");
  for (const auto& row : cvtern.rows) {
    const long n = std::stol(row[static_cast<size_t>(number)]);
    if (n < 999999 && named.insert(n).second) ern.push_back({n, "FAMILY TERM " + std::to_string(n)});
  }
  texts = bench::WriteDictionary(tables, ern, bbd);
  return true;
}

// Both passes through the program in batch mode, in `data` with the settings of `programFolder`:
// the wall-clock time and the processor time of the child.
TimedRun RunProgram(const fs::path& programFolder, const std::string& batch) {
  setenv("PLOX_PROGRAM_FOLDER", programFolder.c_str(), 1);
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  const auto start = std::chrono::steady_clock::now();
  const ChildResult result = RunChildProcess(kProgram, {"VOREL200", batch});
  TimedRun r;
  r.seconds = Seconds(start);
  getrusage(RUSAGE_CHILDREN, &after);
  auto cpu = [](const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  r.cpu = cpu(after) - cpu(before);
  if (!result.started || result.exitStatus != 0) {
    std::fprintf(stderr, "VOREL200 %s: %s, exit status %d\n", batch.c_str(), result.error.c_str(), result.exitStatus);
    return {};
  }
  return r;
}

long CountLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  long lines = 0;
  std::string line;
  while (std::getline(in, line))
    if (line.size() > 1) ++lines;
  return lines;
}

// The rule lines of a .2ST whose count is not 0 (what the second pass did).
void PrintRuleCounts(const fs::path& statistics) {
  std::ifstream in(statistics, std::ios::binary);
  std::string line;
  std::printf("rules applied in the second pass (%s):\n", statistics.filename().c_str());
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t dot = line.find(". ");
    if (dot == std::string::npos || line.find('%') == std::string::npos) continue;
    long count = 0;
    if (std::sscanf(line.c_str() + line.find_last_not_of(" %.0123456789") + 1, "%ld", &count) == 1 && count > 0)
      std::printf("  %s\n", line.c_str());
  }
}

struct Stage {
  const char* name;
  bool onePass;  // the goal of 50,000 records per second is that of one pass
  TimedRun once, twice, baseline;
};

void PrintStage(const Stage& s, long certs) {
  const double n = static_cast<double>(certs);
  if (s.once.seconds <= 0 || s.baseline.seconds <= 0) {
    std::printf("%-38s did not run\n", s.name);
    return;
  }
  const double rate = n / s.once.seconds, cpuRate = s.once.cpu > 0 ? n / s.once.cpu : 0;
  const double growth = s.twice.seconds / s.once.seconds;
  std::printf("%s\n", s.name);
  std::printf("  %ld records in %.3f s = %.0f records/s (processor time %.3f s = %.0f records/s on one core)\n", certs,
              s.once.seconds, rate, s.once.cpu, cpuRate);
  std::printf("  read and write the same lines: %.3f s = %.0f records/s; ratio of the times %.2f\n", s.baseline.seconds,
              n / s.baseline.seconds, s.once.seconds / s.baseline.seconds);
  std::printf("  %ld records in %.3f s: growth factor %.2f (goal: at most 2.1: %s)\n", 2 * certs, s.twice.seconds, growth,
              growth <= 2.1 ? "met" : "missed");
  if (s.onePass) std::printf("  goal of 50,000 records/s: %s\n", rate >= 50000 ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  const long certs = options.Number("--certs", 100000);
  const long rounds = options.Number("--rounds", 3);
  const std::string only = options.Text("--only");
  auto runs = [&only](const char* side) { return only.empty() || only == side; };
  const bench::RunFolder folder(options);
  const fs::path tables = folder / "Tables", data = folder / "Data", run = folder / "Run";
  for (const fs::path& p : {tables, data, run}) fs::create_directories(p);
  const bench::PrintedMessages quiet;
  vorel200::InstallInstructionSteps();  // as the converter does at start-up

  auto t0 = std::chrono::steady_clock::now();
  FamilyTerms families;
  std::vector<std::string> texts;
  if (!WriteTables(tables, families, texts)) {
    std::fprintf(stderr, "the tables could not be made in %s\n", tables.c_str());
    return 1;
  }
  size_t anchors = 0, subanchors = 0;
  for (const auto& a : families.anchors) anchors += a.size();
  for (const auto& a : families.subanchors) subanchors += a.size();
  const std::vector<std::string> copies = SampleCertificates();
  const bench::Vorel100Terms terms = CertificateTerms(texts, families);
  bench::WriteVorel100File(terms, data / "BENCH01.10N", certs, copies, 20);
  bench::WriteVorel100File(terms, data / "BENCH02.10N", 2 * certs, copies, 20);
  for (const char* name : {"BENCH01.10N", "BENCH02.10N"})
    fs::copy_file(data / name, run / name, fs::copy_options::overwrite_existing);
  plox::bench::Require(WriteFileAtomically(folder / "PLOX2003.INI", "[VOREL200]\r\nDataPath=" + run.string() + "\r\nTablePath=" + tables.string() +
                                                   "\r\nMultipleCauseActive=true\r\n"));
  std::printf("tables and %ld + %ld certificates made in %.1f s; family terms: %zu anchors, %zu subanchors, %zu "
              "other flagged rows, %zu E-codes, %zu sample certificates\n",
              certs, 2 * certs, Seconds(t0), anchors, subanchors, families.flagged.size(), families.externals.size(), copies.size());

  Stage first{"first pass (.10N to .2IN), in process", true, {}, {}, {}};
  Stage second{"second pass (.2IN to QIN), in process", true, {}, {}, {}};
  Stage program{"both passes through VOREL200 in batch mode", false, {}, {}, {}};
  bench::FirstPassRun counted;
  for (long round = 0; round < rounds; ++round) {
    if (runs("first") || (runs("second") && round == 0)) {
      const bench::FirstPassRun r = bench::RunFirstPass(data, tables, "BENCH01");
      if (first.once.seconds == 0 || r.seconds < first.once.seconds) counted = r;  // before KeepFaster changes it
      bench::KeepFaster(first.once, r);
      bench::KeepFaster(first.twice, bench::RunFirstPass(data, tables, "BENCH02"));
      bench::KeepFaster(first.baseline, bench::ReadAndWriteLines(data / "BENCH01.10N", data / "BASE.2IN", 430));
    }
    if (runs("second")) {
      bench::KeepFaster(second.once, bench::RunSecondPass(data, tables, data / "BENCH01.2IN"));
      bench::KeepFaster(second.twice, bench::RunSecondPass(data, tables, data / "BENCH02.2IN"));
      bench::KeepFaster(second.baseline,
                        bench::ReadAndWriteLines(data / "BENCH01.2IN", data / "BASE.QIN", vorel200::kQinLength));
    }
    if (runs("program")) {
      bench::KeepFaster(program.once, RunProgram(folder.path(), "BENCH01"));
      bench::KeepFaster(program.twice, RunProgram(folder.path(), "BENCH02"));
    }
  }
  program.baseline.seconds = first.baseline.seconds + second.baseline.seconds;
  program.baseline.cpu = first.baseline.cpu + second.baseline.cpu;

  const vorel200::TPass100Counters& c = counted.counters;
  std::printf("\nfirst pass: %ld records read, %ld .2IN records, %ld rejected; %ld terms\n", c.recordsRead,
              c.recordsWritten, c.recordsRejected, c.termsEntered);
  std::printf("second pass: %ld QIN records, %ld rejected (.VRJ); VOREL200: %ld QIN records, %ld rejected\n",
              CountLines(data / "BENCH01.QIN"), CountLines(data / "BENCH01.VRJ"), CountLines(run / "BENCH01.QIN"),
              CountLines(run / "BENCH01.VRJ"));
  PrintRuleCounts(data / "BENCH01.2ST");
  std::printf("\n");
  PrintStage(first, certs);
  PrintStage(second, certs);
  PrintStage(program, certs);
  std::printf("  (its baseline: both stages' read and write together)\n");
  return 0;
}
