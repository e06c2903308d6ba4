// The standardization of typical cause lines (token stage, phrase rules, word rules, interval
// search) against the sample dictionary, with a baseline measured in the same run: the plain
// split of the same lines into words (no rewrites, no look-ups). Prints the ratio of the times per
// line and the lines per second, and what that makes for certificates of five lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entry/literal/access.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/token_stage.h"
#include "bench/bench_ratio.h"

namespace {

const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = {
      "ACUTE MYOCARDIAL INFARCTION",
      "CONGESTIVE HEART FAILURE, CHRONIC",
      "SEPSIS DUE TO PNEUMONIA",
      "METASTATIC CARCINOMA OF LUNG",
      "PNEUMONIA 3 WEEKS",
      "HIP FRACTURE DUE TO FALL AT HOME",
      "C.O.P.D.",
      "ASPIRATION PNEUMONIA, PROBABLE",
      "ATHEROSCLEROTIC CARDIOVASCULAR DISEASE",
      "SMALL BOWEL OBSTRUCTION SEC TO ADHESIONS",
      "HYPERTENSION AND DIABETES MELLITUS TYPE 2",
      "MULTIPLE GUNSHOT WOUNDS TO CHEST AND ABDOMEN",
      "COCAINE AND HEROIN TOXICITY",
      "END STAGE RENAL DISEASE ON DIALYSIS",
      "MOTOR VEHICLE ACCIDENT",
  };
  return lines;
}

void Setup() {
  plox::set_dictionary_row_source(std::make_shared<plox::TextTableRowSource>());
  // The sample tables of the source tree, beside this folder.
  plox::set_table_folder(std::filesystem::path(__FILE__).parent_path().parent_path() / "sample" / "tables");
  plox::open_dictionary_tables();
  plox::death_date_text = "01/09/2009";
  plox::work_record.dateOfDeath = "01/09/2009";
}

void BM_PlainSplit(benchmark::State& state) {
  const auto& lines = Lines();
  size_t i = 0;
  plox::TokenArray tokens;
  int32_t count = 0;
  for (auto _ : state) {
    plox::tokenize_plain(lines[i++ % lines.size()], tokens, count);
    benchmark::DoNotOptimize(count);
  }
}

void BM_StandardizeCauseLine(benchmark::State& state) {
  const auto& lines = Lines();
  size_t i = 0;
  plox::TokenArray tokens;
  for (auto _ : state) {
    plox::IntervalText interval;
    plox::standardize_cause_line(lines[i++ % lines.size()], tokens, interval, 0, 0);
    benchmark::DoNotOptimize(tokens);
  }
}

BENCHMARK(BM_PlainSplit)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StandardizeCauseLine)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup();
  plox::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double r = reporter.Ratio("BM_StandardizeCauseLine", "BM_PlainSplit"); r > 0) {
    // Times are in nanoseconds per line.
    const double linesPerSecond = 1e9 / reporter.Time("BM_StandardizeCauseLine");
    std::printf("standardization / plain split time per line: %.1f\n", r);
    std::printf("lines per second: %.0f, certificates of five lines per second: %.0f\n", linesPerSecond,
                linesPerSecond / 5);
  }
  plox::close_dictionary_tables();
  benchmark::Shutdown();
  return 0;
}
