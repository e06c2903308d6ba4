// The cancer-list step: the chain of the list steps in its fixed order, the step for a record
// whose primary site is unknown, the list 11 step, and the pieces every list step shares.
#include "converter/instructions/CancerLists.h"
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/AnchorSteps.h"

namespace plox::vorel200 {

namespace {

constexpr std::string_view kSecondaryRule = "CA: NON-MET/RULED 2NDARY/MORPH TYPE 1991";

}  // namespace

// A cell's number in cancerIndex selects its slot in cancerEntries, and a number outside the range
// of cancerEntries is how a term without an entry shows. The pointer leads into the record itself,
// so a caller that clears the list number sees the change through it.
const TCancerEntry* CancerEntryAt(const TWorkRecord& rec, int line, int term) {
  const int n = rec.cancerIndex.At(line, term);
  return rec.cancerEntries.InRange(n) ? &rec.cancerEntries.At(n) : nullptr;
}

std::string_view CancerListText(const TCancerEntry& e) { return e.View().substr(cancer::kList, cancer::kListWidth); }

int CancerList(const TCancerEntry& e) {
  const std::string_view text = CancerListText(e);
  // Text that is not two digits counts as list 0, the same answer as a cleared "00". "07" gives 0
  // * 10 + 7 = 7, and "22" gives 22.
  if (text.size() != cancer::kListWidth || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return 0;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

bool HasSixMark(const TCancerEntry& e) { return e.At(cancer::kSixMark) == '1'; }

// Only the two list digits change. The entry stays, so CancerEntryAt still finds it, but
// CancerList now gives 0 and no TListSet takes the term. A cell without an entry is left alone.
void ClearCancerList(TWorkRecord& rec, int line, int term) {
  const int n = rec.cancerIndex.At(line, term);
  if (TCancerEntry* e = rec.cancerEntries.Mutable(n)) {
    e->SetAt(cancer::kList, '0');
    e->SetAt(cancer::kList + 1, '0');
  }
}

int ScanFirstLine(CancerScan scan) { return scan == CancerScan::kPart2 ? kFirstPart2Line : 1; }

int ScanLastLine(const TWorkRecord& rec, CancerScan scan) {
  return scan == CancerScan::kPart1 ? rec.lastPart1Line : rec.lastLine;
}

bool TListSet::Has(const TCancerEntry& e) const {
  const int list = CancerList(e);
  if (list == 0) return false;
  for (int l : lists) {
    // Unfilled places of the array are 0, so the first 0 ends a set with fewer than nine numbers.
    if (l == 0) break;
    // The .6 mark matters only for list 22 and only with plain22. A set of {12} takes 12 and 12.6
    // terms alike, while {19, 28, 22} with plain22 refuses a 22.6 term but still takes 19 and 28.
    if (l == list) return !(plain22 && list == 22 && HasSixMark(e));
  }
  return false;
}

void WriteCancerSubanchorLine(TPass200& p, int line, int term) {
  const TCancerEntry* e = CancerEntryAt(p.rec, line, term);
  WriteMessage200(p, {"     LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), " ENTITY REFERENCE NO.: ",
                      CellNumber(p.rec, line, term), " IS SUBANCHOR CODE FROM LIST ",
                      e != nullptr ? CancerListText(*e) : std::string_view("00")});
}

// The list number is not cleared here, so a later block whose set holds the same list takes the
// term again, with its messages and its rule count.
void ConvertToSecondary(TPass200& p, int line, int term) {
  SetCellStatus(p.rec, line, term, '3');
  WriteMessage200(p, {"     TERM# ", Digits2(term).View(), " ON LINE ", Digits2(line).View(),
                      " CONVERTED TO SECONDARY CODE "});
  CountRule(p, kSecondaryRule);
}

// The answer is a yes or no, not a number of terms: five converted terms still give 1. When
// nothing matches, the work line and term keep their former values.
int ConvertLists(TPass200& p, CancerScan scan, const TListSet& lists, bool subanchorLines) {
  TWorkRecord& rec = p.rec;
  int converted = 0;
  for (int line = ScanFirstLine(scan); line <= ScanLastLine(rec, scan); ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      const TCancerEntry* e = CancerEntryAt(rec, line, term);
      if (e == nullptr || !lists.Has(*e)) continue;
      rec.workLine = line;
      rec.workTerm = term;
      if (subanchorLines) WriteCancerSubanchorLine(p, line, term);
      ConvertToSecondary(p, line, term);
      converted = 1;
    }
  }
  return converted;
}

int RunListBlocks(TPass200& p, std::initializer_list<TListBlock> blocks) {
  int result = 0;
  for (const TListBlock& b : blocks) {
    if (b.guard != nullptr && !b.guard(p.rec)) continue;
    if (!b.header.empty()) WriteMessage200(p, b.header);
    // The header is already written at this point, so a block can name its lists and still convert
    // nothing. The first block of CheckList12 does so for a record with a single list 18 term.
    if (b.convertGuard != nullptr && !b.convertGuard(p.rec)) continue;
    if (ConvertLists(p, b.scan, b.lists, b.subanchorLines) == 1) result = 1;
  }
  return result;
}

// This asks the flags and counts, not the entries, so it can hold although the only such term has
// been cleared; ConvertLists then finds nothing and answers 0.
bool HasSecondaryLists(const TWorkRecord& rec) {
  return CancerFlagSet(rec, CancerFlag::kList12) || CancerFlagSet(rec, CancerFlag::kList12_6) ||
         rec.cancerCounts.list18 != 0 || CancerFlagSet(rec, CancerFlag::kList19Part1) ||
         CancerFlagSet(rec, CancerFlag::kList19Part2) || CancerFlagSet(rec, CancerFlag::kList29) ||
         rec.cancerCounts.list22 != 0;
}

int CheckCancerListSubanchors(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (rec.header.primarySiteUnknown != '1') return 0;
  static constexpr TListSet kLists{{12, 18, 19, 22, 28, 29, 30}};
  int converted = 0;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      const TCancerEntry* e = CancerEntryAt(rec, line, term);
      if (e == nullptr || !kLists.Has(*e)) continue;
      rec.workLine = line;
      rec.workTerm = term;
      WriteCancerSubanchorLine(p, line, term);
      // The conversion has to come before the '?' below, because it writes status '3' to the same
      // cell. The first term therefore ends with '?', and the later ones keep '3'.
      ConvertToSecondary(p, line, term);
      // The first of them marks the record's secondary of an unknown primary.
      if (converted == 0) SetCellStatus(rec, line, term, '?');
      converted = 1;
    }
  }
  return converted;
}

