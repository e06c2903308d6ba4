// Reader: coding/frontend/clsQuilFilter.cpp coding/frontend/QuilRecordLines.cpp
// The query filter's code grids and ranges over arbitrary records and values: the first two
// bytes give the operator and the split between the values and the record. A grid never holds
// more than eight codes of five characters a row; a value that is not a letter and up to four
// digits is refused; "Begins With" finds exactly the codes that begin with the value, "Equals"
// the value itself, and "Between" only codes inside the range. Then the filter form's search
// over the records as the input file of each area (bit 6 of byte 1: the index too, else a new
// file; bit 5: the result file exists and is replaced after Yes): a search that works writes
// exactly the records whose grid matches, each cut to its kind's width, in their order, their
// number the count it reports, and with the index one .QDX line a record; a search that stops
// leaves the input and an existing result as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "coding/frontend/QuilRecordLines.h"
#include "coding/frontend/clsQuilFilter.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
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

namespace fs = std::filesystem;

// The filter form's search over `records` as the input file of `area`.
void FileSearch(int area, int op, const std::string& low, const std::string& high, const std::string& records,
                uint8_t flags) {
  static plox::fuzzing::SilentDialogs yes(plox::mrYes);
  plox::ScopedUserDialogs scoped(yes);
  const fs::path folder = plox::fuzzing::FreshFolder("filter");
  const bool qin = area == kAreaQin;
  const fs::path input = folder / (qin ? "ABC1234.QIN" : "ABC1234.OBX");
  plox::fuzzing::WriteBytes(input, records);
  if (!qin) plox::fuzzing::WriteBytes(folder / "ABC1234.QIN", "");
  const fs::path output = folder / (qin ? "QUERY1.QIN" : "QUERY1.OBX");
  if ((flags & 0x20) != 0) plox::fuzzing::WriteBytes(output, "the earlier result\r\n");
  const std::string earlier = plox::FileBytes(output);

  TQuilFilter filter((folder / "ABC1234.QIN").string());
  filter.searchArea = area;
  filter.cbSearchArea1Change();
  filter.op = op;
  filter.cbOperator1Change();
  filter.value1 = low;
  filter.value2 = high;
  filter.listOnly = (flags & 0x40) != 0;
  filter.btnSearchClick();
  FUZZ_REQUIRE(plox::FileBytes(input) == records);

  std::string lowValue, highValue;
  const bool valid = !plox::trim(low).empty() && FilterValue(low, lowValue) && (op != kBetween || FilterValue(high, highValue));
  if (!valid) {
    FUZZ_REQUIRE(plox::FileBytes(output) == earlier);
    return;
  }
  TCodeRange range;
  range.op = static_cast<FilterOperator>(op);
  range.low = lowValue;
  range.high = highValue;
  std::string expected;
  int count = 0;
  plox::quil::LineReader reader;
  FUZZ_REQUIRE(reader.Open(input));
  std::string line;
  while (plox::quil::NextRecord(reader, line)) {
    if (!GridMatches(qin ? QinCodeGrid(line) : ObxCodeGrid(line), range)) continue;
    plox::quil::AppendRecordLine(expected, line, qin ? plox::quil::kQinRecordWidth : plox::quil::kObxRecordWidth);
    ++count;
  }
  FUZZ_REQUIRE(plox::FileBytes(output) == expected);
  FUZZ_REQUIRE(filter.LastCount() == count);
  if (filter.listOnly) {
    const std::string index = plox::FileBytes(folder / "ABC1234.QDX");
    FUZZ_REQUIRE(static_cast<int>(std::count(index.begin(), index.end(), '\n')) >= count);
  }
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
  for (int area : {kAreaQin, kAreaObx}) FileSearch(area, op, values.substr(0, half), values.substr(half), record, data[1]);
  if (!lowOk || !highOk || range.low.empty()) return 0;
  CheckGrid(QinCodeGrid(record), range);
  CheckGrid(ObxCodeGrid(record), range);
  return 0;
}
