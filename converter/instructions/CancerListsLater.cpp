// The later list steps of the cancer-list chain: lists 16, 13, 14, 15, 17, 22, 26, 28, 23, 24 and
// 25, with the comparisons of two terms of one list on consecutive lines (same morphology: all
// 72 flag characters equal) and of two list 22 terms (same site: the first ten equal).
#include "converter/instructions/CancerLists.h"
#include "converter/instructions/InstructionPattern.h"

namespace plox::vorel200 {

namespace {

using R = const TWorkRecord&;

// SearchLowerLine counts this rule once for an anchor it converts, ConvertSameMorphology once for
// each matching term below the anchor.
constexpr std::string_view kSameTypeRule = "CA: NON-MET/MORPH TYPE DUE SAME TYPE/2NDARY";

std::string_view Flags(const TCancerEntry& e, size_t count) { return e.View().substr(cancer::kFlags, count); }

// The list numbers must be equal as well as the flags, so a list 13 term and a list 43 term with
// identical flags do not match.
bool SameMorphology(const TCancerEntry& a, const TCancerEntry& b) {
  return CancerList(a) == CancerList(b) && Flags(a, cancer::kFlagCount) == Flags(b, cancer::kFlagCount);
}

void WriteListAnchorLine(TPass200& p, int line, int term, const TCancerEntry& e) {
  WriteMessage200(p, {"     LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), " ENTITY REFERENCE NO.: ",
                      CellNumber(p.rec, line, term), " IS ANCHOR CODE FROM LIST ", CancerListText(e)});
}

void WriteMorphologySubanchorLine(TPass200& p, int line, int term, const TCancerEntry& e) {
  WriteMessage200(p, {"     LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), " ENTITY REFERENCE NO.: ",
                      CellNumber(p.rec, line, term), " IS SUBANCHOR FROM LIST", CancerListText(e)});
}

// The anchor at the work line and term against the first term of the line below of the same
// morphology: the anchor to 500000.
int SearchLowerLine(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const int a = rec.workLine;
  const int k = rec.workTerm;
  const TCancerEntry* anchor = CancerEntryAt(rec, a, k);
  if (anchor == nullptr) return 0;
  for (int term = 1; term <= LastScanTerm(rec, a + 1); ++term) {
    const TCancerEntry* e = CancerEntryAt(rec, a + 1, term);
    if (e == nullptr || !SameMorphology(*anchor, *e)) continue;
    WriteMorphologySubanchorLine(p, a + 1, term, *e);
    // Only the anchor changes. The matching term below keeps its status, and the search stops at
    // the first match.
    SetCellStatus(rec, a, k, '8');
    WriteMessage200(p, "     ANCHOR TERM CONVERTED TO ERN 500000");
    CountRule(p, kSameTypeRule);
    return 1;
  }
  WriteMessage200(p, {"     NO LIST ", CancerListText(*anchor), " ON LOWER LINE"});
  return 0;
}

// The list 13, 14 and 16 anchors of Part I above its last line.
int CheckSameTypeAnchors(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const TCancerListCounts& n = rec.cancerCounts;
  // Two terms of one and the same list are needed: one list 13 term and one list 14 term do not
  // start the scan.
  if (n.list13 < 2 && n.list14 < 2 && n.list16 < 2) return 0;
  static constexpr TListSet kAnchors{{13, 14, 16, 43, 44, 46}};
  int result = 0;
  for (int line = 1; line <= rec.lastPart1Line - 1; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      const TCancerEntry* e = CancerEntryAt(rec, line, term);
      if (e == nullptr || !kAnchors.Has(*e)) continue;
      WriteListAnchorLine(p, line, term, *e);
      // SearchLowerLine takes its anchor from this position, so both values must be set before the
      // call.
      rec.workLine = line;
      rec.workTerm = term;
      result = SearchLowerLine(p);
    }
  }
  return result;
}

// The anchor at the work line and term and the terms of the line below of its morphology, all to
// secondary.
int ConvertSameMorphology(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const int a = rec.workLine;
  const int k = rec.workTerm;
  const TCancerEntry* anchor = CancerEntryAt(rec, a, k);
  // An anchor on the last line of the grid has no line below it to compare with.
  if (anchor == nullptr || a >= kLastGridLine) return 0;
  bool matched = false;
  for (int term = 1; term <= LastScanTerm(rec, a + 1); ++term) {
    const TCancerEntry* e = CancerEntryAt(rec, a + 1, term);
    if (e == nullptr || !SameMorphology(*anchor, *e)) continue;
    WriteMorphologySubanchorLine(p, a + 1, term, *e);
    SetCellStatus(rec, a + 1, term, '3');
    WriteMessage200(p, "     SAME MORPH SUB-ANCHOR TERM CONVERTED TO SECONDARY");
    CountRule(p, kSameTypeRule);
    matched = true;
  }
  // The anchor changes only after a match is known, so an unmatched one keeps its status. With two
  // matching terms below, three terms get status '3' and the rule is counted twice.
  if (!matched) return 0;
  SetCellStatus(rec, a, k, '3');
  WriteMessage200(p, "     SAME MORPH ANCHOR TERM CONVERTED TO SECONDARY");
  return 1;
}

// Whether every list 22 term without the .6 mark names the site of the first of them.
bool SameSite(const TWorkRecord& rec) {
  // The first plain list 22 term is the yardstick for all later ones. With one such term or none
  // the answer is true, which is why CheckList22 also asks for at least two.
  const TCancerEntry* first = nullptr;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      const TCancerEntry* e = CancerEntryAt(rec, line, term);
      if (e == nullptr || CancerList(*e) != 22 || HasSixMark(*e)) continue;
      if (first == nullptr)
        first = e;
      else if (Flags(*first, cancer::kSiteFlagCount) != Flags(*e, cancer::kSiteFlagCount))
        return false;
    }
  }
  return true;
}