int CheckList11(TPass200& p) {
  if (!CancerFlagSet(p.rec, CancerFlag::kList11)) return 0;
  WriteMessage200(p, "   LIST11 ON RECORD");
  // With no list that gives way to list 11, the step leaves only its header line, and the answer 0
  // lets the chain go on.
  if (!HasSecondaryLists(p.rec)) return 0;
  return ConvertLists(p, CancerScan::kRecord, kSecondaryLists, true);
}

int CheckCancerLists(TPass200& p) {
  WriteMessage200(p, "   CANCERS ARE INVOLVED ON THIS RECORD");
  int result = 0;
  if (p.rec.header.primarySiteUnknown == '1') result = CheckCancerListSubanchors(p);
  if (CancerFlagSet(p.rec, CancerFlag::kList11)) result = CheckList11(p);
  // The order decides the outcome, because the first step that answers 1 keeps the later ones from
  // running. CheckList12_6, for example, must come before CheckList12 so that its "no conversion
  // required" answer can hold back the list 12 conversions.
  static constexpr std::array<int (*)(TPass200&), 17> kChain = {
      CheckList30, CheckList12_6, CheckList12, CheckList18, CheckList19, CheckList29, CheckList16, CheckList13, CheckList14,
      CheckList15, CheckList17,   CheckList22, CheckList26, CheckList28, CheckList23, CheckList24, CheckList25};
  for (auto step : kChain) {
    if (result != 0) break;
    result = step(p);
  }
  // The answer is 1 whether or not a step converted a term.
  return 1;
}

}  // namespace plox::vorel200
