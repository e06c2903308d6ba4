// Merge File Into Open File over generated batches, against the same Append and Update calls on
// the open batch's certificate table alone, in the same run. The open batch holds 50,000
// certificates, a third of them with additional-information records; the batch merged into it
// holds 50,000 more, half of them numbers the open batch has, a third with additional-information
// records. The merge copies the open batch's table files, writes into the copies (certificates
// added or rewritten, additional-information records added, rewritten or deleted, that table
// packed once), and swaps the copies in; the baseline reads the same certificates and adds or
// rewrites each in the open table. Prints certificates per second of both and their ratio
// (baseline time / merge time; goal: at least 0.5).
//
//   merge_bench [--certs N] [--keep FOLDER]
//
// Defaults: 50,000 certificates a batch, a temporary folder. Each side runs seven times on fresh
// copies of the open batch, alternating; the fastest run of each counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/process_all_data.h"
#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/ShellWindow.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;
using plox::bench::Seconds;

namespace {

constexpr const char* kHeader = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";
constexpr const char* kTableKinds[] = {".DBF", ".CDX", ".FPT", "A.DBF", "A.CDX", "A.FPT"};

std::string Number(size_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%06zu", n);
  return text;
}

// A batch of `count` certificates numbered from `first`, every third with an additional-
// information record.
bool MakeBatch(const fs::path& folder, const std::string& name, size_t first, size_t count, uint32_t seed) {
  std::vector<CertRecord> certs = bench_data::MakeTypicalCertificates(count, seed);
  xbase::Code4 code;
  TVorelFile main(code, name + ".DBF", folder, kMainFile);
  TVorelFile additional(code, name + "A.DBF", folder, kMainFile);
  if (!main.IsOpen() || !additional.IsOpen()) return false;
  for (size_t i = 0; i < certs.size(); ++i) {
    certs[i].certNumber = Number(first + i);
    if (main.Append(certs[i]) != 0) return false;
    if (i % 3 == 0) {
      CertRecord extra = certs[i];
      extra.lines[0].text = "ADDITIONAL INFORMATION " + Number(first + i);
      if (additional.Append(extra) != 0) return false;
    }
  }
  if (main.Flush() != 0) std::abort();
  if (additional.Flush() != 0) std::abort();
  return WriteFileAtomically(folder / (name + ".HDR"), kHeader);
}

// The open batch as it was made, copied over whatever a run left.
void FreshOpenBatch(const fs::path& templates, const fs::path& data) {
  for (const char* kind : kTableKinds) {
    const std::string file = std::string("OPENBAT") + kind;
    fs::copy_file(templates / file, data / file, fs::copy_options::overwrite_existing);
  }
  fs::copy_file(templates / "OPENBAT.HDR", data / "OPENBAT.HDR", fs::copy_options::overwrite_existing);
  for (const char* left : {"OPENBAT.MLF", "OPENBAT.EEL", "OPENBAT.ESQ"}) fs::remove(data / left);
}

// The baseline: each live certificate of the source added to the open table, or rewritten where
// its number is there.
double Baseline(const fs::path& data, size_t& merged) {
  const Clock::time_point t0 = Clock::now();
  xbase::Code4 code;
  TVorelFile open(code, "OPENBAT.DBF", data, kMainFile);
  TVorelFile source(code, data, kMainFile);
  source.Open("SRCBAT1.DBF");
  CertRecord record;
  source.SelectTag(1);
  merged = 0;
  source.First(record);
  for (bool more = source.Count(kCountLive) > 0; more; more = source.Next(record) == 0) {
    int rc = open.Append(record);
    if (rc == 2) rc = open.Update(record, record.certNumber.View());
    if (rc == 0) ++merged;
  }
  if (open.Flush() != 0) std::abort();
  if (open.Close() != 0) std::abort();
  if (source.Close() != 0) std::abort();
  return Seconds(t0);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  const size_t certs = static_cast<size_t>(options.Number("--certs", 50000));
  const bench::RunFolder work(options);
  const fs::path& folder = work.path();
  const fs::path program = folder / "prog", data = folder / "data", templates = folder / "templates",
                 tables = folder / "tables";
  for (const fs::path& f : {program, data, templates, tables}) fs::create_directories(f);
  // The built sample tables and a state table that knows the batches' state.
  for (const auto& entry : fs::directory_iterator(fs::path(PLOX_BINARY_DIR) / "sample" / "Tables")) {
    fs::copy_file(entry.path(), tables / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  plox::bench::Require(WriteFileAtomically(tables / "States03.txt", "ZA0151Zarland\r\n"));

  BatchUserDialogs quiet([](const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
  ScopedUserDialogs scoped(quiet);
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared(shared);
  set_dictionary_row_source(std::make_shared<TextTableRowSource>());
  plox::bench::Require(WriteFileAtomically(program / "PLOX2003.ini", "[OmniVOREL]\r\nDataPath=" + data.string() + "\r\nTablePath=" +
                                                    tables.string() +
                                                    "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
  TVorelFile::SetHeaderStateLookup({true, tables.string()});

  Clock::time_point t0 = Clock::now();
  if (!MakeBatch(templates, "OPENBAT", 1, certs, 42) || !MakeBatch(data, "SRCBAT1", certs / 2 + 1, certs, 7)) {
    std::fprintf(stderr, "cannot make the batches in %s\n", folder.c_str());
    return 1;
  }
  std::printf("batches: 2 x %zu certificates written in %.2f s\n", certs, Seconds(t0));

  TOmnVorel controller(program);
  TStateShellWindow window(controller);
  controller.AttachWindow(&window);

  double bestBaseline = 1e30, bestMerge = 1e30;
  size_t merged = 0;
  for (int run = 0; run < 7; ++run) {
    FreshOpenBatch(templates, data);
    bestBaseline = std::min(bestBaseline, Baseline(data, merged));

    FreshOpenBatch(templates, data);
    if (!controller.FileOpen((data / "OPENBAT.DBF").string(), true)) {
      std::fprintf(stderr, "cannot open the batch\n");
      return 1;
    }
    shared.openAnswers.push_back((data / "SRCBAT1.DBF").string());
    t0 = Clock::now();
    const bool done = controller.MergeFileIntoOpenFile();
    const double seconds = Seconds(t0);
    if (!done) {
      std::fprintf(stderr, "the merge did not complete\n");
      return 1;
    }
    bestMerge = std::min(bestMerge, seconds);
    controller.FileClose();
  }
  controller.AttachWindow(nullptr);

  {
    xbase::Code4 code;
    TVorelFile result(code, data, kMainFile);
    result.Open("OPENBAT.DBF");
    std::printf("open batch after the merge: %ld live certificates\n", result.Count(kCountLive));
  }
  std::printf("baseline (Append/Update on the open table): %zu certificates in %.3f s, %.0f per second\n", merged,
              bestBaseline, merged / bestBaseline);
  std::printf("Merge File Into Open File:                   %zu certificates in %.3f s, %.0f per second\n", certs,
              bestMerge, certs / bestMerge);
  std::printf("ratio (baseline time / merge time): %.2f (goal: at least 0.5)\n", bestBaseline / bestMerge);
  return 0;
}
