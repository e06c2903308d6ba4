// Tools > Filter's engine (TUtilsVOREL::Filter: the count over the relation, then the copy into a
// new batch, the name and the header answered by script) over a batch of 100,000 certificates
// built in the run, for three conditions that each select about a tenth of it: Sex equal to a
// code, Cause of Death containing a word (five lines, three of them memos) and Age greater than a
// number of years. Each against the least work the same result needs: a walk of CERT_TAG with
// d4top/d4skip that tests the condition in C++ on the stored texts and copies each match with
// d4copyRow into a new table, in the same run. Prints the ratios (goal: each within 10 times its
// scan).
//
//   filter_bench [--certs N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_ratio.h"
#include "bench/bench_support.h"
#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/batch_files.h"
#include "common/platform/test_folder.h"
#include "common/tables/CertRecord.h"
#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"
#include "entry/tools/clsFilterExpression.h"
#include "entry/tools/clsToolHost.h"
#include "entry/tools/clsUtilsVorel.h"

namespace {

using namespace plox;

size_t certificateCount = 100000;

std::string Number(size_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06zu", n);
  return text;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The program around the engine: the new batch "opens" for its header, which the operator
// accepts as it stands.
class BenchToolHost : public IToolHost {
 public:
  explicit BenchToolHost(std::string data) : data_(std::move(data)) {}
  std::string DataPath() const override { return data_; }
  std::string TablePath() const override { return {}; }
  std::string CurrentFileName() const override { return {}; }
  bool FileIsOpen() const override { return false; }
  bool FileOpen(const std::string&, bool) override { return true; }
  bool FileClose() override { return true; }
  bool EditHeaderInformation(bool) override { return true; }
  HeaderRecord& HeaderCopy() override { return header_; }
  TVorelFile* MainFile() override { return nullptr; }
  TVorelFile* AIFile() override { return nullptr; }
  CertRecord& HandOverRecord() override { return record_; }
  int32_t AIBackgroundColor() const override { return 0; }
  bool BatchMode() const override { return true; }
  std::optional<std::filesystem::path> StateTablePath() const override { return std::nullopt; }
  bool ViewReportFile(const std::string&) override { return false; }
  IScanFormFactory* CertificateForms() override { return nullptr; }
  IScanSpeller* Speller() override { return nullptr; }
  LocalClock Clock() const override { return SystemLocalTime; }
  void UpdateCaption(const std::string&) override {}
  void SetMenuState(int) override {}
  bool ProcessingMultiple() const override { return false; }
  int MultiFileIndex() const override { return 0; }
  int MultiFileCount() const override { return 0; }

 private:
  std::string data_;
  HeaderRecord header_;
  CertRecord record_;
};

// The source batch: every tenth certificate of sex U, every tenth with SEPSIS on its third cause
// line (a memo), nine in a hundred older than 90 years; the rows written out of number order.
struct World {
  TestFolder folder;
  BatchUserDialogs dialogs{[](const std::string&) {}};  // the run's questions answered without a word
  ScopedUserDialogs scoped{dialogs};
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared{shared};
  BenchToolHost host{folder.path().string()};
  std::string source;

  World() {
    source = (folder.path() / "BENCH01").string();
    xbase::Code4 code;
    code.errorSink = [](int, const std::string& text) { std::fprintf(stderr, "engine: %s\n", text.c_str()); };
    xbase::code4optimize(code, 1);
    xbase::code4optimizeWrite(code, 1);
    OMNVOREL_TBL table;
    if (table.Open(code, source, true) != 0) std::abort();
    const char* sexes[] = {"U", "M", "F", "M", "F", "M", "F", "M", "F", "M"};
    for (size_t i = 0; i < certificateCount; ++i) {
      // Numbers from both ends toward the middle, so that the tag's order is not the file's.
      const size_t n = i % 2 == 0 ? i / 2 + 1 : certificateCount - i / 2;
      xbase::d4appendStart(table.data, 0);
      xbase::d4blank(table.data);
      xbase::f4assign(table.CERT_NMB, Number(n));
      xbase::f4assign(table.SEX, sexes[n % 10]);
      xbase::f4assign(table.AGE, "1" + Number(n % 100).substr(3));
      xbase::f4assign(table.D_OF_DEATH, "05/14/2003");
      xbase::f4assign(table.DESCR_LIN1, "ACUTE MYOCARDIAL INFARCTION");
      xbase::f4memoAssign(table.DESCR_LIN2, "CORONARY ARTERY DISEASE");
      xbase::f4memoAssign(table.DESCR_LIN3, n % 10 == 3 ? "SEPSIS FOLLOWING SURGERY" : "HYPERTENSION");
      xbase::f4memoAssign(table.DESCR_LIN4, "DIABETES MELLITUS");
      xbase::f4assign(table.DESCR_LIN5, "CHRONIC RENAL FAILURE");
      xbase::f4assign(table.DURATION1, "2 HOURS");
      xbase::f4assign(table.CERTIFIER, "PHYSICIAN");
      xbase::f4assign(table.INJ_TIME, "  :  ");
      if (xbase::d4append(table.data) != 0) std::abort();
    }
    if (table.Close() != 0) std::abort();
    if (!WriteFileAtomically(folder.path() / "BENCH01.HDR", "S01\r\n0042\r\n1\r\n2003\r\nZA\r\n3\r\n0\r\n")) std::abort();
  }

  void DeleteBatch(const std::string& name) {
    DeleteBatchFiles(folder.path(), name, BatchKinds({".DBF", ".CDX", ".FPT", ".HDR"}));
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// The plain readings of the stored texts for the scans.
double AgeDays(const std::string& age) {
  if (age.size() < 4) return 0;
  const double v = std::atoi(age.substr(1, 3).c_str());
  switch (age[0]) {
    case '0': case '1': return v * 365;
    case '2': return v * (365.0 / 12);
    case '3': return v * 7;
    case '4': return v;
    case '5': return v / 24;
    case '6': return v / 1440;
    case '9': return 72636;
    default: return 0;
  }
}

struct Condition {
  const char* parameter;
  const char* op;
  const char* value;
  const char* unit;
  // The scan's test of the current row.
  std::function<bool(OMNVOREL_TBL&)> test;
};

Condition SexCondition() {
  return {"Sex", kOperatorItems[0], "U", "", [](OMNVOREL_TBL& t) { return Trim(xbase::f4str(t.SEX)) == "U"; }};
}

Condition CauseCondition() {
  return {"Cause of Death", "Contains", "SEPSIS", "", [](OMNVOREL_TBL& t) {
            for (xbase::Field4* f : {t.DESCR_LIN1, t.DESCR_LIN2, t.DESCR_LIN3, t.DESCR_LIN4, t.DESCR_LIN5}) {
              if (xbase::f4str(f).find("SEPSIS") != std::string::npos) return true;
            }
            return false;
          }};
}

Condition AgeCondition() {
  return {"Age", kOperatorItems[2], "90", "Years",
          [](OMNVOREL_TBL& t) { return AgeDays(xbase::f4str(t.AGE)) > 90 * 365; }};
}

FilterExpression Built(const Condition& c) {
  FilterConditions conditions;
  conditions.dataYear = "2003";
  const std::string texts[4] = {c.parameter, c.op, c.value, c.unit};
  for (int i = 0; i < 4; ++i) {
    conditions.texts[static_cast<size_t>(i)] = texts[i];
    conditions.visible[static_cast<size_t>(i)] = i != 3 || std::string(c.parameter) == "Age";
  }
  const FilterBuild build = BuildFilterExpression(conditions);
  if (!build.ok) std::abort();
  return build.expression;
}

long LiveRows(const std::string& base) {
  xbase::Code4 code;
  OMNVOREL_TBL table;
  if (table.Open(code, base, true) != 0) return -1;
  const long count = xbase::d4recCount(table.data);
  table.Close();
  return count;
}

// The certificates each side wrote, by condition, so that main can tell whether both agree.
std::map<std::string, long> filterMatches, scanMatches;

void RunFilter(benchmark::State& state, const char* what, const Condition& condition) {
  World& w = TheWorld();
  const FilterExpression e = Built(condition);
  long made = 0;
  for (auto _ : state) {
    w.shared.newFileAnswers.push_back({mrOk, "FILTER1"});
    TUtilsVOREL utils(w.host);
    if (!utils.Filter(w.source + ".DBF", e.whole, e.row1, e.row2, e.row3, e.logic1, e.logic2, false)) {
      state.SkipWithError("the filter wrote no batch");
      break;
    }
    state.PauseTiming();
    made = LiveRows((w.folder.path() / "FILTER1").string());
    w.DeleteBatch("FILTER1");
    state.ResumeTiming();
  }
  state.counters["matches"] = static_cast<double>(made);
  filterMatches[what] = made;
}

void RunScan(benchmark::State& state, const char* what, const Condition& condition) {
  World& w = TheWorld();
  long made = 0;
  for (auto _ : state) {
    xbase::Code4 code;
    xbase::code4exclusive(code, 1);
    xbase::code4optimize(code, 1);
    xbase::code4optimizeWrite(code, 1);
    OMNVOREL_TBL source;
    OMNVOREL_TBL target;
    const std::string targetBase = (w.folder.path() / "SCAN001").string();
    if (source.Open(code, w.source, true) != 0 || target.Open(code, targetBase, true) != 0) {
      state.SkipWithError("the tables did not open");
      break;
    }
    xbase::code4optAll(code);
    xbase::d4tagSelect(source.data, source.CERT_TAG);
    for (int rc = xbase::d4top(source.data); rc == 0; rc = xbase::d4skip(source.data, 1)) {
      if (!condition.test(source)) continue;
      xbase::d4appendStart(target.data, 0);
      xbase::d4copyRow(target.data, source.data);
      xbase::d4append(target.data);
    }
    source.Close();
    target.Close();
    state.PauseTiming();
    made = LiveRows(targetBase);
    w.DeleteBatch("SCAN001");
    state.ResumeTiming();
  }
  state.counters["matches"] = static_cast<double>(made);
  scanMatches[what] = made;
}

void BM_FilterSex(benchmark::State& state) { RunFilter(state, "Sex", SexCondition()); }
void BM_ScanSex(benchmark::State& state) { RunScan(state, "Sex", SexCondition()); }
void BM_FilterCause(benchmark::State& state) { RunFilter(state, "Cause", CauseCondition()); }
void BM_ScanCause(benchmark::State& state) { RunScan(state, "Cause", CauseCondition()); }
void BM_FilterAge(benchmark::State& state) { RunFilter(state, "Age", AgeCondition()); }
void BM_ScanAge(benchmark::State& state) { RunScan(state, "Age", AgeCondition()); }
BENCHMARK(BM_FilterSex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanSex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterCause)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanCause)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterAge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanAge)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  plox::bench::TakeCountOption(argc, argv, "--certs", certificateCount);
  benchmark::Initialize(&argc, argv);
  TheWorld();  // the batch is built before timing starts
  plox::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* what : {"Sex", "Cause", "Age"}) {
    const double ratio = reporter.Ratio(std::string("BM_Filter") + what, std::string("BM_Scan") + what);
    if (ratio > 0) {
      std::printf("%-5s filter %8.1f ms, scan %8.1f ms over %zu certificates: %.1f times the scan (goal: at most 10)\n",
                  what, reporter.Time(std::string("BM_Filter") + what), reporter.Time(std::string("BM_Scan") + what),
                  certificateCount, ratio);
    }
    if (filterMatches[what] != scanMatches[what]) {
      std::printf("%-5s the filter wrote %ld certificates, the scan %ld\n", what, filterMatches[what], scanMatches[what]);
    }
  }
  benchmark::Shutdown();
  return 0;
}
