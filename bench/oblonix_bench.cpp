// The multiple-cause stage (trace off) over a generated .OIN file, with fictional tables of
// realistic size (OBLXTAB.2KX of some 26,000 records: 4,000 codes with linkage entries in both
// tables, a third of them ambivalent, and 2,000 codes with deletion entries; CONV.2KX of 400
// created codes), against reading the same input and writing the same number of .OBX bytes in the
// same run. Prints records per second of both, their ratio (the stage's share of the baseline's
// speed), and the time for twice the batch against the time for the batch. Goals: at least 50,000
// records per second on one core; twice the batch in no more than 2.1 times the time.
//
//   oblonix_bench [--records N] [--keep FOLDER]
//
// Defaults: 100,000 records, a temporary folder. Each side runs five times, alternating; the
// fastest run of each counts.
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
#include "coding/engine/oblonix_stage.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_state.h"
#include "coding/engine/text_lines.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/FixedTable.h"

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;
using plox::bench::Seconds;
using plox::quil::Fit;

namespace {

// The i-th code (i below 26,000): a letter and three digits, A000 to Z999.
std::string CodeOf(int i) {
  char code[8];
  std::snprintf(code, sizeof code, "%c%03d", 'A' + i / 1000 % 26, i % 1000);
  return code;
}

void Build(const char* name, const std::string& text, const fs::path& folder) {
  std::string bytes;
  const RowReadResult r = BuildFixedTableFromText(*FindFixedTableLayout(name), text, name, bytes);
  if (r.status != RowReadResult::kRead) std::fprintf(stderr, "%s: %s\n", name, r.message.c_str());
  plox::bench::Require(WriteFileAtomically(folder / name, bytes));
}

// Anchors are the even codes below 8,000, their partners the codes above them; deletion codes
// are the even codes from 8,000 to 12,000; created codes the odd ones from 20,001.
void WriteTables(const fs::path& folder) {
  std::string oblx = "CODE|TABLE|LOW|HIGH|OUTPUT|INDICATOR|RULE\n";
  for (int a = 0; a < 8000; a += 2) {
    const std::string code = CodeOf(a);
    const char* rule = a % 6 == 0 ? "3" : "";
    const char* indicator = a % 6 == 0 ? "0" : "";
    oblx += code + "|CD|" + CodeOf(a + 1) + "||" + CodeOf(20001 + a % 800) + "|" + indicator + "|" + rule + "\n";
    oblx += code + "|CD|" + CodeOf(a + 3) + "|" + CodeOf(a + 9) + "|" + CodeOf(a + 1) + "||\n";
    oblx += code + "|CM|" + CodeOf(a + 11) + "||" + CodeOf(a + 13) + "|" + indicator + "|" + rule + "\n";
    oblx += code + "|CM|" + CodeOf(a + 15) + "|" + CodeOf(a + 19) + "|" + CodeOf(a + 17) + "||\n";
  }
  for (int d = 8000; d < 12000; d += 2) {
    const std::string code = CodeOf(d);
    for (int k = 1; k <= 3; ++k) oblx += code + "|DE|" + CodeOf(d + 10 * k) + "|" + CodeOf(d + 10 * k + 5) + "|||\n";
    oblx += code + "|DE|" + CodeOf(d + 41) + "|||0|2\n";
  }
  Build("OBLXTAB.2KX", oblx, folder);
  std::string conv = "CODE|REPLACEMENT\n";
  for (int c = 20001; c < 20801; c += 2) conv += CodeOf(c) + "|" + CodeOf(c + 1000) + "\n";
  Build("CONV.2KX", conv, folder);
}

// `count` .OIN records of 2 to 8 codes on lines 1 to 3 and Part II, drawn so that about a third of
// the records meet a linkage or a deletion.
std::string MakeOin(size_t count) {
  std::mt19937 rng(20310704);
  std::string out;
  out.reserve(count * 308);
  for (size_t r = 0; r < count; ++r) {
    std::string record(306, ' ');
    char id[40];
    std::snprintf(id, sizeof id, "2003AD%06zu10042100700000000", r % 999999 + 1);
    record.replace(0, 29, id);
    record.replace(37, 4, "1010");
    record[41] = 'N';
    const int items = 2 + static_cast<int>(rng() % 7);
    std::vector<std::string> codes;
    const int base = static_cast<int>(rng() % 4000) * 2;
    for (int i = 0; i < items; ++i) {
      const unsigned pick = rng() % 10;
      int code;
      if (pick < 2) code = base + 1 + static_cast<int>(rng() % 20);  // a partner of the first code
      else if (pick < 3) code = 8000 + static_cast<int>(rng() % 4050);  // deletion codes and partners
      else if (pick < 4) code = 20001 + static_cast<int>(rng() % 800);  // created codes
      else code = 12000 + static_cast<int>(rng() % 8000);  // in no table
      codes.push_back(i == 0 ? CodeOf(base) : CodeOf(code));
    }
    record.replace(50, 5, Fit(codes[rng() % codes.size()], 5));
    for (int i = 0; i < items; ++i) {
      const int line = i == items - 1 ? 6 : 1 + i / 3;
      const int position = i == items - 1 ? 1 : 1 + i % 3;
      const std::string item = std::to_string(line) + std::to_string(position) + Fit(codes[static_cast<size_t>(i)], 5) + " ";
      record.replace(55 + 8 * static_cast<size_t>(i), 8, item);
    }
    record.replace(215, 5, "YNU97");
    record.replace(233, 30, Fit("DR FICTIONAL", 30));
    record.replace(276, 30, Fit("STATE SPECIFIC", 30));
    out += record;
    out += "\r\n";
  }
  return out;
}

// Reads the input line by line and writes one .OBX-sized record per line, renamed when complete.
double Baseline(const fs::path& input, const fs::path& output) {
  const auto start = Clock::now();
  quil::LineReader in(input);
  AtomicFile out(output);
  plox::bench::Require(out.Open());
  std::string line;
  std::string record(409, ' ');
  record[407] = '\r';
  record[408] = '\n';
  size_t lines = 0;
  while (in.Next(line)) {
    std::memcpy(record.data(), line.data(), std::min<size_t>(line.size(), 306));
    plox::bench::Require(out.Write(record));
    ++lines;
  }
  plox::bench::Require(out.Commit());
  const double seconds = Seconds(start);
  if (lines == 0) std::fprintf(stderr, "baseline read nothing\n");
  return seconds;
}

double Stage(const fs::path& folder, const fs::path& tables, const std::string& batch) {
  quil::SetRunFileNames((folder / (batch + ".QIN")).string(), tables.string() + "/");
  const auto start = Clock::now();
  const int result = quil::RunOblonix(false);
  const double seconds = Seconds(start);
  if (result != 1 || !quil::LastStageOutcome().WorkedToEnd()) std::fprintf(stderr, "the stage did not finish\n");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  const size_t records = static_cast<size_t>(options.Number("--records", 100000));
  const bench::RunFolder folder(options);
  const fs::path tables = folder / "Tables";
  fs::create_directories(tables);
  const bench::PrintedMessages quiet;

  WriteTables(tables);
  const std::string once = MakeOin(records);
  plox::bench::Require(WriteFileAtomically(folder / "BENCH01.OIN", once));
  plox::bench::Require(WriteFileAtomically(folder / "BENCH02.OIN", once + MakeOin(records)));

  double base = 1e30, stage = 1e30, twice = 1e30;
  for (int run = 0; run < 5; ++run) {
    base = std::min(base, Baseline(folder / "BENCH01.OIN", folder / "BASELINE.OBX"));
    stage = std::min(stage, Stage(folder.path(), tables, "BENCH01"));
    twice = std::min(twice, Stage(folder.path(), tables, "BENCH02"));
  }
  const double n = static_cast<double>(records);
  std::printf("OBLONIX stage      %10.0f records/s (%zu records in %.3f s)\n", n / stage, records, stage);
  std::printf("read and write     %10.0f records/s (the same input, the same .OBX bytes)\n", n / base);
  std::printf("ratio              %10.2f of the baseline's speed\n", base / stage);
  std::printf("twice the batch    %10.3f s, %.2f times the time (goal: at most 2.1)\n", twice, twice / stage);
  std::printf("goal: at least 50,000 records/s: %s\n", n / stage >= 50000 ? "met" : "missed");
  return 0;
}
