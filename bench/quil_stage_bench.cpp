// The QUIL stage (the record loop with the whole cause selection) over a generated batch of QIN
// records whose codes come from fictional code tables of realistic size, against reading the
// same input and writing the same number of .OIN, .QMS and .QRJ bytes in the same run. The
// records are causal chains of two to five codes with ill-defined, trivial, senility, injury,
// external-cause and ampersanded therapy codes mixed in, and the decision tables link many of
// them, so that most records pass several rules. Prints records per second of both sides, their
// ratio, and the time for twice the batch (goals: at least 50,000 records per second on one core,
// counted in processor time as well as in wall-clock time since the machine may be shared; twice
// the batch in no more than 2.1 times the time).
//
//   quil_stage_bench [--records N] [--keep FOLDER]
//
// Defaults: 100,000 records, a temporary folder. Each side runs three times; the fastest counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_state.h"
#include "coding/engine/run_output.h"
#include "coding/engine/text_lines.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/FixedTable.h"

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;
using plox::bench::CpuSeconds;
using plox::bench::Seconds;

namespace {

std::string Code(char letter, int n) {
  char code[16];
  std::snprintf(code, sizeof code, "%c%03d", letter, n % 1000);
  return code;
}

// The code universe, each kind in ascending order.
struct Universe {
  std::vector<std::string> disease;   // A to N, class 0 (a tenth of them class 1)
  std::vector<std::string> illDefined;  // R00 to R94
  std::vector<std::string> injury;    // S and T, class 2; a fifth superficial
  std::vector<std::string> external;  // V, W and X
  std::vector<std::string> therapy;   // Y40 to Y84
};

Universe MakeUniverse() {
  Universe u;
  for (char letter = 'A'; letter <= 'N'; ++letter)
    for (int n = 0; n < 1000; n += 2) u.disease.push_back(Code(letter, n));
  for (int n = 0; n < 950; n += 2) u.illDefined.push_back(Code('R', n));
  for (char letter : {'S', 'T'})
    for (int n = 0; n < 990; n += 2) u.injury.push_back(Code(letter, n));
  for (char letter : {'V', 'W', 'X'})
    for (int n = 0; n < 1000; n += 4) u.external.push_back(Code(letter, n));
  for (int n = 400; n < 850; n += 3) u.therapy.push_back(Code('Y', n));
  return u;
}

void Build(const fs::path& folder, const char* name, const std::string& text) {
  std::string bytes;
  const RowReadResult r = BuildFixedTableFromText(*FindFixedTableLayout(name), text, name, bytes);
  if (r.status != RowReadResult::kRead) std::fprintf(stderr, "%s: %s\n", name, r.message.c_str());
  plox::bench::Require(WriteFileAtomically(folder / name, bytes));
}

// About 10,000 valid codes, 50,000 records of decision table A (five ranges a code) and 12,000 of
// decision table B.
void WriteTables(const Universe& u, const fs::path& folder) {
  std::mt19937 rng(20310704);
  std::string vcodes = "CODE|CLASS\n", triv = "CODE\n", supinj = "CODE\n", conv = "CODE|REPLACEMENT\n";
  std::string taba = "CODE|LOW|HIGH|MAYBE\n";
  std::string tabb = "CODE|RULE|LOW|HIGH|RESULT|MAYBE|RESULTCLASS\n";
  std::vector<std::string> all;
  for (size_t i = 0; i < u.disease.size(); ++i) all.push_back(u.disease[i] + (i % 10 == 9 ? "|1" : "|0"));
  for (const std::string& c : u.illDefined) all.push_back(c + "|0");
  for (const std::string& c : u.injury) all.push_back(c + "|2");
  for (const std::string& c : u.external) all.push_back(c + "|0");
  for (const std::string& c : u.therapy) all.push_back(c + "|0");
  all.push_back("R54|0");
  std::sort(all.begin(), all.end());
  for (const std::string& row : all) vcodes += row + "\n";
  for (size_t i = 0; i < u.disease.size(); i += 25) triv += u.disease[i] + "\n";
  for (size_t i = 0; i < u.injury.size(); i += 5) supinj += u.injury[i] + "\n";
  // Table A: a disease code may be due to the next twenty diseases (one range in five answers
  // MAYBE) and to four ranges elsewhere; the other kinds to a few diseases.
  const size_t nd = u.disease.size();
  auto range = [&](const std::vector<std::string>& codes, size_t from, size_t n) {
    const size_t lo = std::min(from, codes.size() - 1);
    const size_t hi = std::min(from + n, codes.size() - 1);
    return codes[lo] + "|" + codes[hi];
  };
  for (size_t i = 0; i < nd; ++i) {
    taba += u.disease[i] + "|" + range(u.disease, i + 1, 20) + "|" + (i % 5 == 0 ? "M" : "") + "\n";
    for (int g = 0; g < 4; ++g) taba += u.disease[i] + "|" + range(u.disease, rng() % nd, 30) + "|\n";
  }
  for (const std::vector<std::string>* kind : {&u.illDefined, &u.injury, &u.external, &u.therapy})
    for (const std::string& c : *kind)
      for (int g = 0; g < 5; ++g) taba += c + "|" + range(u.disease, rng() % nd, 200) + "|\n";
  for (int g = 0; g < 5; ++g) taba += "R54|" + range(u.disease, rng() % nd, 500) + "|\n";
  // Table B: direct sequels, linkages and specificity among neighbouring diseases; senility and
  // ill-defined linkages.
  for (size_t i = 0; i + 12 < nd; ++i) {
    const std::string& c = u.disease[i];
    switch (i % 6) {
      case 0: tabb += c + "|DS|" + range(u.disease, i + 2, 2) + "|||\n"; break;
      case 1: tabb += c + "|LMC|" + range(u.disease, i + 3, 4) + "|" + u.disease[i + 9] + "||\n"; break;
      case 2: tabb += c + "|SMP|" + range(u.disease, i + 1, 1) + "|||\n"; break;
      case 3: tabb += c + "|LDP|" + range(u.disease, i + 1, 6) + "||M|\n"; break;
      case 4: tabb += c + "|DSC|" + range(u.disease, i + 4, 2) + "|" + u.disease[i + 12] + "||1\n"; break;
      default: break;
    }
  }
  for (size_t i = 0; i < u.illDefined.size(); i += 3)
    tabb += u.illDefined[i] + "|IDDC|" + range(u.disease, rng() % nd, 100) + "|" + u.disease[rng() % nd] + "||\n";
  tabb += "R54|SENMC|" + range(u.disease, 0, 1500) + "|" + u.disease[1600] + "||\n";
  for (size_t i = 0; i < nd; i += 40) conv += u.disease[i] + "|" + u.disease[i + 1] + "\n";
  Build(folder, "VCODES.2KX", vcodes);
  Build(folder, "TRIV.2KX", triv);
  Build(folder, "SUPINJ.2K8", supinj);
  Build(folder, "CONV.2KX", conv);
  Build(folder, "TABA.2KX", taba);
  Build(folder, "TABB.2KX", tabb);
}

std::string Pad(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// One QIN record: a causal chain of one to four Part I lines (the upper codes due to the lower)
// with a code of another kind now and then, and sometimes Part II.
std::string Record(const Universe& u, std::mt19937& rng, long n) {
  const size_t nd = u.disease.size();
  auto pick = [&rng](const std::vector<std::string>& codes) { return codes[rng() % codes.size()]; };
  const int lines = 1 + static_cast<int>(rng() % 4);
  size_t at = rng() % (nd - 100);
  std::string codes;
  for (int l = 0; l < lines; ++l) {
    if (l > 0) codes += "/";
    const int perLine = rng() % 4 == 0 ? 2 : 1;
    for (int k = 0; k < perLine; ++k) {
      std::string code = u.disease[at];
      switch (rng() % 14) {
        case 0: code = pick(u.illDefined); break;
        case 1: code = "R54"; break;
        case 2: code = pick(u.therapy) + "&"; break;
        case 3: code = pick(u.injury); break;
        case 4: code = pick(u.external); break;
        case 5: code = u.disease[at - at % 25]; break;  // trivial
        case 6: code += "&"; break;
        default: break;
      }
      codes += code + " ";
      at += 1 + rng() % 6;
    }
  }
  if (rng() % 3 == 0) codes += "*" + pick(u.disease) + " " + (rng() % 2 ? pick(u.external) + "& " : "");
  char certificate[16];
  std::snprintf(certificate, sizeof certificate, "%06ld", n % 1000000);
  std::string r = "2003AD" + std::string(certificate) + "100011001" + std::string(8, ' ') + "01010202" + "1072";
  r += rng() % 20 == 0 ? "A" : "N";
  r += rng() % 30 == 0 ? "1" : " ";                  // intentional reject
  r += "0 ";                                         // reject mark, place of injury
  r += rng() % 4 == 0 ? Pad(u.disease[at % nd], 5) : "     ";  // manual cause
  r += Pad(codes, 120);
  r += "    7" + std::string(8, ' ') + "    " + " " + Pad("DR FICTIONAL", 30) + " " + "ABCDEFGHIJKL" +
       Pad("STATE SPECIFIC", 30);
  return Pad(r, 261);
}

void WriteInput(const Universe& u, const fs::path& path, long records) {
  std::mt19937 rng(7);
  std::string text;
  text.reserve(static_cast<size_t>(records) * 263);
  for (long i = 0; i < records; ++i) text += Record(u, rng, i + 1) + "\r\n";
  plox::bench::Require(WriteFileAtomically(path, text));
}

struct Run {
  double seconds = 0;
  double cpu = 0;  // the processor time of the run: its time on one core, whatever the load
  long oinLines = 0, qmsLines = 0, qrjLines = 0;
};

long LineCount(const fs::path& path) {
  long n = 0;
  quil::LineReader in(path);
  std::string line;
  while (in.Next(line)) ++n;
  return n;
}

Run Stage(const fs::path& data, const fs::path& tables, const std::string& batch) {
  quil::SetRunFileNames((data / (batch + ".QIN")).string(), tables.string() + "/");
  const Clock::time_point t0 = Clock::now();
  const double c0 = CpuSeconds();
  quil::RunQuilInput();
  Run r;
  r.seconds = Seconds(t0);
  r.cpu = CpuSeconds() - c0;
  r.oinLines = LineCount(data / (batch + ".OIN"));
  r.qmsLines = LineCount(data / (batch + ".QMS"));
  r.qrjLines = LineCount(data / (batch + ".QRJ"));
  return r;
}

// Reads the input line by line and writes as many lines of each output's length.
double Baseline(const fs::path& data, const std::string& batch, const Run& like) {
  const Clock::time_point t0 = Clock::now();
  quil::LineReader in(data / (batch + ".QIN"));
  quil::RunOutputFile oin, qms, qrj;
  plox::bench::Require(oin.Create(data / "BASE.OIN"));
  plox::bench::Require(qms.Create(data / "BASE.QMS"));
  plox::bench::Require(qrj.Create(data / "BASE.QRJ"));
  const std::string oinLine(306, 'O'), qmsLine(261, 'M'), qrjLine(9, 'R');
  std::string line;
  long records = 0;
  while (in.Next(line)) ++records;
  for (long i = 0; i < like.oinLines; ++i) plox::bench::Require(oin.WriteLine(oinLine));
  for (long i = 0; i < like.qmsLines; ++i) plox::bench::Require(qms.WriteLine(qmsLine));
  for (long i = 0; i < like.qrjLines; ++i) plox::bench::Require(qrj.WriteLine(qrjLine));
  plox::bench::Require(oin.Close());
  plox::bench::Require(qms.Close());
  plox::bench::Require(qrj.Close());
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

  const Universe u = MakeUniverse();
  Clock::time_point t0 = Clock::now();
  WriteTables(u, tables);
  WriteInput(u, data / "BENCH01.QIN", records);
  WriteInput(u, data / "BENCH02.QIN", 2 * records);
  std::printf("tables and input (%ld and %ld records) written in %.2f s\n", records, 2 * records, Seconds(t0));

  Run best;
  double base = 0;
  Run twice;
  for (int round = 0; round < 3; ++round) {
    const Run r = Stage(data, tables, "BENCH01");
    if (round == 0 || r.seconds < best.seconds) best = r;
    const double b = Baseline(data, "BENCH01", r);
    if (round == 0 || b < base) base = b;
    const Run r2 = Stage(data, tables, "BENCH02");
    if (round == 0 || r2.seconds < twice.seconds) twice = r2;
  }
  const double rate = static_cast<double>(records) / best.seconds;
  const double cpuRate = static_cast<double>(records) / best.cpu;
  const double baseRate = static_cast<double>(records) / base;
  std::printf("outputs: %ld .OIN, %ld .QMS and %ld .QRJ lines\n", best.oinLines, best.qmsLines, best.qrjLines);
  std::printf("read + write the same bytes: %ld records in %.3f s = %.0f records/s\n", records, base, baseRate);
  std::printf("QUIL stage:                  %ld records in %.3f s = %.0f records/s; %.3f s of processor time = %.0f "
              "records/s on one core (goal: at least 50000: %s)\n",
              records, best.seconds, rate, best.cpu, cpuRate, cpuRate >= 50000 ? "met" : "missed");
  std::printf("QUIL stage time / read+write time: %.2f\n", best.seconds / base);
  std::printf("twice the batch: %ld records in %.3f s = %.2f times the time, %.2f times the processor time (goal: at "
              "most 2.1: %s)\n",
              2 * records, twice.seconds, twice.seconds / best.seconds, twice.cpu / best.cpu,
              twice.seconds / best.seconds <= 2.1 ? "met" : "missed");
  return 0;
}
