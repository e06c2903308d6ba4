// The benchmarks' common reporter: it keeps each benchmark's time per iteration (the median when
// the benchmark runs repetitions, else its single run) so that main can print the ratio of a
// measured benchmark to the baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace plox::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median || (r.run_type == Run::RT_Iteration && !times_.count(r.run_name.function_name)))
        times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The time per iteration of a benchmark by its function name; 0 when it did not run.
  double Time(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }

  // measured / baseline, or 0 when either did not run.
  double Ratio(const std::string& measured, const std::string& baseline) const {
    const double m = Time(measured);
    const double b = Time(baseline);
    return m > 0 && b > 0 ? m / b : 0;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace plox::bench
