// A check of the position search rather than a measure: certificates coded on the synthetic
// dictionary of the Process All benchmark three ways, with every search walked as a tree that
// rules candidates out by the ends of the keys and by their lengths (as the engine walks its
// larger searches), as the engine runs (its small searches taking their candidates in turn), and
// with every search taking its candidates in turn (which the tests hold against trying every
// candidate in turn). Each
// certificate's coded entity string and flags must come out the same every way. Prints the
// certificates that differ and the processor time of each way; exits 1 when any differs.
//
//   search_check_bench [--certs N] [--terms N]
//
// Defaults: 20,000 certificates of each of two kinds (many optional words before conditions of
// several words; the harder batch of Process All), 200,000 dictionary terms.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/process_all_data.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "entry/literal/TProcess.h"
#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/position_lookup.h"

namespace fs = std::filesystem;
using namespace plox;

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  const size_t certs = static_cast<size_t>(options.Number("--certs", 20000));
  const size_t terms = static_cast<size_t>(options.Number("--terms", 200000));
  TestFolder temp;
  const fs::path tables = temp.path() / "tables";
  const bench::PrintedMessages messages;
  if (!bench_data::OpenSyntheticDictionary(tables, terms)) return 1;
  TVorelFile::SetHeaderStateLookup({true, tables.string()});
  std::printf("dictionary: %zu BBD terms\n", table_row_count(DictTable::BBD));
  current_header_copy.dataYear = "2009";
  current_header_copy.alphaState = "ZA";
  current_header_copy.lot = "0042";

  struct Way {
    const char* name;
    double wordChecksFrom;
  };
  const Way ways[] = {{"large path on every search", 0.0}, {"as the engine runs", -1.0}, {"small path on every search", 1e300}};
  using Batch = std::function<void(size_t, uint32_t, const std::function<void(const CertRecord&)>&)>;
  const std::pair<const char*, Batch> batches[] = {
      {"many optional words", [](size_t n, uint32_t seed, const std::function<void(const CertRecord&)>& use) {
         bench_data::ForEachLongSearchCertificate(n, seed, use);
       }},
      {"harder typical", [](size_t n, uint32_t seed, const std::function<void(const CertRecord&)>& use) {
         bench_data::ForEachTypicalCertificate(n, seed, use, true);
       }},
  };
  bool allSame = true;
  for (const auto& [title, batch] : batches) {
    double cpu[3] = {0, 0, 0};
    size_t differ[3] = {0, 0, 0};
    size_t coded = 0;
    batch(certs, 63, [&](const CertRecord& r) {
      std::string out[3];
      for (int w = 0; w < 3; ++w) {
        set_search_word_checks_from(ways[w].wordChecksFrom);
        TProcess coder;
        work_record = r;
        const double start = bench::CpuSeconds();
        coder.ProcessRecord(nullptr, nullptr, false, false, kProcessAll);
        cpu[w] += bench::CpuSeconds() - start;
        out[w] = std::string(work_record.codedEntity.View()) + " | " + std::to_string(work_record.flags);
      }
      ++coded;
      for (int w = 0; w < 2; ++w) {
        if (out[w] == out[2]) continue;
        if (++differ[w] <= 5)
          std::printf("differs (%s): %s\n  %s\n  small path: %s\n", ways[w].name, r.certNumber.c_str(), out[w].c_str(),
                      out[2].c_str());
      }
    });
    set_search_word_checks_from(-1);
    std::printf("%s: %zu certificates; differ from the small path: %zu with the large path on every search, "
                "%zu as the engine runs; cpu %.2f s, %.2f s, %.2f s (small path)\n",
                title, coded, differ[0], differ[1], cpu[0], cpu[1], cpu[2]);
    allSame = allSame && differ[0] == 0 && differ[1] == 0;
  }
  close_dictionary_tables();
  return allSame ? 0 : 1;
}
