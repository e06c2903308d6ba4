// The QUIL editor's writes over a file of 100,000 records: a record save with its swap copy (a
// field set, then the whole list to the swap copy) and the close of the QC editor (every record
// marked coded, the list saved over the edited file). The baseline writes the same bytes with
// WriteFileAtomically in the same run; the two sides alternate which runs first. Prints the
// ratios (goals: at most 1.2 for the record save, at most 1.5 for the close).
//
//   build/bench/quil_edit_files_bench [--records N] [--rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "coding/frontend/QuilIntervalDialog.h"
#include "coding/frontend/clsQuilEdit.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double Baseline(const fs::path& target, const std::string& bytes) {
  const Clock::time_point t0 = Clock::now();
  if (!WriteFileAtomically(target, bytes)) std::fprintf(stderr, "baseline failed\n");
  return Seconds(t0);
}

}  // namespace

int main(int argc, char** argv) {
  int records = 100000, rounds = 9;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--records") == 0) records = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  TestFolder temp;
  BatchUserDialogs quiet([](const std::string&) {});
  ScopedUserDialogs scoped(quiet);
  quil::SetIntervalDialogRunner(
      [](const quil::TIntervalDialogRequest&) { return quil::TIntervalDialogAnswer{"1", quil::IntervalClose::Enter}; });
  std::string text;
  text.reserve(static_cast<size_t>(records) * 263);
  for (int n = 0; n < records; ++n) {
    std::string line(261, ' ');
    char head[32];
    std::snprintf(head, sizeof head, "2010AD%06d", n + 1);
    line.replace(0, 12, head);
    line.replace(50, 14, "I219 J189*E119");
    line[43] = '0';
    line[260] = '.';
    text += line + "\r\n";
  }
  const fs::path file = temp.path() / "QCFILE.QIN";
  plox::bench::Require(WriteFileAtomically(file, text));
  quil::TQuilEdit edit(file.string(), quil::kEditQc);
  if (!edit.Loaded()) {
    std::fprintf(stderr, "the file did not load\n");
    return 1;
  }
  edit.GoTo(records / 2);

  double bestSave = 1e9, bestClose = 1e9, bestBaseline = 1e9;
  for (int round = 0; round < rounds; ++round) {
    const auto save = [&] {
      const Clock::time_point t0 = Clock::now();
      edit.SetUC(round % 2 ? "I219" : "J189");
      edit.WriteSwapFile();
      bestSave = std::min(bestSave, Seconds(t0));
    };
    const auto close = [&] {
      const Clock::time_point t0 = Clock::now();
      edit.MarkAllCoded();
      edit.SaveInputFile();
      bestClose = std::min(bestClose, Seconds(t0));
    };
    const std::string bytes = edit.ListBytes();
    if (round % 2 == 0) {
      bestBaseline = std::min(bestBaseline, Baseline(temp.path() / "BASELINE.QIN", bytes));
      save();
      close();
    } else {
      close();
      save();
      bestBaseline = std::min(bestBaseline, Baseline(temp.path() / "BASELINE.QIN", bytes));
    }
  }
  std::string saved;
  if (!ReadWholeFile(file, saved) || saved.size() != static_cast<size_t>(records) * 263) {
    std::fprintf(stderr, "the save did not write the list\n");
    return 1;
  }
  std::printf("baseline (WriteFileAtomically of the list's bytes): %.3f s\n", bestBaseline);
  std::printf("record save with its swap copy, %d records:        %.3f s\n", records, bestSave);
  std::printf("close of the QC editor (mark coded, save):          %.3f s\n", bestClose);
  std::printf("ratio record save / baseline: %.2f (goal: at most 1.2)\n", bestSave / bestBaseline);
  std::printf("ratio close / baseline:       %.2f (goal: at most 1.5)\n", bestClose / bestBaseline);
  quil::SetIntervalDialogRunner({});
  return 0;
}
