// The first list steps of the cancer-list chain: lists 30, 12.6, 12, 18, 19 and 29, with the
// list 30 adjacency scan, the duplicate code test and the list 19 recode.
#include "converter/instructions/CancerLists.h"
#include "converter/instructions/InstructionPattern.h"

namespace plox::vorel200 {

namespace {

using R = const TWorkRecord&;

bool Is12_6(const TCancerEntry& e) { return CancerList(e) == 12 && HasSixMark(e); }

// The term before a list 30 term on its line: 1 ends the step at once (a 12.6 term on an earlier
// line), 0 goes on.
enum class List30Scan { kEndsWith0, kEndsWith1, kConverted, kNothing };

// The scan remembers the latest cancer term that is not from list 30 and, at each list 30 term,
// decides by that neighbour. It can change the neighbour's status, clear a list number, or stop
// the whole scan. CheckList30 turns the four outcomes into its own answer.
List30Scan ScanList30(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TGridPosition last;  // L, the last cancer term of another list (line 0: none)
  bool lastIs12_6 = false;
  bool adjacent = false;
  bool converted = false;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      const TCancerEntry* e = CancerEntryAt(rec, line, term);
      if (e == nullptr) {
        // A term without a cancer entry breaks the adjacency. The position in `last` is kept but
        // is not used until another cancer term sets `adjacent` again.
        adjacent = false;
        continue;
      }
      if (CancerList(*e) != 30) {
        last = {line, term};
        lastIs12_6 = Is12_6(*e);
        adjacent = true;
        continue;
      }
      // A list 30 term with no cancer term directly before it ends the scan, for example when it
      // is the first term of the record.
      if (!adjacent) return List30Scan::kEndsWith0;
      // The neighbour stands on an earlier line. A 12.6 neighbour ends the step, and through its
      // answer 1 the chain, with nothing changed for this pair; for another list the scan simply
      // moves to the next term.
      if (last.line < line) {
        if (lastIs12_6) return List30Scan::kEndsWith1;
        continue;
      }
      if (lastIs12_6 && last.term == term - 1) {
        // The number is read once and serves both message lines, which are written before the
        // status of the cell changes.
        const FixedText<6> ern(CellNumber(rec, last.line, last.term));
        for (std::string_view tail : {" FROM LIST 12.6", " FROM LIST 12.6 - DELETED"})
          WriteMessage200(p, {"     LINE ", Digits2(last.line).View(), " TERM# ", Digits2(last.term).View(),
                              " ENTITY REFERENCE NO.: ", ern.View(), " IS SUBANCHOR CODE", tail});
        SetCellStatus(rec, last.line, last.term, '1');
        ClearCancerList(rec, line, term);
        return List30Scan::kEndsWith0;
      }
      // A neighbour from another list on the same line becomes the primary, with status '4'. This
      // line has to be written before ClearCancerList below, since it takes the list number from
      // the entry and would otherwise print "00".
      WriteCancerSubanchorLine(p, last.line, last.term);
      SetCellStatus(rec, last.line, last.term, '4');
      WriteMessage200(p, {"     TERM# ", Digits2(last.term).View(), " ON LINE ", Digits2(last.line).View(),
                          " CONVERTED TO PRIMARY CODE "});
      CountRule(p, "CA: NON-MET/RULED 2NDARY/MORPH TYPE 1991");
      // Without its list number the new primary is not taken by the secondary conversion that
      // CheckList30 runs next, which would overwrite the '4' with '3'.
      ClearCancerList(rec, last.line, last.term);
      converted = true;
      break;  // the rest of T's line is not looked at
    }
  }
  return converted ? List30Scan::kConverted : List30Scan::kNothing;
}

// Whether another term of `list` has the same first four characters of code 1 as the term at the
// work line and term.
bool HasDuplicateCode(const TWorkRecord& rec, int list) {
  // The tested term is found through the work line and term, so the caller must set both before
  // the call. A cell without an entry has no duplicate.
  const TCancerEntry* tested = CancerEntryAt(rec, rec.workLine, rec.workTerm);
  if (tested == nullptr) return false;
  const std::string_view code = tested->View().substr(cancer::kCodes, 4);
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      // The tested term is skipped, since it would always match itself when its own list is
      // searched.
      if (line == rec.workLine && term == rec.workTerm) continue;
      const TCancerEntry* e = CancerEntryAt(rec, line, term);
      // Only four characters count: codes that begin C341 and C349 differ, while two that begin
      // C341 match whatever follows. Terms converted earlier in the scan still take part, because
      // conversion changes neither their list nor their code.
      if (e != nullptr && CancerList(*e) == list && e->View().substr(cancer::kCodes, 4) == code) return true;
    }
  }
  return false;
}