// The list 22 count includes the marked terms: 3 terms of which 1 is marked leave 2.
int Plain22(R r) { return r.cancerCounts.list22 - r.cancerCounts.list22_6; }

// The steps that only name their list and end the chain.
int NameList(TPass200& p, CancerFlag flag, std::string_view header) {
  // Nothing is converted here. The answer 1 alone matters, as it keeps the rest of the chain from
  // running.
  if (!CancerFlagSet(p.rec, flag)) return 0;
  WriteMessage200(p, header);
  return 1;
}

}  // namespace

int CheckList16(TPass200& p) {
  if (p.rec.cancerCounts.list16 == 0) return 0;
  WriteMessage200(p, "   LIST16 ON RECORD");
  // The set has no plain22, so list 22 terms with the .6 mark are converted too.
  return RunListBlocks(
      p, {{[](R r) { return r.cancerCounts.list22 != 0; }, "   LIST16 WITH LIST22 ON RECORD", nullptr, {{22}}}});
}

int CheckList13(TPass200& p) {
  if (p.rec.cancerCounts.list13 == 0) return 0;
  WriteMessage200(p, "   LIST13 ON RECORD");
  // Both parts of the step run before the answer is formed, so a converted anchor does not hold
  // back the list 23 conversion.
  const int anchors = CheckSameTypeAnchors(p);
  const int list23 = RunListBlocks(
      p, {{[](R r) { return CancerFlagSet(r, CancerFlag::kList23); }, "   LIST13 AND LIST23 ON RECORD", nullptr, {{23}}}});
  return anchors == 1 || list23 == 1 ? 1 : 0;
}

int CheckList14(TPass200& p) {
  if (p.rec.cancerCounts.list14 == 0) return 0;
  WriteMessage200(p, "   LIST14 ON RECORD");
  return RunListBlocks(
      p, {{[](R r) { return r.cancerCounts.list22 != 0; }, "   LIST14 WITH LIST22 ON RECORD", nullptr, {{22}}}});
}

// A record with list 15 that gets this far ends the chain here, so CheckList17, CheckList22 and
// the steps after them do not run for it.
int CheckList15(TPass200& p) { return NameList(p, CancerFlag::kList15, "   LIST15 ON RECORD"); }

int CheckList17(TPass200& p) { return NameList(p, CancerFlag::kList17, "   LIST17 ON RECORD"); }

