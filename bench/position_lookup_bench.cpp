// The position look-up of typical cause-line positions (found whole, found by the search, refused,
// unknown) against a dictionary of 100,000 terms, compared in the same run with the plain term
// look-up of the same phrases (the least work a position needs). Prints both times per position
// and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/position_lookup.h"
#include "entry/literal/token.h"
#include "bench/bench_ratio.h"

namespace {

constexpr size_t kFillerTerms = 100000;

struct Word {
  const char* word;
  int category;
  int attributes;
};

// Fictional words and terms in the layout of the dictionary tables.
constexpr Word kWords[] = {
    {"ACUTE", 1, 1},      {"CHRONIC", 1, 1},     {"SEVERE", 2, 1},    {"LEFT", 2, 1},       {"CONGESTIVE", 2, 1},
    {"MYOCARDIAL", 5, 0}, {"HEART", 5, 0},       {"CARDIAC", 5, 4},   {"LUNG", 5, 1024},    {"HIP", 5, 0},
    {"RENAL", 5, 4},      {"INFARCTION", 7, 0},  {"FAILURE", 7, 0},   {"PNEUMONIA", 7, 0},  {"FRACTURE", 7, 8},
    {"CANCER", 8, 0},     {"SEPSIS", 7, 0},
};
const char* const kTerms[][3] = {
    {"113872", "0", "ACUTEMYOCARDIALINFARCTION"}, {"102311", "0", "CONGESTIVEHEARTFAILURE"},
    {"102310", "0", "HEARTFAILURE"},              {"093870", "0", "PNEUMONIA"},
    {"094200", "5", "LUNGCANCER"},                {"905010", "9", "HIPFRACTURE"},
    {"110300", "0", "RENALFAILURE"},              {"110200", "0", "SEPSIS"},
};
// The positions, their words in the order of their categories as the preparation leaves them.
const std::vector<std::vector<const char*>> kPositions = {
    {"ACUTE", "MYOCARDIAL", "INFARCTION"},  // found whole
    {"CONGESTIVE", "HEART", "FAILURE"},     // found whole
    {"PNEUMONIA"},                          // found whole
    {"SEVERE", "PNEUMONIA"},                // optional word left out
    {"CARDIAC", "FAILURE"},                 // synonym
    {"LEFT", "LUNG", "CANCER"},             // found without LEFT, refused
    {"HIP", "FRACTURES"},                   // singular form
    {"ACUTE", "RENAL", "FAILURE"},          // optional word left out
};

std::string RandomKey(std::mt19937& rng) {
  std::uniform_int_distribution<int> length(6, 40);
  std::uniform_int_distribution<int> letter(0, 25);
  std::string key(static_cast<size_t>(length(rng)), 'A');
  for (char& c : key) c = static_cast<char>('A' + letter(rng));
  return key;
}

std::vector<plox::TokenArray>& Positions() {
  static std::vector<plox::TokenArray> positions;
  return positions;
}

void Setup() {
  auto source = std::make_shared<plox::MemoryRowSource>();
  std::vector<std::vector<std::string>> bbd;
  for (const auto& t : kTerms) bbd.push_back({t[0], t[1], "0", t[2]});
  std::mt19937 rng(20240701);
  for (size_t i = 0; i < kFillerTerms; ++i) bbd.push_back({"200000", "0", "0", "Q" + RandomKey(rng)});
  source->SetRows(plox::DictTable::BBD, std::move(bbd));
  std::vector<std::vector<std::string>> dict;
  for (const Word& w : kWords) {
    std::string key = w.word;
    while (key.size() < 3) key.push_back('_');
    dict.push_back({key, w.word, std::to_string(w.category), std::to_string(w.attributes), "0", "0"});
  }
  source->SetRows(plox::DictTable::DICT, std::move(dict));
  source->SetRows(plox::DictTable::THESAUR, {{"CARDIAC#S", "HEART", "0", "0", "0", "0"},
                                             {"RENAL#S", "KIDNEY", "0", "0", "0", "0"}});
  source->SetRows(plox::DictTable::ERN, {});
  source->SetRows(plox::DictTable::EXT_ERN, {});
  source->SetRows(plox::DictTable::RULEDATA, {});
  plox::set_dictionary_row_source(source);
  plox::close_dictionary_tables();
  plox::open_dictionary_tables();

  for (const auto& words : kPositions) {
    plox::TokenArray t;
    plox::clear_tokens(t);
    int n = 0;
    for (const char* w : words) {
      plox::Token& tok = t[static_cast<size_t>(n++)];
      tok.word = w;
      if (plox::lookup_by_kind(tok, ' ') != 1) {
        tok.word = w;
        tok.category = 7;
      }
    }
    Positions().push_back(t);
  }
}

void BM_PositionLookup(benchmark::State& state) {
  size_t i = 0;
  size_t found = 0;
  for (auto _ : state) {
    plox::TokenArray t = Positions()[i++ % Positions().size()];
    plox::TermText term;
    plox::EntityNumber ern;
    plox::lookup_position(t, term, ern, -1, 0, 0);
    found += ern != plox::kNotFoundErn ? 1 : 0;
    benchmark::DoNotOptimize(ern);
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

void BM_WholePhraseOnly(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    const plox::TokenArray& t = Positions()[i++ % Positions().size()];
    std::string text;
    for (int k = 0; k < plox::kTokenCount && t[k].category != -1; ++k) {
      text.append(t[k].word.View());
      text.push_back(' ');
    }
    plox::FixedText<plox::kPhraseWidth> phrase(text);
    plox::FixedText<6> ern;
    std::string attribute;
    plox::LookupTerm(phrase, ern, attribute);
    benchmark::DoNotOptimize(ern);
  }
}

BENCHMARK(BM_WholePhraseOnly)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PositionLookup)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup();
  plox::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double r = reporter.Ratio("BM_PositionLookup", "BM_WholePhraseOnly"); r > 0)
    std::printf("position look-up / whole-phrase look-up time per position: %.2f\n", r);
  benchmark::Shutdown();
  return 0;
}