// The list 22 terms of a list 12 record: each after its subanchor line, converted unless its code
// repeats that of another list 22 or list 12 term.
int ConvertList22WithList12(TPass200& p) {
  TWorkRecord& rec = p.rec;
  int converted = 0;
  for (int line = 1; line <= rec.lastLine; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      const TCancerEntry* e = CancerEntryAt(rec, line, term);
      if (e == nullptr || CancerList(*e) != 22) continue;
      // HasDuplicateCode reads this position, so it must be set before the test below.
      rec.workLine = line;
      rec.workTerm = term;
      WriteCancerSubanchorLine(p, line, term);
      // Of two list 22 terms with the same code neither is converted, because each finds the
      // other. Terms with the .6 mark are treated like the rest here.
      if (HasDuplicateCode(rec, 22) || HasDuplicateCode(rec, 12)) {
        WriteMessage200(p, {"     TERM# ", Digits2(term).View(), " ON LINE ", Digits2(line).View(),
                            " NOT CONVERTED - DUPLICATE LIST 22 ICD CODE FOUND"});
        continue;
      }
      ConvertToSecondary(p, line, term);
      converted = 1;
    }
  }
  return converted;
}

// The list 19 terms of Part I (a last line below 10) or of Part II to secondary.
int RecodeList19(TPass200& p, int lastLine) {
  const bool part1 = lastLine < kFirstPart2Line;
  WriteMessage200(p, part1 ? "   LIST19 RECODE IN PART I" : "   LIST19 RECODE IN PART II");
  // The last line given by the caller only selects the Part; ConvertLists works out the bounds of
  // the scan itself.
  return ConvertLists(p, part1 ? CancerScan::kPart1 : CancerScan::kPart2, TListSet{{19}}, true);
}

// The first term of the scan in a list that a list 19 term gives way to.
bool FindList19Partner(const TWorkRecord& rec, CancerScan scan, TGridPosition& at) {
  // These nine numbers fill the array, so there is no closing 0 and Has stops at the end of the
  // array. A tenth number would need a larger array in TListSet.
  static constexpr TListSet kPartners{{13, 14, 15, 16, 23, 24, 25, 26, 33}};
  for (int line = ScanFirstLine(scan); line <= ScanLastLine(rec, scan); ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      const TCancerEntry* e = CancerEntryAt(rec, line, term);
      if (e != nullptr && kPartners.Has(*e)) {
        // The position is written only on success; after a false answer the caller must not use
        // it.
        at = {line, term};
        return true;
      }
    }
  }
  return false;
}

// Lists 15, 25 and 29 are not asked here. CheckList18 has blocks of its own for them: list 29 in
// its first block, and lists 15 and 25 by Part.
bool HasOtherMetastaticLists(R r) {
  const TCancerListCounts& n = r.cancerCounts;
  return n.list13 > 0 || n.list14 > 0 || n.list16 > 0 || CancerFlagSet(r, CancerFlag::kList17) ||
         CancerFlagSet(r, CancerFlag::kList19Part1) || CancerFlagSet(r, CancerFlag::kList19Part2) ||
         CancerFlagSet(r, CancerFlag::kList28) || n.list22 > 0 || CancerFlagSet(r, CancerFlag::kList23) ||
         CancerFlagSet(r, CancerFlag::kList24) || CancerFlagSet(r, CancerFlag::kList26) ||
         CancerFlagSet(r, CancerFlag::kList33);
}

}  // namespace

int CheckList30(TPass200& p) {
  if (!CancerFlagSet(p.rec, CancerFlag::kList30)) return 0;
  WriteMessage200(p, "   LIST30 ON RECORD");
  // A converted primary is not yet an answer of 1: the step goes on to the lists that must now
  // become secondary, and answers 1 only if one of those terms is converted.
  switch (ScanList30(p)) {
    case List30Scan::kEndsWith1:
      return 1;
    case List30Scan::kConverted:
      break;
    default:
      return 0;
  }
  if (!HasSecondaryLists(p.rec)) return 0;
  return ConvertLists(p, CancerScan::kRecord, kSecondaryLists, true);
}

