// The merge of .OBX files (File > Merge Multiple OBLONIX Files): 20 files of 10,000 records of
// one state, each later file holding half of the certificates of the one before it and half new
// ones, merged through the command with its picker, its result written and checked. The
// baseline reads the same files line by line and writes the same bytes as the merge's result in
// the same run. Prints the ratio (merge time / baseline time; goal: at most 3).
//
//   build/bench/obx_merge_bench [--files N] [--records N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "coding/engine/text_lines.h"
#include "coding/frontend/clsObxMerge.h"
#include "coding/frontend/clsQuil.h"
#include "common/base/FakeSharedDialogs.h"
#include "common/base/SharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/dialogs/clsVorelMergeFiles.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::string Record(int certificate, int file) {
  char head[32];
  std::snprintf(head, sizeof head, "2010AD%06d", certificate);
  std::string line(head);
  line += std::string(407 - line.size(), static_cast<char>('A' + file % 26));
  return line;
}

// The baseline: every line of the files read, the result's bytes written once.
double Baseline(const std::vector<fs::path>& files, const fs::path& target, const std::string& bytes) {
  const Clock::time_point t0 = Clock::now();
  size_t lines = 0;
  std::string line;
  for (const fs::path& f : files) {
    quil::LineReader reader(f);
    while (reader.Next(line)) ++lines;
  }
  AtomicFile out(target);
  if (!out.Open() || !out.Write(bytes) || !out.Commit() || lines == 0) std::fprintf(stderr, "baseline failed\n");
  return Seconds(t0);
}

}  // namespace

int main(int argc, char** argv) {
  int fileCount = 20, records = 10000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--files") == 0) fileCount = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--records") == 0) records = std::atoi(argv[i + 1]);
  }
  TestFolder temp;
  const fs::path program = temp.path() / "prog", data = temp.path() / "data", tables = temp.path() / "tables";
  for (const fs::path& f : {program, data, tables}) fs::create_directories(f);
  BatchUserDialogs quiet([](const std::string&) {});
  ScopedUserDialogs scoped(quiet);
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared(shared);
  SetMergeFilesDlgFactory([] { return std::make_unique<TBatchMergeFilesDlg>(); });
  plox::bench::Require(WriteFileAtomically(program / "PLOX2003.INI", "[Quil]\r\nDataPath=" + data.string() + "\r\nTablePath=" +
                                                    tables.string() + "\r\nAutoOpenLastFileOpened=false\r\n"));
  plox::bench::Require(WriteFileAtomically(tables / "TABA.2KX", ""));
  plox::bench::Require(WriteFileAtomically(tables / "States03.txt", "AD0160Aldermoor\r\n"));

  std::vector<fs::path> files;
  for (int f = 0; f < fileCount; ++f) {
    std::string text;
    text.reserve(static_cast<size_t>(records) * 409);
    const int first = 1 + f * records / 2;
    for (int n = 0; n < records; ++n) text += Record(first + n, f) + "\r\n";
    char name[32];
    std::snprintf(name, sizeof name, "AD%05d.OBX", f);
    files.push_back(data / name);
    plox::bench::Require(WriteFileAtomically(files.back(), text));
  }

  double bestMerge = 1e9, bestBaseline = 1e9;
  std::string result;
  for (int round = 0; round < 3; ++round) {
    std::error_code ec;
    fs::remove(data / "MERGED1.OBX", ec);
    fs::remove(data / "MERGED1.ESQ", ec);
    quil::TQuil controller(program);
    shared.newFileAnswers.push_back({mrOk, "MERGED1"});
    const Clock::time_point t0 = Clock::now();
    quil::TObxMerge merge(controller);
    merge.Run();
    bestMerge = std::min(bestMerge, Seconds(t0));
    if (!merge.Done().written || !ReadWholeFile(data / "MERGED1.OBX", result)) {
      std::fprintf(stderr, "the merge did not write its file\n");
      return 1;
    }
    bestBaseline = std::min(bestBaseline, Baseline(files, temp.path() / "BASELINE.OBX", result));
  }
  SetMergeFilesDlgFactory({});
  const size_t lines = static_cast<size_t>(std::count(result.begin(), result.end(), '\n'));
  std::printf("baseline (read the files, write the result's bytes): %.3f s\n", bestBaseline);
  std::printf("merge of %d files of %d records into %zu records:   %.3f s\n", fileCount, records, lines, bestMerge);
  std::printf("ratio (merge time / baseline time): %.2f (goal: at most 3)\n", bestMerge / bestBaseline);
  return 0;
}
