// A check of the position search rather than a measure: the cause lines of generated certificates
// (the two kinds of search_check_bench) on the synthetic dictionary of the Process All benchmark,
// each standardized into one position and searched with every search ruling candidates out as a
// search of more than 4096 candidates does, against the reference that tries every candidate in
// turn (entry/literal/position_search_reference.h). Term and entity number must be the same for
// every line. Prints the lines that differ and the counts; exits 1 when any differs.
//
//   search_reference_bench [--certs N] [--terms N]
//
// Defaults: 20,000 certificates of each kind, 200,000 dictionary terms (about a minute).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "bench/process_all_data.h"
#include "common/platform/test_folder.h"
#include "entry/literal/access.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/position_lookup.h"
#include "entry/literal/position_search_reference.h"
#include "entry/literal/token_stage.h"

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

  long lines = 0, searched = 0, found = 0, timedOut = 0, differ = 0;
  auto check = [&](const std::string& text) {
    if (text.empty()) return;
    work_record.Clear();
    reset_certificate_standardization();
    TokenArray tokens;
    int32_t count = 0;
    standardize_tokens(text, tokens, count);
    ++lines;
    TokenArray mine = tokens;
    TokenArray theirs = tokens;
    TermText term, wantTerm;
    EntityNumber ern, wantErn;
    set_search_word_checks_from(0.0);  // the large path on every search
    lookup_position(mine, term, ern, -1, 0, 0);
    set_search_word_checks_from(-1);
    // A search stopped by its time bound answers with the best so far, which no reference has.
    if (last_position_search().timedOut) {
      ++timedOut;
      return;
    }
    if (last_position_search().candidates > 0) ++searched;
    testing_support::reference_position_search(theirs, wantTerm, wantErn, 0);
    if (wantErn != kNotFoundErn) ++found;
    if (term.View() == wantTerm.View() && ern.View() == wantErn.View()) return;
    if (++differ <= 10)
      std::printf("differs: %s\n  search:    %s %s\n  reference: %s %s\n", text.c_str(), ern.Str().c_str(),
                  term.Str().c_str(), wantErn.Str().c_str(), wantTerm.Str().c_str());
  };
  const auto start = std::chrono::steady_clock::now();
  bench_data::ForEachLongSearchCertificate(certs, 63, [&](const CertRecord& r) {
    for (const auto& line : r.lines) check(std::string(line.text.View()));
  });
  bench_data::ForEachTypicalCertificate(
      certs, 63, [&](const CertRecord& r) {
        for (const auto& line : r.lines) check(std::string(line.text.View()));
      },
      true);
  std::printf("%ld lines, %ld searched, %ld found by the reference, %ld stopped by the time bound, %ld differ (%.0f s)\n",
              lines, searched, found, timedOut, differ,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  close_dictionary_tables();
  return differ == 0 ? 0 : 1;
}