int CheckList12_6(TPass200& p) {
  const TWorkRecord& r = p.rec;
  if (!CancerFlagSet(r, CancerFlag::kList12_6)) return 0;
  WriteMessage200(p, "   LIST12.6 ON RECORD");
  // The counts are compared with exactly one. With a single list 18 term the chain ends here; with
  // two, and no list 19, 22 or 29 on the record, the answer is 0 and CheckList12 converts both.
  if (r.cancerCounts.list18 == 1 || r.cancerCounts.list22 == 1 || CancerFlagSet(r, CancerFlag::kList29) ||
      CancerFlagSet(r, CancerFlag::kList19Part1) || CancerFlagSet(r, CancerFlag::kList19Part2)) {
    WriteMessage200(p, "   ONE LIST18/22 OR LIST19/29. NO CONVERSION REQUIRED.");
    return 1;
  }
  return 0;
}

int CheckList12(TPass200& p) {
  // Shared by the list 18 block and the list 22 test, which accept list 12 with or without the .6
  // mark; the single list 18 and list 29 blocks want plain list 12 only.
  auto any12 = [](R r) { return CancerFlagSet(r, CancerFlag::kList12_6) || CancerFlagSet(r, CancerFlag::kList12); };
  int result = RunListBlocks(
      p, {{any12, "   LIST12 ON RECORD", [](R r) { return r.cancerCounts.list18 > 1; }, {{18}}},
          {[](R r) {
             return !CancerFlagSet(r, CancerFlag::kList12_6) && CancerFlagSet(r, CancerFlag::kList12) &&
                    r.cancerCounts.list18 == 1;
           },
           "   LIST 12 WITH SINGLE LIST18 ON RECORD", nullptr, {{18}}},
          {[](R r) {
             return !CancerFlagSet(r, CancerFlag::kList12_6) && CancerFlagSet(r, CancerFlag::kList12) &&
                    CancerFlagSet(r, CancerFlag::kList29);
           },
           "   LIST12 WITH LIST 29 ON RECORD", nullptr, {{29}}}});
  // List 22 is handled outside the blocks because each term needs the duplicate test, which a
  // TListBlock cannot express.
  if (any12(p.rec) && p.rec.cancerCounts.list22 > 0) {
    WriteMessage200(p, "   LIST12 WITH LIST 22 ON RECORD");
    if (ConvertList22WithList12(p) == 1) result = 1;
  }
  if (RunListBlocks(p, {{[](R r) {
                           return !CancerFlagSet(r, CancerFlag::kList12_6Part1) &&
                                  CancerFlagSet(r, CancerFlag::kList12Part1);
                         },
                         "   LIST12 IN PART I", [](R r) { return CancerFlagSet(r, CancerFlag::kList19Part1); }, {{19}},
                         CancerScan::kPart1},
                        {[](R r) {
                           return !CancerFlagSet(r, CancerFlag::kList12_6Part2) &&
                                  CancerFlagSet(r, CancerFlag::kList12Part2);
                         },
                         "   LIST12 IN PART II", [](R r) { return CancerFlagSet(r, CancerFlag::kList19Part2); }, {{19}},
                         CancerScan::kPart2}}) == 1)
    result = 1;
  return result;
}

