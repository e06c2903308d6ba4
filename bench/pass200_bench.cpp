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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/tables/FixedTable.h"
#include "converter/pass2/ConvertRecord.h"
#include "converter/pass2/Pass200Run.h"

namespace fs = std::filesystem;
using namespace plox;
using namespace plox::vorel200;
using plox::bench::Seconds;

namespace {

constexpr int kErnCount = 200000;
constexpr int kFirstErn = 100000;

// Codes of the generated conversion table: diseases, and every tenth an accident E-code.
std::string Code(int n) {
  char code[8];
  std::snprintf(code, sizeof code, "%c%02d%d", "ABCDEIJKN"[n % 9], n % 100, n % 10);
  return code;
}
std::string ECode(int n) {
  char code[8];
  std::snprintf(code, sizeof code, "%c%02d", "VWX"[n % 3], n % 100);
  return code;
}

bool WriteCvtern(const fs::path& folder) {
  std::string text =
      "ERN|CODE1|CODE2|CODE3|FLAGS1|FLAGS2|FLAGS3|FLAGS4|FLAGS5|FLAGS6|LATECLASS|TRAUMACLASS|DRUGCLASS|COLUMN174|"
      "MALE|NEWBORN|INFANT|CONGAGE|CHILD|SHORTDUR|LONGDUR|CONGENITAL|LATEEFFECT|TRAUMATIC|RHDTABLE|TOXIC|"
      "THERAPYPOISON|CARRIED1|CARRIED2|CARRIED3|CARRIED4\n";
  text += "999999|R99|||00000000|00000000|00000000|00000000|00000000|00000000|0|0|0|0|||||||||||||||||\n";
  for (int n = 0; n < kErnCount; ++n) {
    const bool external = n % 10 == 9;
    text += std::to_string(kFirstErn + n) + "|" + (external ? ECode(n) : Code(n)) + "|" + (external ? "S720" : "") + "||" +
            (external ? "01000000|10000000" : "00000000|00000000") + "|00000000|" + (external ? "00000000" : "01000000") +
            "|00000000|00000000|0|0|0|0|||||||||||||||||\n";
  }
  std::string bytes;
  const RowReadResult result = BuildFixedTableFromText(*FindFixedTableLayout("CVTERN.2K8"), text, "CVTERN.2K8", bytes);
  return result.status == RowReadResult::kRead && WriteFileAtomically(folder / "CVTERN.2K8", bytes);
}

bool WriteEccvtin(const fs::path& folder) {
  std::string text = "ECODE|SUICIDE|HOMICIDE|UNDETERMINED|LATEEFFECT|NCODE|ALTERNATIVE\n";
  for (char letter : {'V', 'W', 'X'})
    for (int n = 0; n < 100; ++n) {
      char code[8];
      std::snprintf(code, sizeof code, "%c%02d", letter, n);
      text += std::string(code) + "|X80|Y30|Y34|Y86|T149|0\n";
    }
  std::string bytes;
  const RowReadResult result = BuildFixedTableFromText(*FindFixedTableLayout("ECCVTIN.W99"), text, "ECCVTIN.W99", bytes);
  return result.status == RowReadResult::kRead && WriteFileAtomically(folder / "ECCVTIN.W99", bytes);
}

// One .2IN record of 430 characters with `terms` terms on lines 1, 2, ... (two to a line).
std::string Record(size_t n, std::mt19937& random) {
  std::string line(kPass200InputLength, ' ');
  auto put = [&](size_t column, std::string_view value) { line.replace(column, value.size(), value); };
  char text[32];
  std::snprintf(text, sizeof text, "2003AD%06zu10001001", n % 1000000);
  put(0, text);
  put(29, "10100115M1065");
  put(43, std::string(150, '0'));
  put(193, std::string(105, '0'));
  put(301, "N");
  put(357, std::string(24, '0'));
  const int terms = 3 + static_cast<int>(random() % 4);
  int counts[13] = {};
  int lastLine = 0;
  for (int t = 0; t < terms; ++t) {
    const int lineNo = 1 + t / 2;
    const int ern = kFirstErn + static_cast<int>(random() % kErnCount);
    std::snprintf(text, sizeof text, "%02d%02d%06d", lineNo, ++counts[lineNo], ern);
    put(43 + 10 * static_cast<size_t>(t), text);
    lastLine = lineNo;
  }
  for (int l = 1; l <= 12; ++l) {
    std::snprintf(text, sizeof text, "%02d", counts[l]);
    put(357 + 2 * static_cast<size_t>(l - 1), text);
  }
  std::snprintf(text, sizeof text, "%02d%02d", lastLine, lastLine);
  put(381, text);
  put(387, "0");
  return line;
}

bool WriteInput(const fs::path& path, size_t records) {
  std::mt19937 random(11);
  std::string bytes;
  bytes.reserve(records * 432);
  for (size_t n = 0; n < records; ++n) bytes += Record(n + 1, random) + "\r\n";
  return WriteFileAtomically(path, bytes);
}

// The second pass over `input`: seconds.
double RunPass(const fs::path& folder, const fs::path& input) {
  TSecondPassNames names;
  names.batchName = input.stem().string();
  names.pass1Output = input;
  names.dataFolder = folder;
  names.tableFolder = folder;
  TSecondPass pass(&ConvertRecord);
  const auto start = std::chrono::steady_clock::now();
  const bool ran = pass.Run(names);
  const double seconds = Seconds(start);
  if (!ran) std::fprintf(stderr, "the second pass failed\n");
  return seconds;
}

// Reads the .2IN lines and writes as many 261-character lines: seconds.
double RunBaseline(const fs::path& folder, const fs::path& input) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* in = std::fopen(input.c_str(), "rb");
  AtomicFile out(folder / "BASELINE.QIN");
  if (in == nullptr || !out.Open()) return 0;
  char line[440];
  std::string record(kQinLength, ' ');
  record += "\r\n";
  while (std::fgets(line, sizeof line, in) != nullptr) {
    if (line[0] == '\r' || line[0] == '\n') continue;
    record.replace(0, 12, line, 12);
    out.Write(record);
  }
  std::fclose(in);
  out.Commit();
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  const size_t certs = static_cast<size_t>(options.Number("--certs", 100000));
  const bench::RunFolder work(options);
  const fs::path& folder = work.path();
  const bench::PrintedMessages quiet;

