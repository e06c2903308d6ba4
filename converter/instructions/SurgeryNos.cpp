// The SURGERY NOS step, the first of every record's table logic: the RHD table test that decides
// whether the rheumatic heart disease step runs, the term SURGERY NOS added at the end of Part II
// when the certificate gives a surgery date but no term of the record is a surgery, and the two
// flags that start the surgery step.
#include <algorithm>

#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/Surgery.h"

namespace plox::vorel200 {

namespace {

using R = RhdFlag;

// The pairs of flags of the RHD table test: the rule number and its test.
bool RhdRuleHolds(const TFlagSet<RhdFlag, kRhdFlagCount>& f, int rule) {
  const auto on = [&f](std::initializer_list<RhdFlag> any) {
    return std::any_of(any.begin(), any.end(), [&f](RhdFlag flag) { return f.IsSet(flag); });
  };
  const bool list03or05orMitral = on({R::kList03, R::kList05, R::kMitralStenosis});
  const bool fever = on({R::k079322Part1, R::k079322Part2, R::k079319Part1, R::k079319Part2});
  switch (rule) {
    case 1: return on({R::k080348Present}) && on({R::kList05});
    case 2: return on({R::k079322Part1, R::k079319Part1}) && list03or05orMitral;
    case 3: return on({R::k079322Part2, R::k079319Part2}) && list03or05orMitral;
    case 4: return on({R::kList03}) && on({R::kList05, R::kMitralStenosis});
    case 5: return on({R::k079317Part1, R::k079317Part2}) && on({R::kList03, R::kList05});
    case 6: return on({R::kList06Part1}) && (fever || on({R::k079317Part1, R::k079317Part2}));
    case 7: return list03or05orMitral && on({R::kList7A, R::kList7B, R::kList7C});
    case 8: return on({R::kList09}) && (on({R::kList05}) || fever);
    case 9: return on({R::kList11}) && on({R::kList10});
    case 10: return on({R::kList05});
    case 11: return on({R::kList13}) && on({R::kList12});
    case 12: return on({R::kList04}) && on({R::kList08Part1});
    case 13: return on({R::kList10}) && on({R::kMitralStenosis});
    default: return false;
  }
}

constexpr int kRhdRuleCount = 13;

// Adds SURGERY NOS as the last term of line 10. A full line 10 takes no further term: nothing is
// added and the record is rejected with reason 9.
void AddSurgeryNos(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const int term = rec.lastLine >= kFirstPart2Line ? rec.TermsOn(kFirstPart2Line) + 1 : 1;
  if (term > kLastGridLine) {
    WriteRejectReason(p, 9);
    return;
  }
  rec.currentLine = kFirstPart2Line;
  rec.currentTerm = term;
  rec.SetTermsOn(kFirstPart2Line, rec.TermsOn(kFirstPart2Line) + 1);
  ++rec.termTotal;
  if (rec.lastLine < kFirstPart2Line) rec.lastLine = kFirstPart2Line;
  TEntityCell cell;
  cell.Set(kSurgeryNosNumber, '0');
  rec.entities.Set(kFirstPart2Line, term, cell);
  rec.entryIndex.Set(kFirstPart2Line, term, ReselectRecode(p, kSurgeryNosNumber));
  WriteMessage200(p, "SURGERY NOS ENTERED AS LAST ENTRY IN PART II");
  rec.surgeryCount = 1;
}

}  // namespace

bool IsSurgeryNosNumber(std::string_view ern) {
  return std::find(kSurgeryNosNumbers.begin(), kSurgeryNosNumbers.end(), ern) != kSurgeryNosNumbers.end();
}

int RhdTableRule(const TWorkRecord& rec) {
  for (int rule = 1; rule <= kRhdRuleCount; ++rule)
    if (RhdRuleHolds(rec.rhdFlags, rule)) return rule;
  return 0;
}

int CheckSurgeryNos(TPass200& p) {
  TWorkRecord& rec = p.rec;
  rec.rhdFlags.Set(RhdFlag::kTablePossible, RhdTableRule(rec) != 0 ? '1' : '0');

  const bool surgeryDate = rec.header.surgeryDate.View().substr(0, 6).find_first_not_of(' ') != std::string_view::npos;
  const bool onlyCancerTerm = rec.termTotal == 1 && rec.cancerFlags.IsSet(CancerFlag::kCancerOnRecord);
  if (surgeryDate && rec.surgeryCount == 0 && !onlyCancerTerm) AddSurgeryNos(p);

  if (rec.postOperativeCount != 0) rec.flags.Set(kPostOperativeFlag);
  if (rec.surgeryCount != 0) rec.flags.Set(kSurgeryFlag);
  if (rec.postOperativeCount >= 2 || rec.surgeryCount >= 2) WriteRejectReason(p, 5);
  return 1;
}

}  // namespace plox::vorel200