int CheckList18(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  if (rec.cancerCounts.list18 < 1) return 0;
  WriteMessage200(p, "   LIST18 ON RECORD");
  // This exception comes before the blocks because the first of them would otherwise convert both
  // the list 18 term and the 22.6 term.
  if (rec.cancerCounts.list18 == 1 && CancerFlagSet(rec, CancerFlag::kList22_6)) {
    WriteMessage200(p, "   ONE LIST18 AND LIST 22.6. NO CONVERSION REQUIRED.");
    return 1;
  }
  // The blocks do not exclude one another. With two list 18 terms and a list 22 term, the first
  // two blocks both run and each converts the list 18 terms. The third block has no header and no
  // subanchor lines, so only the conversion messages show that it ran.
  return RunListBlocks(
      p, {{[](R r) { return r.cancerCounts.list22 != 0 || CancerFlagSet(r, CancerFlag::kList29); },
           "   LIST18 AND LIST22/29 ON RECORD", nullptr, {{18, 29, 22}}},
          {[](R r) { return r.cancerCounts.list18 > 1; }, "   MULTIPLE LIST 18 ON RECORD", nullptr, {{18}}},
          {HasOtherMetastaticLists, {}, nullptr, {{18}}, CancerScan::kRecord, false},
          {[](R r) {
             return (CancerFlagSet(r, CancerFlag::kList15Part1) || CancerFlagSet(r, CancerFlag::kList25Part1)) &&
                    r.cancerCounts.list18Part1 == 1;
           },
           "   LIST15/25 AND A SINGLE LIST18 IN PART I", nullptr, {{18}}, CancerScan::kPart1},
          {[](R r) {
             return (CancerFlagSet(r, CancerFlag::kList15Part2) || CancerFlagSet(r, CancerFlag::kList25Part2)) &&
                    r.cancerCounts.list18Part2 == 1;
           },
           "   LIST15/25 AND A SINGLE LIST18 IN PART II", nullptr, {{18}}, CancerScan::kPart2}});
}

int CheckList19(TPass200& p) {
  const TWorkRecord& rec = p.rec;
  const int result = RunListBlocks(
      p, {{[](R r) {
             // The two list 22 counts differ when at least one term lacks the .6 mark: 2 and 1
             // leave one plain term, 1 and 1 leave none. The plain22 set then keeps the marked
             // terms out of the conversion.
             return (CancerFlagSet(r, CancerFlag::kList19Part1) || CancerFlagSet(r, CancerFlag::kList19Part2)) &&
                    (CancerFlagSet(r, CancerFlag::kList28) || r.cancerCounts.list22 != r.cancerCounts.list22_6);
           },
           "   LIST19 WITH LIST22/28 ON RECORD", nullptr, {{19, 28, 22}, true}}});
  for (const CancerScan scan : {CancerScan::kPart1, CancerScan::kPart2}) {
    const bool part1 = scan == CancerScan::kPart1;
    if (!CancerFlagSet(rec, part1 ? CancerFlag::kList19Part1 : CancerFlag::kList19Part2)) continue;
    WriteMessage200(p, part1 ? "   LIST19 IN PART I" : "   LIST19 IN PART II");
    TGridPosition partner;
    if (!FindList19Partner(rec, scan, partner)) continue;
    // The partner is only named in the message; it is the list 19 terms of that Part that become
    // secondary.
    WriteCancerSubanchorLine(p, partner.line, partner.term);
    return RecodeList19(p, ScanLastLine(rec, scan));
  }
  return result;
}

int CheckList29(TPass200& p) {
  if (!CancerFlagSet(p.rec, CancerFlag::kList29)) return 0;
  WriteMessage200(p, "   LIST29 ON RECORD");
  return RunListBlocks(
      p, {{[](R r) {
             // As in the list 19 step, unequal counts mean a list 22 term without the .6 mark, and
             // only such list 22 terms are converted.
             return r.cancerCounts.list22 != r.cancerCounts.list22_6 || CancerFlagSet(r, CancerFlag::kList24) ||
                    CancerFlagSet(r, CancerFlag::kList26);
           },
           "   LIST29 WITH LIST22/24/26 ON RECORD", nullptr, {{29, 24, 26, 22}, true}},
          {[](R r) {
             // This block converts list 29 alone. When its guard and the one before both hold, the
             // list 29 terms go through the conversion twice.
             const TCancerListCounts& n = r.cancerCounts;
             return n.list13 > 0 || n.list14 > 0 || n.list16 > 0 || CancerFlagSet(r, CancerFlag::kList15) ||
                    CancerFlagSet(r, CancerFlag::kList17) || CancerFlagSet(r, CancerFlag::kList23) ||
                    CancerFlagSet(r, CancerFlag::kList25) || CancerFlagSet(r, CancerFlag::kList28) ||
                    CancerFlagSet(r, CancerFlag::kList33);
           },
           "   LIST 29 WITH LIST 13-17, 23,25,28,33 ON RECORD.", nullptr, {{29}}}});
}

}  // namespace plox::vorel200
