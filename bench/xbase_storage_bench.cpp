// Storage speed of the xBase engine on a batch of 100,000 certificates, each figure a ratio
// against a baseline measured in the same run:
//   - a full scan reading every field and memo (code4optimize on), against reading the table's
//     and memo file's bytes with read(2);
//   - appending 100,000 rows with their memos, against writing the same bytes with fwrite and
//     syncing the memo file once, as the engine's close does.
// Goals: the scan at half of the raw read's throughput or better, the append at 0.7 of fwrite's
// or better. Both sides run in each iteration, the first of them alternating. Both ratios are
// benchmark counters and are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_testing.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long kRows = 100000;
constexpr int kTemplates = 997;  // distinct row contents, cycled

const char* const kWords[] = {"ACUTE", "MYOCARDIAL", "INFARCTION", "CHRONIC", "OBSTRUCTIVE",
                              "PULMONARY", "DISEASE", "PNEUMONIA", "SEPSIS", "RENAL", "FAILURE",
                              "HYPERTENSION", "DIABETES", "MELLITUS", "CARCINOMA", "OF", "LUNG",
                              "METASTATIC", "CEREBROVASCULAR", "ACCIDENT", "CARDIAC", "ARREST",
                              "ATHEROSCLEROTIC", "HEART", "CONGESTIVE", "DUE", "TO", "BLUNT",
                              "FORCE", "INJURIES", "FALL", "FROM", "LADDER", "HOME", "FARMER"};

std::string Phrase(std::mt19937& rng, size_t minLen, size_t maxLen) {
  const size_t want = minLen + (maxLen > minLen ? rng() % (maxLen - minLen + 1) : 0);
  std::string s;
  while (s.size() < want) {
    if (!s.empty()) s += ' ';
    s += kWords[rng() % std::size(kWords)];
  }
  s.resize(want);
  return s;
}

struct Fixture {
  plox::TestFolder temp;
  fs::path folder = temp.path();
  std::vector<xbase::Field4Info> layout = xbase::testing::CertificateFields();
  std::vector<std::vector<std::string>> rows;  // kTemplates rows of 39 values
  fs::path scanName;
  uint64_t scanBytes = 0;
  // The fwrite baseline: per template the record image and its memo blocks as stored.
  std::string emptyHeader;
  std::vector<std::string> recordImages;
  std::vector<std::string> memoImages;

  Fixture() {
    std::mt19937 rng(1234);
    for (int t = 0; t < kTemplates; ++t) {
      std::vector<std::string> v;
      for (const xbase::Field4Info& f : layout) {
        const std::string name = f.name;
        if (f.type == 'N') {
          v.push_back(std::to_string(rng() % 70000));
        } else if (f.type == 'L') {
          v.push_back(rng() % 5 == 0 ? "T" : "F");
        } else if (name == "DESCR_LIN1") {
          v.push_back(Phrase(rng, 20, 120));
        } else if (name == "DESCR_LIN5") {
          v.push_back(rng() % 2 ? Phrase(rng, 10, 200) : "");
        } else if (name == "DESCR_LIN2" || name == "DESCR_LIN3") {
          v.push_back(Phrase(rng, 10, 120));
        } else if (name == "DESCR_LIN4" || name == "INJ_DESCR") {
          v.push_back(rng() % 3 == 0 ? Phrase(rng, 10, 250) : "");
        } else if (name == "IND" || name == "OCC") {
          v.push_back(Phrase(rng, 5, 60));
        } else if (name == "VRL100") {
          v.push_back(Phrase(rng, 60, 360));
        } else if (name == "PLAC_OF_IN" || name == "CERTIFIER" || name == "TRANS_INJ") {
          v.push_back(Phrase(rng, 0, static_cast<size_t>(f.len - 1)));
        } else if (name.rfind("DURATION", 0) == 0) {
          v.push_back(std::to_string(rng() % 90) + " YEARS");
        } else if (name.rfind("D_OF", 0) == 0) {
          v.push_back("03/14/2024");
        } else {
          v.push_back(std::string(static_cast<size_t>(f.len - 1), static_cast<char>('A' + rng() % 26)));
        }
      }
      rows.push_back(std::move(v));
    }
    scanName = folder / "SCAN";
    scanBytes = AppendAll(scanName);
    BuildBaselineImages();
  }

