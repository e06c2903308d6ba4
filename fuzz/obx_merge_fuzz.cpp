// The merge of .OBX records over arbitrary files: the input is split into files at each byte 0
// and into lines at LF. Whatever the records hold, no year, state and certificate (a record's
// first 12 characters, in any letter case) of an input is lost, the result is in the merge's order,
// and every record of the result is a record of an input.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "coding/frontend/clsObxMerge.h"
#include "fuzz/fuzz_support.h"

namespace {
std::string Key(const std::string& line) {
  std::string key = line.substr(0, 12);
  for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return key;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::vector<std::string>> files(1);
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0') {
      if (!line.empty()) files.back().push_back(line);
      line.clear();
      files.emplace_back();
    } else if (c == '\n') {
      if (!line.empty()) files.back().push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) files.back().push_back(line);

  const plox::quil::TMergedList merged = plox::quil::MergeRecords(files);
  std::set<std::string> keys, inputs;
  for (const std::string& r : merged) keys.insert(Key(r));
  for (const auto& file : files) {
    for (const std::string& r : file) {
      FUZZ_REQUIRE(keys.count(Key(r)) == 1);
      inputs.insert(r);
    }
  }
  const plox::quil::TCaseInsensitiveLess less;
  const std::string* previous = nullptr;
  for (const std::string& r : merged) {
    FUZZ_REQUIRE(inputs.count(r) == 1);
    if (previous != nullptr) FUZZ_REQUIRE(!less(r, *previous));
    previous = &r;
  }
  return 0;
}