int CheckList22(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  const TCancerListCounts& n = rec.cancerCounts;
  if (n.list22 == 0) return 0;
  WriteMessage200(p, "   LIST22 ON RECORD");
  // One plain list 22 term beside list 24, 26, 28 or 29 is enough to start this block, which then
  // converts the marked list 22 terms as well. It runs before the same-site test and is not undone
  // by it.
  int result = RunListBlocks(
      p, {{[](R r) {
             return (CancerFlagSet(r, CancerFlag::kList24) || CancerFlagSet(r, CancerFlag::kList26) ||
                     CancerFlagSet(r, CancerFlag::kList28) || CancerFlagSet(r, CancerFlag::kList29)) &&
                    Plain22(r) != 0;
           },
           {}, nullptr, {{22, 24, 26, 28, 29}}}});
  // The site test compares the first ten flags of the plain terms only. Its answer 1 ends the
  // chain and skips the conversion below.
  if (Plain22(rec) >= 2 && SameSite(rec)) {
    WriteMessage200(p, "   TWO LIST 22, SAME SITE. NO CONVERSION REQUIRED.");
    return 1;
  }
  if (n.list22 == 2 && n.list22_6 == 1) {
    WriteMessage200(p, "   LIST 22 AND LIST 22.6. NO CONVERSION REQUIRED.");
    return 1;
  }
  // With counts 3 and 1 and different sites, all three terms are converted, the marked one
  // included. Counts 2 and 0 convert both. Counts 1 and 0, or 2 and 2, convert nothing here and
  // leave the answer of the block above.
  if ((n.list22 >= 3 && n.list22_6 == 1) || (n.list22 >= 2 && n.list22_6 == 0)) {
    if (ConvertLists(p, CancerScan::kRecord, TListSet{{22}}, true) == 1) result = 1;
  }
  return result;
}

int CheckList26(TPass200& p) {
  if (!CancerFlagSet(p.rec, CancerFlag::kList26)) return 0;
  WriteMessage200(p, "   LIST26 ON RECORD");
  // Returning at once keeps the list 26 terms from being converted a second time by the multiple
  // list 26 case below.
  if (RunListBlocks(p, {{[](R r) { return CancerFlagSet(r, CancerFlag::kList24); }, "   LIST26 AND LIST24 ON RECORD",
                         nullptr, {{26, 24}}}}) == 1)
    return 1;
  if (p.rec.cancerCounts.list26 < 2) return 0;
  WriteMessage200(p, "   MULTIPLE LIST 26 ON RECORD");
  return ConvertLists(p, CancerScan::kRecord, TListSet{{26}}, true);
}

int CheckList28(TPass200& p) {
  if (!CancerFlagSet(p.rec, CancerFlag::kList28)) return 0;
  WriteMessage200(p, "   LIST28 ON RECORD");
  return RunListBlocks(p, {{[](R r) { return CancerFlagSet(r, CancerFlag::kList24) || CancerFlagSet(r, CancerFlag::kList29); },
                            "   LIST28 AND LIST24/29 ON RECORD", nullptr, {{28, 29, 24}}}});
}

int CheckList23(TPass200& p) {
  TWorkRecord& rec = p.rec;
  // A match needs an anchor and another term of the same list, so a single list 23 term does not
  // even get the header line.
  if (rec.cancerCounts.list23 < 2) return 0;
  WriteMessage200(p, "   LIST23 ON RECORD");
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      const TCancerEntry* e = CancerEntryAt(rec, line, term);
      if (e == nullptr || CancerList(*e) != 23) continue;
      WriteCancerSubanchorLine(p, line, term);
      rec.workLine = line;
      rec.workTerm = term;
      // The return inside the loop means that only the first list 23 term of the record is tried
      // as the anchor, and only against the line directly below it.
      return ConvertSameMorphology(p);
    }
  }
  return 0;
}

int CheckList24(TPass200& p) { return NameList(p, CancerFlag::kList24, "   LIST24 ON RECORD"); }

// This is the last step of the chain, so its answer holds back no further step.
int CheckList25(TPass200& p) { return NameList(p, CancerFlag::kList25, "   LIST25 ON RECORD"); }

}  // namespace plox::vorel200
