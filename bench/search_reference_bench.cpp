// A check of the position search rather than a measure: the cause lines of generated certificates
// (the two kinds of search_check_bench) on the synthetic dictionary of the Process All benchmark,
// each standardized into one position and searched two ways, as the engine searches (its small
// searches taking their candidates in turn, the larger ones walked as a tree that rules
// candidates out) and with every search walked so, against the reference that tries every
// candidate in turn (entry/literal/position_search_reference.h). Term and entity number must be
// the same for every line and way. Prints the lines that differ and the counts; exits 1 when any
// differs.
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
    // As the engine searches, and walked on every search.
    TermText term[2];
    EntityNumber ern[2];
    for (int way = 0; way < 2; ++way) {
      TokenArray mine = tokens;
      set_search_word_checks_from(way == 0 ? -1.0 : 0.0);
      lookup_position(mine, term[way], ern[way], -1, 0, 0);
      set_search_word_checks_from(-1);
      // A search stopped by its time bound answers with the best so far, which no reference has.
      if (last_position_search().timedOut) {
        ++timedOut;
        return;
      }
    }
    if (last_position_search().candidates > 0) ++searched;
    TokenArray theirs = tokens;
    TermText wantTerm;
    EntityNumber wantErn;
    testing_support::reference_position_search(theirs, wantTerm, wantErn, 0);
    if (wantErn != kNotFoundErn) ++found;
    for (int way = 0; way < 2; ++way) {
      if (term[way].View() == wantTerm.View() && ern[way].View() == wantErn.View()) continue;
      if (++differ <= 10)
        std::printf("differs (%s): %s\n  search:    %s %s\n  reference: %s %s\n", way == 0 ? "as the engine" : "walked",
                    text.c_str(), ern[way].Str().c_str(), term[way].Str().c_str(), wantErn.Str().c_str(),
                    wantTerm.Str().c_str());
    }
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