  if (!WriteCvtern(folder) || !WriteEccvtin(folder) || !WriteInput(folder / "BENCH01.2IN", certs) ||
      !WriteInput(folder / "BENCH02.2IN", certs * 2)) {
    std::fprintf(stderr, "the tables or the input could not be made in %s\n", folder.c_str());
    return 1;
  }

  double pass = 1e30, baseline = 1e30, pass2 = 1e30;
  for (int i = 0; i < 3; ++i) {
    pass = std::min(pass, RunPass(folder, folder / "BENCH01.2IN"));
    baseline = std::min(baseline, RunBaseline(folder, folder / "BENCH01.2IN"));
    pass2 = std::min(pass2, RunPass(folder, folder / "BENCH02.2IN"));
  }
  const double records = static_cast<double>(certs);
  std::printf("second pass:        %10.0f records/s (%zu records, %.3f s)\n", records / pass, certs, pass);
  std::printf("read and write:     %10.0f records/s (%.3f s)\n", records / baseline, baseline);
  std::printf("ratio (pass / read and write speed): %.3f\n", baseline / pass);
  std::printf("twice the records:  %.3f s, %.2f times the time (goal: at most 2.1)\n", pass2, pass2 / pass);
  std::printf("goal of 50,000 records/s: %s\n", records / pass >= 50000 ? "met" : "missed");
  return 0;
}
