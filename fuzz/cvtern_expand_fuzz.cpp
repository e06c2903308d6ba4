// Reader: converter/pass2/ConversionEntry.cpp
// Any bytes as a conversion-table record of either set, expanded into a conversion entry: the
// first byte picks the set and the record is padded or cut to its size. The entry always has
// all 175 columns, its flag columns hold only '0' or '1', and when the expansion refuses the
// record (a number that does not fit six digits) it says so and leaves the entry as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/Pass200.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace plox::vorel200;

struct Setup {
  plox::fuzzing::SilentDialogs dialogs;
  plox::ScopedUserDialogs scoped{dialogs};
  TPass200 pass;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

bool IsFlag(char c) { return c == '0' || c == '1'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Setup& s = TheSetup();
  const bool twoK8 = (data[0] & 1U) != 0;
  std::string record(reinterpret_cast<const char*>(data + 1), size - 1);
  record.resize(twoK8 ? kCvtern2K8Size : kCvternW99Size, '\0');
  TConversionEntry e;
  e.columns = std::string_view("unchanged");
  const bool expanded = twoK8 ? ExpandCvternRecord2K8(s.pass, e, record) : ExpandCvternRecord(s.pass, e, record);
  if (!expanded) {
    if (e.columns.View() != "unchanged") std::abort();
    return 0;
  }
  const std::string_view columns = e.columns.View();
  if (columns.size() != kEntryLength) std::abort();
  for (size_t c : {entry::kECode, entry::kSurgery, entry::kFemaleOnly, entry::kNewbornSelector, entry::kCongenital,
                   entry::kDisease, entry::kRhdList04, entry::kLateEffectECode, entry::kExposure, entry::kCarried128})
    if (!IsFlag(columns[c])) std::abort();
  for (size_t c = entry::kErn; c < entry::kNumberWidth; ++c)
    if (columns[c] < '0' || columns[c] > '9') std::abort();
  return 0;
}
