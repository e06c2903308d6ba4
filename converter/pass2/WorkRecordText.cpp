// The readable account of a converted work record.
#include "converter/pass2/WorkRecordText.h"

#include <cstdio>

#include "converter/pass2/WorkRecord.h"

namespace plox::vorel200 {

namespace {

// Builds one character per flag in the numeric order of the enumerators, so position i of the text
// belongs to the flag whose value is i.
template <typename Name, size_t N>
std::string FlagText(const TFlagSet<Name, N>& set) {
  std::string s;
  for (size_t i = 0; i < N; ++i) s += set.Get(static_cast<Name>(i));
  return s;
}

}  // namespace

std::string DescribeWorkRecord(const TWorkRecord& rec) {
  std::string out;
  char buf[64];
  for (int line = 1; line <= kLastGridLine; ++line) {
    std::string row;
    for (int term = 1; term <= kLastGridLine; ++term) {
      if (rec.entities.At(line, term).Empty()) continue;
      // snprintf cuts a piece that would overrun the 64-byte buffer and still ends it with a null.
      std::snprintf(buf, sizeof buf, " T%02d %s #%d d%s", term, rec.entities.At(line, term).text.c_str(),
                    rec.entryIndex.At(line, term), rec.durations.At(line, term).code.c_str());
      row += buf;
    }
    std::snprintf(buf, sizeof buf, "L%02d (%d terms):", line, rec.TermsOn(line));
    // A line also appears when its cells and its term count disagree, such as a count of 2 with no
    // filled cell.
    if (!row.empty() || rec.TermsOn(line) != 0) out += buf + row + "\n";
  }
  // Entries count from 1.
  for (int n = 1; n <= rec.entries.Count(); ++n) {
    std::snprintf(buf, sizeof buf, "E%d ", n);
    out += buf + rec.entries.At(n).columns.Str() + "\n";
  }
  out += "flags " + FlagText(rec.flags) + " rhd " + FlagText(rec.rhdFlags) + " cancer " + FlagText(rec.cancerFlags) +
         "\n";
  return out;
}

}  // namespace plox::vorel200
