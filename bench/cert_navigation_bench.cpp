// PgDn without changes in the certificate form through a batch of 100,000 certificates, against
// the least work a move needs: TVorelFile::Seek of the shown certificate and Next, over the same
// table in the same run. Prints moves per second of both and their ratio (goal: one key within
// 50 times the baseline).
//
//   cert_navigation_bench [--certs N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_ratio.h"
#include "bench/bench_support.h"
#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "entry/certificate/FakeCertHost.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/literal/engine_state.h"

namespace {

using namespace plox;

size_t certificateCount = 100000;

std::string Number(size_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06zu", n);
  return text;
}

// The batch, its host and the entry form shown on its first certificate.
struct World {
  TestFolder folder;
  BatchUserDialogs dialogs{[](const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); }};
  ScopedUserDialogs scoped{dialogs};
  cert_testing::FakeCertHost host{folder.path()};
  std::unique_ptr<TEditBrowseCert> form;

  World() {
    current_header_copy.dataYear = "2003";
    current_header_copy.alphaState = "ZA";
    if (!host.OpenBatch("NAVBATC.DBF", true)) std::abort();
    for (size_t n = 1; n <= certificateCount; ++n) {
      CertRecord r;
      r.certNumber = Number(n);
      r.sex = n % 2 == 0 ? "F" : "M";
      r.dateOfDeath = "05/14/2003";
      r.age = "67";
      r.ageUnit = "YEARS";
      r.lines[0].text = "ACUTE MYOCARDIAL INFARCTION";
      r.lines[1].text = "CORONARY ARTERY DISEASE";
      r.lines[0].duration = "2 HOURS";
      r.certifier = "PHYSICIAN";
      if (host.main->Append(r) != 0) std::abort();
      // Some certificates carry additional information.
      if (n % 1000 == 0 && host.ai->Append(r) != 0) std::abort();
    }
    if (host.main->Flush() != 0) std::abort();
    if (host.ai->Flush() != 0) std::abort();
    form = std::make_unique<TEditBrowseCert>(host);
    host.entryForm = form.get();
    form->SetEditMode(*host.main);
    form->ShowNonBlocking();
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// PgDn on the form; at the last certificate the form goes back to the first, outside the time.
void BM_PageDown(benchmark::State& state) {
  World& w = TheWorld();
  TEditBrowseCert& form = *w.form;
  const std::string last = Number(certificateCount);
  for (auto _ : state) {
    if (form.Text(kCertVal) == last) {
      state.PauseTiming();
      form.KeyDown(vk::Prior, ShiftState{false, false, true});
      state.ResumeTiming();
    }
    form.KeyDown(vk::Next);
  }
  if (form.Closed()) state.SkipWithError("the form closed");
}
BENCHMARK(BM_PageDown)->MinTime(2.0);

// Seek of the current certificate and Next, on the same table.
void BM_SeekAndNext(benchmark::State& state) {
  World& w = TheWorld();
  TVorelFile& file = *w.host.main;
  CertRecord record;
  file.First(record);
  std::string number = record.certNumber.Str();
  for (auto _ : state) {
    file.Seek(record, number);
    if (file.Next(record) != 0) file.First(record);
    number = record.certNumber.Str();
  }
}
BENCHMARK(BM_SeekAndNext)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  plox::bench::TakeCountOption(argc, argv, "--certs", certificateCount);
  benchmark::Initialize(&argc, argv);
  TheWorld();  // the batch is built before timing starts
  plox::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double key = reporter.Time("BM_PageDown");
  const double baseline = reporter.Time("BM_SeekAndNext");
  if (key > 0 && baseline > 0) {
    // Times are in nanoseconds per move.
    std::printf("PgDn %10.0f moves/s, Seek + Next %10.0f moves/s over %zu certificates: %.1f times the baseline "
                "(goal: at most 50)\n",
                1e9 / key, 1e9 / baseline, certificateCount, key / baseline);
  }
  benchmark::Shutdown();
  return 0;
}