  // Creates the table and appends kRows rows; answers the bytes of both files.
  uint64_t AppendAll(const fs::path& name) {
    xbase::Code4 c;
    c.optimize = 1;
    c.optimizeWrite = 1;
    c.exclusive = 1;
    c.safety = 0;
    xbase::Data4* d = xbase::d4create(c, name.string(), layout);
    if (d == nullptr) std::abort();
    xbase::code4optAll(c);
    std::vector<xbase::Field4*> fields;
    for (int j = 1; j <= xbase::d4numFields(d); ++j) fields.push_back(xbase::d4fieldJ(d, j));
    xbase::Field4* cert = xbase::d4field(d, "CERT_NMB");
    char number[16];
    for (long r = 0; r < kRows; ++r) {
      const std::vector<std::string>& v = rows[static_cast<size_t>(r % kTemplates)];
      xbase::d4appendStart(d, 0);
      xbase::d4blank(d);
      for (size_t j = 0; j < fields.size(); ++j) {
        if (layout[j].type == 'M') {
          xbase::f4memoAssign(fields[j], v[j]);
        } else {
          xbase::f4assign(fields[j], v[j]);
        }
      }
      std::snprintf(number, sizeof number, "%06ld", r + 1);
      xbase::f4assign(cert, number);
      xbase::d4append(d);
    }
    if (xbase::d4close(d) != 0) std::abort();
    const fs::path dbf = name.string() + ".DBF";
    const fs::path fpt = name.string() + ".FPT";
    return fs::file_size(dbf) + fs::file_size(fpt);
  }

  void BuildBaselineImages() {
    // The rows of the scan table for the first templates, as the engine stored them.
    xbase::Code4 c;
    c.readOnly = 1;
    xbase::Data4* d = xbase::d4open(c, scanName.string());
    const std::string dbf = xbase::testing::FileBytes(scanName.string() + ".DBF");
    const size_t headerLen = static_cast<unsigned char>(dbf[8]) | (static_cast<unsigned char>(dbf[9]) << 8);
    const size_t recLen = static_cast<unsigned char>(dbf[10]) | (static_cast<unsigned char>(dbf[11]) << 8);
    emptyHeader = dbf.substr(0, headerLen);
    for (long r = 0; r < kTemplates; ++r) {
      recordImages.push_back(dbf.substr(headerLen + static_cast<size_t>(r) * recLen, recLen));
      std::string blocks;
      xbase::d4go(d, r + 1);
      for (int j = 1; j <= xbase::d4numFields(d); ++j) {
        xbase::Field4* f = xbase::d4fieldJ(d, j);
        if (xbase::f4type(f) != 'M') continue;
        const std::string text = xbase::f4memoStr(f);
        if (text.empty()) continue;
        std::string block(8, '\0');
        block[3] = 1;
        block[4] = static_cast<char>(text.size() >> 24);
        block[5] = static_cast<char>((text.size() >> 16) & 0xFF);
        block[6] = static_cast<char>((text.size() >> 8) & 0xFF);
        block[7] = static_cast<char>(text.size() & 0xFF);
        block += text;
        block.resize((block.size() + 63) / 64 * 64, '\0');
        blocks += block;
      }
      memoImages.push_back(blocks);
    }
    xbase::d4close(d);
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Reads both files whole with read(2) into a buffer kept between runs.
uint64_t RawRead(const fs::path& name) {
  static std::vector<char> buffer(1 << 20);
  uint64_t total = 0;
  for (const char* kind : {".DBF", ".FPT"}) {
    const int fd = ::open((name.string() + kind).c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n <= 0) break;
      total += static_cast<uint64_t>(n);
      benchmark::DoNotOptimize(buffer.data());
    }
    ::close(fd);
  }
  return total;
}

// Opens the table with buffering, reads every field and memo of every row (as views, or as
// copies through f4str and f4memoStr), closes it.
uint64_t EngineScan(const fs::path& name, bool copies) {
  xbase::Code4 c;
  c.optimize = 1;
  c.optimizeWrite = 1;
  c.exclusive = 1;
  xbase::Data4* d = xbase::d4open(c, name.string());
  if (d == nullptr) std::abort();
  xbase::code4optAll(c);
  std::vector<xbase::Field4*> fields;
  std::vector<bool> memo;
  for (int j = 1; j <= xbase::d4numFields(d); ++j) {
    fields.push_back(xbase::d4fieldJ(d, j));
    memo.push_back(xbase::f4type(fields.back()) == 'M');
  }
  uint64_t seen = 0;
  for (int rc = xbase::d4top(d); rc == 0; rc = xbase::d4skip(d, 1)) {
    if (copies) {
      for (size_t j = 0; j < fields.size(); ++j) {
        const std::string value = memo[j] ? xbase::f4memoStr(fields[j]) : xbase::f4str(fields[j]);
        seen += value.size();
      }
    } else {
      for (xbase::Field4* f : fields) {
        const std::string_view value = xbase::f4view(f);
        seen += value.size() + static_cast<unsigned char>(value.empty() ? 0 : value[0]);
      }
    }
  }
  xbase::d4close(d);
  return seen;
}

// Writes the bytes of a 100,000-row table and its memo file row by row with fwrite. The memo
// file is synced once at the end, before the table file is closed, as the engine's close syncs
// its memo blocks before the last rows that point to them are written: the least the engine's
// side must do for its write order, so both sides put the memo file's bytes on the disk.
void FwriteAll(const fs::path& name) {
  const Fixture& f = Data();
  std::FILE* dbf = std::fopen((name.string() + ".DBF").c_str(), "wb");
  std::FILE* fpt = std::fopen((name.string() + ".FPT").c_str(), "wb");
  if (dbf == nullptr || fpt == nullptr) std::abort();
  std::fwrite(f.emptyHeader.data(), 1, f.emptyHeader.size(), dbf);
  static const char memoHeader[512] = {};
  std::fwrite(memoHeader, 1, sizeof memoHeader, fpt);
  std::string record;
  char number[16];
  for (long r = 0; r < kRows; ++r) {
    const size_t t = static_cast<size_t>(r % kTemplates);
    record = f.recordImages[t];
    std::snprintf(number, sizeof number, "%06ld", r + 1);
    std::memcpy(record.data() + 1 + 2 + 9 + 5, number, 6);
    std::fwrite(record.data(), 1, record.size(), dbf);
    std::fwrite(f.memoImages[t].data(), 1, f.memoImages[t].size(), fpt);
  }
  if (std::fflush(fpt) != 0 || ::fdatasync(::fileno(fpt)) != 0) std::abort();
  std::fputc(0x1A, dbf);
  std::fclose(dbf);
  std::fclose(fpt);
}

double g_scanRatio = 0;
double g_scanCopiesRatio = 0;
double g_appendRatio = 0;

// Runs the baseline and the engine's side once each and adds their times; the side that runs
// first alternates from one iteration to the next, so that neither always finds the caches (or
// the file system's write-back) in the state the other left. Answers the engine's time.
template <typename Baseline, typename Engine>
double TimeBothSides(long iteration, double& baselineTotal, double& engineTotal, Baseline baseline, Engine engine) {
  auto time = [](auto& side) {
    const Clock::time_point t0 = Clock::now();
    side();
    return Seconds(Clock::now() - t0);
  };
  double b = 0;
  double e = 0;
  if (iteration % 2 == 0) {
    b = time(baseline);
    e = time(engine);
  } else {
    e = time(engine);
    b = time(baseline);
  }
  baselineTotal += b;
  engineTotal += e;
  return e;
}

void Scan(benchmark::State& state, bool copies, double* ratio) {
  Fixture& f = Data();
  double raw = 0;
  double engine = 0;
  long iteration = 0;
  for (auto _ : state) {
    state.SetIterationTime(TimeBothSides(
        iteration++, raw, engine, [&] { benchmark::DoNotOptimize(RawRead(f.scanName)); },
        [&] { benchmark::DoNotOptimize(EngineScan(f.scanName, copies)); }));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.scanBytes));
  state.counters["rows"] = static_cast<double>(kRows);
  state.counters["raw_read_ms"] = 1000.0 * raw / static_cast<double>(state.iterations());
  state.counters["ratio_vs_raw_read"] = raw / engine;
  *ratio = raw / engine;
}

