// The query filter's code grids and ranges over arbitrary records and values: the first two
// bytes give the operator and the split between the values and the record. A grid never holds
// more than eight codes of five characters a row; a value that is not a letter and up to four
// digits is refused; "Begins With" finds exactly the codes that begin with the value, "Equals"
// the value itself, and "Between" only codes inside the range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "coding/frontend/clsQuilFilter.h"
#include "fuzz/fuzz_support.h"

using namespace plox::quil;

namespace {
void CheckGrid(const TFilterCodeGrid& grid, const TCodeRange& range) {
  bool any = false;
  for (size_t row = 0; row < 6; ++row) {
    FUZZ_REQUIRE(grid.counts[row] >= 0 && grid.counts[row] <= 8);
    for (int cell = 0; cell < grid.counts[row]; ++cell) {
      const std::string& code = grid.cells[row][static_cast<size_t>(cell)];
      FUZZ_REQUIRE(code.size() <= 5);
      const bool match = range.Matches(code);
      any = any || match;
      if (range.op == kBeginsWith) FUZZ_REQUIRE(match == (!code.empty() && code.starts_with(range.low)));
      if (range.op == kEquals) FUZZ_REQUIRE(match == (code == range.low));
      if (range.op == kBetween && match && !range.high.empty()) FUZZ_REQUIRE(range.low <= code && code <= range.high);
    }
  }
  FUZZ_REQUIRE(any == GridMatches(grid, range));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int op = 1 + data[0] % 3;
  const size_t split = std::min<size_t>(size - 2, data[1] % 16);
  const std::string values(reinterpret_cast<const char*>(data + 2), split);
  const std::string record(reinterpret_cast<const char*>(data + 2 + split), size - 2 - split);
  const size_t half = values.size() / 2;
  TCodeRange range;
  range.op = static_cast<FilterOperator>(op);
  const bool lowOk = FilterValue(values.substr(0, half), range.low);
  const bool highOk = FilterValue(values.substr(half), range.high);
  for (const std::string* v : {&range.low, &range.high}) {
    if (v == &range.low ? !lowOk : !highOk) continue;
    FUZZ_REQUIRE(v->size() <= 5);
    for (size_t i = 0; i < v->size(); ++i) {
      const char c = (*v)[i];
      FUZZ_REQUIRE((c >= '0' && c <= '9') || (i == 0 && c >= 'A' && c <= 'Z'));
    }
  }
  if (!lowOk || !highOk || range.low.empty()) return 0;
  CheckGrid(QinCodeGrid(record), range);
  CheckGrid(ObxCodeGrid(record), range);
  return 0;
}