// The scan as the table layer reads rows: every field and memo without copies (f4view).
void BM_ScanEveryFieldAndMemo(benchmark::State& state) { Scan(state, false, &g_scanRatio); }
BENCHMARK(BM_ScanEveryFieldAndMemo)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same scan through f4str and f4memoStr, which copy every value into a new string.
void BM_ScanEveryFieldAndMemoCopied(benchmark::State& state) { Scan(state, true, &g_scanCopiesRatio); }
BENCHMARK(BM_ScanEveryFieldAndMemoCopied)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Append100000Rows(benchmark::State& state) {
  Fixture& f = Data();
  const fs::path engineName = f.folder / "APPEND";
  const fs::path fwriteName = f.folder / "FWRITE";
  double baseline = 0;
  double engine = 0;
  uint64_t bytes = 0;
  long iteration = 0;
  for (auto _ : state) {
    state.SetIterationTime(TimeBothSides(
        iteration++, baseline, engine, [&] { FwriteAll(fwriteName); }, [&] { bytes = f.AppendAll(engineName); }));
    state.PauseTiming();
    for (const fs::path& p : {engineName, fwriteName}) {
      fs::remove(p.string() + ".DBF");
      fs::remove(p.string() + ".FPT");
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["rows"] = static_cast<double>(kRows);
  state.counters["fwrite_ms"] = 1000.0 * baseline / static_cast<double>(state.iterations());
  state.counters["ratio_vs_fwrite"] = baseline / engine;
  g_appendRatio = baseline / engine;
}
BENCHMARK(BM_Append100000Rows)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("xbase storage: scan %.2f of raw read throughput (goal >= 0.5: %s; with copies %.2f), "
              "append %.2f of fwrite throughput (goal >= 0.7: %s)\n",
              g_scanRatio, g_scanRatio >= 0.5 ? "met" : "missed", g_scanCopiesRatio, g_appendRatio,
              g_appendRatio >= 0.7 ? "met" : "missed");
  return 0;
}
